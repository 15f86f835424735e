// The frame's update of the per-key counters from the sampled keyboard and mouse state, the cursor
// auto-hide and the focus pause.
#include "core/input_state.h"
#include "core/window_record.h"
#include "platform/window.h"
#include "script/pause_gate.h"
#include "shell/cursor.h"
#include "shell/engine_window.h"
#include "shell/frame.h"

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
