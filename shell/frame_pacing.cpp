// Frame pacing: sleeps to each frame's deadline on a 16.16 fixed-point schedule, and judges lateness for
// frame skipping.
#include <algorithm>

#include "shell/frame.h"
#include "platform/clock.h"

int32_t g_framesPerSecond = 60;
uint8_t g_frameSkipAllowed = 1;
uint32_t g_frameStepFraction = 0;
uint32_t g_frameClockRef = 0;
uint32_t g_frameStartTime = 0;

namespace {

// A lateness this long is a stall (a load, a dialog): it starts a new schedule and is not caught up.
constexpr uint32_t STALL_MS = 250;
// A frame this many intervals late lets the next frame skip composing and presenting.
constexpr uint32_t LATE_INTERVALS = 3;

// This frame's whole milliseconds; the fraction carries in the accumulator's low 16 bits to the next frame,
// so 60 frames per second alternate 16- and 17-ms intervals.
uint32_t NextInterval()
{
    // A rate of 0 would divide by zero; the frame-rate command keeps it at 1 or more.
    uint32_t step = 65536000u / uint32_t(std::max(g_framesPerSecond, 1));
    uint32_t acc = (g_frameStepFraction & 0xFFFFu) + step;
    g_frameStepFraction = acc;
    return acc >> 16;
}

}  // namespace

void RestartFrameClock() { g_frameClockRef = ClockNowMs(); }

uint8_t PaceFrame()
{
    uint32_t interval = NextInterval();
    uint32_t now = ClockNowMs();
    uint32_t elapsed = now - g_frameClockRef;
    if (elapsed < interval) {
        g_frameClockRef += interval;
        ClockSleepUntil(g_frameClockRef);
        g_frameStartTime = ClockNowMs();
        return 0;
    }
    uint32_t lateness = elapsed - interval;
    if (lateness >= STALL_MS) lateness = 0;
    uint8_t late = g_frameSkipAllowed && lateness >= LATE_INTERVALS * interval ? 1 : 0;
    // A late frame keeps the schedule (the reference moves by one interval, so the frames after it catch
    // up); one on time, or after a stall, starts the schedule afresh from now.
    g_frameClockRef = lateness > 0 ? g_frameClockRef + interval : now;
    g_frameStartTime = now;
    return late;
}
