/*
 * Holds a script before its next instruction while the window is inactive, and moves running
 * script timers forward by the time lost. UpdatePauseState turns window activity into BeginPause
 * and EndPause; the gate repeats it about every 10 ms until the pause flag leaves 1, then calls
 * the instruction's handler from table 1. A quit during the wait returns 1 without running it.
 */
#include "script/pause_gate.h"

#include "core/startup.h"
#include "core/window_record.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "script/focus_pause.h"
#include "script/types.h"

int64_t g_pauseStartTime = 0;
uint8_t g_scriptTimerRunning[SCRIPT_TIMER_COUNT] = {1, 1, 1, 1};

void BeginPause()
{
    g_pausedByFocus = 1;
    g_pauseStartTime = int64_t(ClockNowMs());
}

void EndPause()
{
    // Unsigned 32-bit subtraction stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    const uint32_t paused = ClockNowMs() - uint32_t(g_pauseStartTime);
    for (int i = 0; i < SCRIPT_TIMER_COUNT; i++)
        if (g_scriptTimerRunning[i]) g_scriptTimerBase[i] += paused;
    g_pausedByFocus = 0;
    g_pauseStartTime = 0;
}

int UpdatePauseState()
{
    if (g_runWhileInactive) {
        g_pausedByFocus = 0;
        return 0;
    }
    const bool active = g_windowRecords[0] && g_windowRecords[0]->active;
    if (!active && !g_pausedByFocus) BeginPause();
    else if (active && g_pausedByFocus) EndPause();
    return 0;
}

namespace {
MainLoopPumpFn g_mainLoopPump = nullptr;
}

void SetMainLoopPump(MainLoopPumpFn pump) { g_mainLoopPump = pump; }

int RunInstructionPauseGate()
{
    while (g_pausedByFocus == 1) {
        UpdatePauseState();
        // Events are pumped on the main thread only; an engine thread waits for the main thread's pumping.
        if (PlatformIsMainThread() && g_mainLoopPump && g_mainLoopPump() != 0) g_appRunning = 0;
        if (!g_appRunning || g_quitRequested) return 1;
        if (g_pausedByFocus != 1) break;
        ClockSleep(10);
    }
    const ScriptThread* t = g_currentThread;
    return t->handlerTables[1][g_currentInstruction]();
}
