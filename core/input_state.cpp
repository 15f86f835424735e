// Per-key counters: the transitions of one slot per frame.
#include "core/input_state.h"

uint8_t g_keyPhase[KEY_SLOT_COUNT] = {};
int64_t g_keyCounter[KEY_SLOT_COUNT] = {};
int64_t g_keyPressCount[KEY_SLOT_COUNT] = {};

namespace {
// Indexed by phase + down (down 0 or 1): released-up, released-down, held-up, held-down.
using KeyTransition = void (*)(int slot);
KeyTransition g_keyTransitions[4] = {};
}  // namespace

uint8_t g_keyboardState[256] = {};
std::atomic<int32_t> g_activeWindowIndex{-1};
uint8_t g_mouseInputEnabled = 1;
uint8_t g_keyboardInputEnabled = 1;
std::atomic<uint8_t> g_mouseMoved{0};
std::atomic<int16_t> g_wheelDelta{0};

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
