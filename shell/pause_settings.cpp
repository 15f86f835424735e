// The pause-settings command: the screen-saver block, running while inactive, and stopping and resuming
// the four script timers; and the screen-saver inhibit that follows the block and the windows' focus.
#include "core/startup.h"
#include "core/window_record.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "script/args.h"
#include "script/arg_access.h"
#include "script/focus_pause.h"
#include "script/pause_gate.h"
#include "shell/process_shell.h"
#include "shell/system_commands.h"

uint8_t g_blockScreenSaver = 1;

namespace {

constexpr int FIRST_TIMER_ARG = 2;

void SetTimerRunning(int n, bool running)
{
    if ((g_scriptTimerRunning[n] != 0) == running) return;
    const uint32_t now = ClockNowMs();
    if (!running) {
        g_scriptTimerRunning[n] = 0;
        g_scriptTimerStopTime[n] = now;
        return;
    }
    // The time it stood still does not count.
    g_scriptTimerRunning[n] = 1;
    g_scriptTimerBase[n] += now - g_scriptTimerStopTime[n];
    g_scriptTimerStopTime[n] = 0;
}

bool AnyEngineWindowActive()
{
    for (const WindowRecord* record : g_windowRecords)
        if (record && record->hwnd && record->active) return true;
    return false;
}

}  // namespace

void UpdateScreenSaverInhibit()
{
    DisplaySetScreenSaverInhibited(g_blockScreenSaver == 1 && !g_screenSaverMode && AnyEngineWindowActive());
}

int CmdPauseSettings()
{
    if (FetchCommandArgs(SLOT_PAUSE_SETTINGS) != 0) return -1;
    if (ArgGiven(0)) {
        g_blockScreenSaver = ArgInt(0) != 0 ? 1 : 0;
        UpdateScreenSaverInhibit();
    }
    const WindowRecord* main = g_windowRecords[0];
    if (ArgGiven(1) && main && main->active) g_runWhileInactive = ArgInt(1) != 0 ? 1 : 0;
    for (int n = 0; n < SCRIPT_TIMER_COUNT; n++)
        if (ArgGiven(FIRST_TIMER_ARG + n)) SetTimerRunning(n, ArgInt(FIRST_TIMER_ARG + n) != 0);
    return 0;
}
