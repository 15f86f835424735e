/*
 * Gathers the backend's events, the posted ones and the quit of an end signal into one list, and
 * lets the main thread sleep until there is work. A mutex guards the posted queue, and an atomic
 * flag keeps a wake that comes before the wait. EventsWait only looks at the posted queue and
 * EventsPump empties it, so without a pump in between the next wait ends at once.
 */
#include "events.h"

#include <atomic>
#include <deque>
#include <mutex>

#include "backend.h"
#include "clock.h"
#include "input.h"
#include "platform.h"
#include "platform_internal.h"
#include "sync.h"
#include "tray_host.h"

namespace {
std::mutex g_postedMutex;
std::deque<PlatformEvent> g_posted;
std::atomic<bool> g_wakeAsked{false};  // EventsWake was called since the last EventsWait ended

bool PostedWaiting()
{
    std::lock_guard<std::mutex> lock(g_postedMutex);
    return !g_posted.empty();
}
}  // namespace

void EventsPump(std::vector<PlatformEvent>& out)
{
    ServeMainThreadRequests();
    TrayServe();
    size_t first = out.size();
    Backend().pumpEvents(out);
    {
        std::lock_guard<std::mutex> lock(g_postedMutex);
        while (!g_posted.empty()) {
            out.push_back(std::move(g_posted.front()));
            g_posted.pop_front();
        }
    }
    if (EndSignalTakeQuit()) out.push_back(PlatformEvent{EVENT_QUIT});
    // Starts at `first`, so events the caller already had in the vector are not fed again.
    for (size_t i = first; i < out.size(); i++) InputFeedEvent(out[i]);
}

void EventsDropInput(int window) { Backend().dropInput(window); }

void EventsPost(const PlatformEvent& event)
{
    {
        std::lock_guard<std::mutex> lock(g_postedMutex);
        g_posted.push_back(event);
    }
    if (!PlatformIsMainThread()) Backend().wakeWait();
}

void EventsWake()
{
    // Set before the backend is woken, so the loop in EventsWait finds the flag when it comes
    // round.
    g_wakeAsked = true;
    Backend().wakeWait();
}

void EventsNoteMainThreadRequest()
{
    // The headless clock serves requests inside its own waits (ClockNoteMainThreadRequest).
    if (PlatformGetBackend() == PLATFORM_SDL) Backend().wakeWait();
}

int EventsWait(uint32_t ms)
{
    const uint32_t start = ClockNowMs();
    for (;;) {
        ServeMainThreadRequests();
        if (g_wakeAsked.exchange(false) || PostedWaiting()) return 1;
        uint32_t left = EVENTS_WAIT_FOREVER;
        if (ms != EVENTS_WAIT_FOREVER) {
            // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 is 32
            // ms.
            const uint32_t passed = ClockNowMs() - start;
            if (passed >= ms) return 0;
            left = ms - passed;
        }
        if (Backend().waitEvents(left)) return 1;
    }
}
