// Per-key counters that scripts read: one slot per virtual-key number, fed once per frame from the sampled
// keyboard and mouse state.
#pragma once
#include <atomic>
#include <cstdint>

constexpr int KEY_SLOT_COUNT = 1024;
constexpr int INPUT_KEY_LIST_COUNT = 117;

// Slots 0 any key, 1 left, 2 right, 4 middle button, 5 wheel up, 6 wheel down, 7 mouse movement.
constexpr int KEY_SLOT_ANY = 0;
constexpr int KEY_SLOT_WHEEL_UP = 5;
constexpr int KEY_SLOT_WHEEL_DOWN = 6;
constexpr int KEY_SLOT_MOVEMENT = 7;

constexpr uint8_t KEY_PHASE_RELEASED = 0;
constexpr uint8_t KEY_PHASE_HELD = 2;

// 0 released, 2 held.
extern uint8_t g_keyPhase[KEY_SLOT_COUNT];
// +n held for n frames (1 in the frame of the press); -n released n frames ago (-1 in the frame of the
// release); a key never pressed counts down from 0.
extern int64_t g_keyCounter[KEY_SLOT_COUNT];
extern int64_t g_keyPressCount[KEY_SLOT_COUNT];

// The keyboard keys polled every frame, as virtual-key numbers.
extern const uint8_t g_inputKeyList[INPUT_KEY_LIST_COUNT];
// The engine's copy of the keyboard state; bit 7 of an entry = down.
extern uint8_t g_keyboardState[256];
// The first engine window whose record is active, -1 when none is.
extern std::atomic<int32_t> g_activeWindowIndex;
extern uint8_t g_mouseInputEnabled;
extern uint8_t g_keyboardInputEnabled;
// The window procedure's pointer events since the last frame: 128 when the pointer moved, and the last
// wheel step (120 a notch, signed).
extern std::atomic<uint8_t> g_mouseMoved;
extern std::atomic<int16_t> g_wheelDelta;

void CountKeyReleased(int slot);
void PressKey(int slot);
void ReleaseKey(int slot);
void CountKeyHeld(int slot);
// Fills the table of key transitions (once, at start-up).
void RegisterCounterOps();
// Runs the transition of one slot for this frame's down state.
void RunKeyTransition(int slot, bool down);
