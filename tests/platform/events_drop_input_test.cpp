/*
 * Queues the same eight event types for two windows, drops the first window's input and checks
 * what the pump still delivers, and in which order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/events.h"
#include "tests/support/headless.h"

namespace {

PlatformEvent Event(EventType type, int window)
{
    PlatformEvent ev;
    ev.type = type;
    ev.window = window;
    return ev;
}

// One window's key and mouse events go; the wheel, other windows' events and every other event stay in order.
TEST(EventsDropInput, DropsOneWindowsKeysAndMouse)
{
    HeadlessPlatform platform;
    std::vector<PlatformEvent> out;
    // Empties the queue of anything waiting since the start, so that only the events pushed below
    // are compared.
    EventsPump(out);
    out.clear();
    const EventType waiting[] = {EVENT_KEY_DOWN, EVENT_MOUSE_MOVE, EVENT_CLOSE, EVENT_BUTTON_DOWN, EVENT_BUTTON_UP,
                                 EVENT_KEY_UP, EVENT_WHEEL, EVENT_EXPOSED};
    for (EventType type : waiting) {
        HeadlessPushEvent(Event(type, 1));
        HeadlessPushEvent(Event(type, 2));
    }
    EventsDropInput(1);
    EventsPump(out);
    std::vector<std::pair<EventType, int>> got, want;
    for (const PlatformEvent& ev : out) got.push_back({ev.type, ev.window});
    // Follows the pushing order; the wheel stays for window 1 too.
    for (EventType type : waiting) {
        if (!EventIsKeyOrMouse(type)) want.push_back({type, 1});
        want.push_back({type, 2});
    }
    EXPECT_EQ(got, want);
}

}  // namespace
