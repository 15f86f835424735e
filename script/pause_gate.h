// The focus pause: while the main window is inactive and the scripts are not to run then, every
// instruction passes through the pause gate, which pumps the events and waits until the pause ends.
#pragma once
#include <cstdint>

// When the current pause began (clock milliseconds), 0 when none runs.
extern int64_t g_pauseStartTime;
// Which of the four script timers run (a stopped timer keeps its stop time).
extern uint8_t g_scriptTimerRunning[4];
// The clock value at which each stopped script timer stopped (the system commands set it).
extern uint32_t g_scriptTimerStopTime[4];

// Follows the main window's activation: begins or ends the pause. Called once per frame and by the gate.
int UpdatePauseState();
void BeginPause();
// Ends the pause: every running script timer's base moves on by the paused time.
void EndPause();
// The handler of array 0: waits out the pause, then runs the instruction's own handler.
int RunInstructionPauseGate();
// The pump the gate runs on the main thread while it waits: one pump of the main loop, answering nonzero
// when the quit message came. The process shell registers it at start-up; without one the gate only
// waits.
using MainLoopPumpFn = int (*)();
void SetMainLoopPump(MainLoopPumpFn pump);
