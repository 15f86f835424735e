// Per-key counters: the transitions of one slot per frame, and the frame's update from the sampled
// keyboard and mouse state.
#include "core/input_state.h"

#include "core/cursor.h"
#include "core/engine_window.h"
#include "core/window_record.h"
#include "platform/window.h"
#include "script/pause_gate.h"

uint8_t g_keyPhase[KEY_SLOT_COUNT] = {};
int64_t g_keyCounter[KEY_SLOT_COUNT] = {};
int64_t g_keyPressCount[KEY_SLOT_COUNT] = {};
KeyTransition g_keyTransitions[4] = {};
uint8_t g_keyboardState[256] = {};
std::atomic<int32_t> g_activeWindowIndex{-1};
uint8_t g_mouseInputEnabled = 1;
uint8_t g_keyboardInputEnabled = 1;

// Backspace, Tab, Enter, Shift, Control, Alt, Pause, Escape, Space to Down, Print Screen to 9, A to Z, the
// keypad and F1 to F24, Num Lock, Scroll Lock, the sided Shift, Control and Alt, the punctuation keys and
// the 102nd key.
const uint8_t g_inputKeyList[INPUT_KEY_LIST_COUNT] = {
    8, 9, 13, 16, 17, 18, 19, 27,
    32, 33, 34, 35, 36, 37, 38, 39, 40,
    44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57,
    65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90,
    96, 97, 98, 99, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115,
    116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131, 132, 133, 134, 135,
    144, 145,
    160, 161, 162, 163, 164, 165,
    186, 187, 188, 189, 190, 191, 192,
    219, 220, 221, 222,
    226,
};

void CountKeyReleased(int slot) { g_keyCounter[slot] -= 1; }

void PressKey(int slot)
{
    g_keyCounter[slot] = 1;
    g_keyPhase[slot] = KEY_PHASE_HELD;
    g_keyPressCount[slot] += 1;
}

void ReleaseKey(int slot)
{
    g_keyCounter[slot] = -1;
    g_keyPhase[slot] = KEY_PHASE_RELEASED;
}

void CountKeyHeld(int slot) { g_keyCounter[slot] += 1; }

void RegisterCounterOps()
{
    g_keyTransitions[0] = CountKeyReleased;
    g_keyTransitions[1] = PressKey;
    g_keyTransitions[2] = ReleaseKey;
    g_keyTransitions[3] = CountKeyHeld;
}

void RunKeyTransition(int slot, bool down)
{
    // The phase is 0 or 2; a value a script stored elsewhere is read as its nearest of the two.
    int phase = g_keyPhase[slot] >= KEY_PHASE_HELD ? KEY_PHASE_HELD : KEY_PHASE_RELEASED;
    g_keyTransitions[phase + (down ? 1 : 0)](slot);
}

namespace {

bool IsDown(uint8_t entry) { return (entry & 0x80) != 0; }

// Buttons, wheel and movement of the active window into slots 1 to 7.
void UpdateMouseSlots(const WindowRecord& active)
{
    if (active.pointerFarOutside) {
        // A press that begins outside the game area is ignored; a button held into the margin stays held.
        for (int key : {1, 2, 4, 5, 6, 7})
            if (g_keyCounter[key] <= 0) g_keyboardState[key] &= 0x7F;
    } else {
        int16_t wheel = g_wheelDelta;
        if (wheel > 0) g_keyboardState[KEY_SLOT_WHEEL_UP] |= 0x80;
        if (wheel < 0) g_keyboardState[KEY_SLOT_WHEEL_DOWN] |= 0x80;
        g_keyboardState[KEY_SLOT_MOVEMENT] = g_mouseMoved;
    }
    for (int key = 1; key <= 7; key++) RunKeyTransition(key, IsDown(g_keyboardState[key]));
}

void UpdateKeyboardSlots()
{
    bool any = false;
    for (uint8_t key : g_inputKeyList) {
        bool down = IsDown(g_keyboardState[key]);
        RunKeyTransition(key, down);
        any |= down;
    }
    RunKeyTransition(KEY_SLOT_ANY, any);
}

// A press on the drag map: the window manager has already begun the move through the window's drag test,
// so what is left is to take the request.
void TakeDragRequest() { g_dragRequestWindow = 0; }

}  // namespace

void UpdateInputState()
{
    int32_t activeIndex = g_activeWindowIndex;
    if (g_mouseInputEnabled && activeIndex >= 0 && activeIndex < WINDOW_COUNT && g_windowRecords[activeIndex])
        UpdateMouseSlots(*g_windowRecords[activeIndex]);
    g_mouseMoved = 0;
    g_wheelDelta = 0;
    if (g_keyboardInputEnabled) UpdateKeyboardSlots();
    UpdateCursorAutoHide();
    ApplyCursorVisibility();
    for (WindowRecord* record : g_windowRecords)
        if (record && record->hwnd && WindowGetShowState(record->hwnd) == WINDOW_STATE_MINIMIZED) record->active = 0;
    UpdatePauseState();
    if (g_dragRequestWindow) TakeDragRequest();
}
