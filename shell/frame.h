// The frame: input state, scripts, composition, pacing and presentation, once per call.
#pragma once
#include <atomic>
#include <cstdint>

// ---- Frame state.
extern uint8_t g_firstFrameDone;
// Frames left, after full screen was left, before the temporary sizing border goes.
extern std::atomic<int32_t> g_frameStyleCountdown;
// Set on the main thread while the close confirmation is open: frames return at once.
extern std::atomic<uint8_t> g_framesSuspended;

// ---- Pacing. Times are u32 milliseconds of ClockNowMs.
extern int32_t g_framesPerSecond;
extern uint8_t g_frameSkipAllowed;
// 16.16 accumulator: the low 16 bits carry a fraction of a millisecond to the next frame.
extern uint32_t g_frameStepFraction;
// Reference time of the next deadline.
extern uint32_t g_frameClockRef;
// When the current frame began after pacing.
extern uint32_t g_frameStartTime;

// ---- Menu strip and popup menu.
extern uint8_t g_menuStripShown;
// 0 none; else the menu set (1 the menu-show command's, 2 the tray icon's) the next frame pops up.
extern std::atomic<uint8_t> g_pendingPopupMenu;
extern std::atomic<int32_t> g_pendingPopupPos[2];

// Runs one frame. 0 to go on; nonzero when the run is to end (the quit request, or 1 when composing or
// presenting a window failed).
uint8_t RunFrame();
struct WindowRecord;
// A point of the window's client area in game coordinates (window 0: less the letterbox, scaled back from
// the scaled size).
void MapClientToGame(const WindowRecord& record, int32_t* x, int32_t* y);
// Samples the keyboard and the pointer. Main thread, before each frame (also while the engine thread
// runs the frames).
void PollInputDevices();
// Turns the sampled state into the per-key counters and runs the cursor auto-hide. Once per frame.
void UpdateInputState();
// Restarts the frame deadline's reference at the current time.
void RestartFrameClock();
// Sleeps to the frame deadline. Answers 1 when the frame is late enough for the next one to skip drawing.
uint8_t PaceFrame();
// Shows the menu strip in full screen while the pointer is near the top of window 0, hides it otherwise.
void UpdateMenuBarAutoShow();
