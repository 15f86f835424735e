// The operating system and the machine: the system code, processors and render workers, the desktop and
// the monitors, and the timer period.
#include <algorithm>

#include "graphics/display_state.h"
#include "shell/frame.h"
#include "core/startup.h"
#include "shell/process_shell.h"
#include "platform/display.h"
#include "platform/system.h"

int8_t g_processorCount = 0;
int8_t g_maxWorkerThreads = 2;
uint8_t g_osVersionCode = 0;
int32_t g_desktopBpp = 0;

namespace {
// The code of every system the build-number table does not know; Linux has no build number.
constexpr int OS_CODE_OTHER = 255;
// Lower limit of render workers.
int8_t g_minWorkerThreads = 1;
// The minimum timer period begun at start-up (1 ms: the platform's sleeps already have that grain).
uint32_t g_timerPeriodMin = 0;
}  // namespace

int GetOsCode() { return OS_CODE_OTHER; }

void QuerySystemMetrics()
{
    g_osVersionCode = uint8_t(GetOsCode());
    // The low byte of the processor count, as a signed byte.
    g_processorCount = int8_t(uint8_t(SystemProcessorCount() & 0xFF));
    g_workerThreadCount = std::min(g_maxWorkerThreads, std::max(g_processorCount, g_minWorkerThreads));
    int width = 0, height = 0, bpp = 0;
    if (DisplayGetDesktop(&width, &height, &bpp) == 0) {
        g_monitorSize[0] = width;
        g_monitorSize[1] = height;
        g_desktopBpp = bpp;
    }
    EnumerateMonitors();
}

// The platform's sleeps already have a 1 ms grain: beginning the period only records it.
void InitTimerResolution()
{
    g_timerPeriodMin = 1;
    g_frameStepFraction = 0;
    g_frameClockRef = 0;
}

void EndTimerPeriod() { g_timerPeriodMin = 0; }
