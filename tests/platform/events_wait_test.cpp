// The main thread's one wait (EventsWait) on the headless backend: what ends it early, what it serves
// without ending, and where it leaves the virtual clock. The other thread of a case takes part in the
// clock, so every case's virtual time is exact. (The SDL backend's cases: sdl_events_dialogs_test.cpp.)
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <vector>

#include "platform/clock.h"
#include "platform/events.h"
#include "platform/instance_lock.h"
#include "platform/platform.h"
#include "platform/sync.h"
#include "tests/support/child_process.h"
#include "tests/support/headless.h"
#include "tests/support/watchdog.h"

namespace {

std::atomic<bool> g_requestRan{false};

void PushKeyEvent() { HeadlessPushEvent(PlatformEvent{.type = EVENT_KEY_DOWN, .key = 0x41}); }
void PostEvent() { EventsPost(PlatformEvent{.type = EVENT_POSTED, .key = 7}); }
void AskMainThread()
{
    RunOnMainThread([](void*) { g_requestRan = true; }, nullptr);
}
void SleepThenWake()
{
    ClockSleep(20);
    EventsWake();
}
void SleepThenPost()
{
    ClockSleep(30);
    PostEvent();
}
void SleepThenQueue()
{
    ClockSleep(25);
    PushKeyEvent();
}
void SleepThenAsk()
{
    ClockSleep(10);
    AskMainThread();
}

struct HeadlessWaitCase {
    const char* name;
    void (*before)();  // on the main thread, before the wait; may be null
    void (*during)();  // on a thread that takes part in the clock, started before the wait; may be null
    uint32_t limit;
    int result;
    uint32_t elapsed;  // virtual milliseconds the wait took
    bool requestRan;
    bool pumped;       // the pump after the wait finds an event
};

const HeadlessWaitCase HEADLESS_CASES[] = {
    {"NothingQueuedSleepsToTheDeadline", nullptr, nullptr, 50, 0, 50, false, false},
    {"AQueuedEventEndsItAtOnce", PushKeyEvent, nullptr, 50, 1, 0, false, true},
    {"APostedEventEndsItAtOnce", PostEvent, nullptr, 50, 1, 0, false, true},
    {"AnEarlierWakeEndsItAtOnce", EventsWake, nullptr, 50, 1, 0, false, false},
    {"AWakeOnTheClockEndsIt", nullptr, SleepThenWake, 1000, 1, 20, false, false},
    {"AnEventPostedOnTheClockEndsAWaitWithoutLimit", nullptr, SleepThenPost, EVENTS_WAIT_FOREVER, 1, 30, false, true},
    {"AnEventQueuedOnTheClockEndsIt", nullptr, SleepThenQueue, 1000, 1, 25, false, true},
    {"ARequestIsServedAndTheWaitGoesOn", nullptr, SleepThenAsk, 100, 0, 100, true, false},
};

class HeadlessEventsWait : public ::testing::TestWithParam<HeadlessWaitCase> {};

TEST_P(HeadlessEventsWait, EndsWhereTheCaseSays)
{
    const HeadlessWaitCase& c = GetParam();
    HeadlessPlatform hp;
    g_requestRan = false;
    ClockTakePart();
    if (c.before) c.before();
    ThreadHandle other;
    if (c.during) {
        ASSERT_EQ(ThreadStartTakingPart(other, [](void* fn) { reinterpret_cast<void (*)()>(fn)(); },
                                        reinterpret_cast<void*>(c.during)), 0);
    }
    const uint32_t from = ClockNowMs();
    int result = -1;
    FinishWithin("the main thread's wait", [&] { result = EventsWait(c.limit); });
    const uint32_t elapsed = ClockNowMs() - from;
    FinishWithin("the other thread's end", [&] { ThreadJoin(other); });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(elapsed, c.elapsed);
    EXPECT_EQ(g_requestRan.load(), c.requestRan);
    std::vector<PlatformEvent> events;
    EventsPump(events);
    EXPECT_EQ(!events.empty(), c.pumped) << "what ended the wait is there for the pump";
}

INSTANTIATE_TEST_SUITE_P(Threaded, HeadlessEventsWait, ::testing::ValuesIn(HEADLESS_CASES),
                         [](const ::testing::TestParamInfo<HeadlessWaitCase>& info) {
                             return std::string(info.param.name);
                         });

// The pacing sleep: to a point of the millisecond clock, with wrap-around.
TEST(HeadlessClockSleepUntil, SleepsToTheDeadlineOrNotAtAll)
{
    struct Case {
        uint32_t start, deadline, end;
    };
    const Case cases[] = {
        {1000, 1017, 1017},               // ahead
        {1000, 1000, 1000},               // now
        {1000, 990, 1000},                // passed
        {0xfffffff0u, 0x10u, 0x10u},      // ahead across the wrap
        {0x10u, 0xfffffff0u, 0x10u},      // passed across the wrap
    };
    for (const Case& c : cases) {
        HeadlessPlatform hp;
        HeadlessSetClock(c.start);
        ClockSleepUntil(c.deadline);
        EXPECT_EQ(ClockNowMs(), c.end) << "from " << c.start << " to " << c.deadline;
    }
}

// The lock's thread takes a later start's "raise" and wakes the main thread, which then finds the word.
TEST(ThreadedInstanceLockRaise, EndsTheMainThreadsWait)
{
    UseOwnInstanceNamespace("raise-wakes");
    HeadlessPlatform hp;
    int handle = 0;
    ASSERT_EQ(InstanceLockAcquire("raise-wakes", &handle), 0);
    EXPECT_EQ(InstanceLockTakeRaise(handle), 0);
    ASSERT_EQ(InstanceLockSendRaise("raise-wakes"), 0);
    int result = -1;
    FinishWithin("the main thread's wait for the raise", [&] { result = EventsWait(EVENTS_WAIT_FOREVER); });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(InstanceLockTakeRaise(handle), 1);
    EXPECT_EQ(InstanceLockTakeRaise(handle), 0) << "the word is taken once";
    InstanceLockRelease(handle);
}

}  // namespace
