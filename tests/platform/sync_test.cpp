#include "platform/sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "tests/support/headless.h"
#include "tests/support/watchdog.h"

TEST(AutoResetEvent, ReleasesOneWaitAndResets)
{
    AutoResetEvent e;
    EXPECT_EQ(EventWaitFor(e, 0), 1);
    EventSet(e);
    EventSet(e);
    EXPECT_EQ(EventWaitFor(e, 0), 0);
    EXPECT_EQ(EventWaitFor(e, 0), 1) << "two sets before a wait release one wait";
}

TEST(AutoResetEvent, WakesAWaiterOnAnotherThread)
{
    AutoResetEvent start, done;
    std::atomic<int> runs{0};
    std::thread worker([&] {
        EventWait(start);
        runs++;
        EventSet(done);
    });
    EventSet(start);
    FinishWithin("the worker's answer to the start event", [&] { EventWait(done); });
    JoinWithin(worker, "the worker after its answer");
    EXPECT_EQ(runs, 1);
}

TEST(MainThread, ADialogAskedOnAnotherThreadIsShownByTheMainThread)
{
    HeadlessPlatform hp;
    HeadlessQueueDialogAnswer(DIALOG_ANSWER_NO);
    int answer = 0;
    ThreadHandle worker;
    struct Ctx {
        int* answer;
    } ctx{&answer};
    ASSERT_EQ(ThreadStart(worker, [](void* p) {
        *static_cast<Ctx*>(p)->answer = DialogMessageBox("t", "asked from a worker", DIALOG_YES_NO, DIALOG_ICON_QUESTION);
    }, &ctx), 0);
    // The main thread serves the request while it waits for the worker.
    FinishWithin("the worker whose dialog the main thread shows", [&] { ThreadJoin(worker); });
    EXPECT_EQ(answer, DIALOG_ANSWER_NO);
    auto dialogs = HeadlessDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].text, "asked from a worker");
}

TEST(MainThread, RequestsAreServedWhileTheMainThreadSleeps)
{
    HeadlessPlatform hp;
    std::atomic<bool> ran{false};
    std::thread::id mainId = std::this_thread::get_id();
    std::atomic<bool> onMain{false};
    struct Ctx {
        std::atomic<bool>* ran;
        std::atomic<bool>* onMain;
        std::thread::id mainId;
    } ctx{&ran, &onMain, mainId};
    std::thread asker([&] {
        RunOnMainThread([](void* p) {
            auto* c = static_cast<Ctx*>(p);
            *c->onMain = std::this_thread::get_id() == c->mainId;
            *c->ran = true;
        }, &ctx);
    });
    FinishWithin("the main thread's sleeps until it ran the request", [&] {
        while (!ran) {
            ClockSleep(1);
            std::this_thread::yield();
        }
    });
    JoinWithin(asker, "the asking thread");
    EXPECT_TRUE(onMain);
}

TEST(Threads, JoinWaitsForTheEnd)
{
    ThreadHandle t;
    std::atomic<int> value{0};
    ASSERT_EQ(ThreadStart(t, [](void* p) { *static_cast<std::atomic<int>*>(p) = 7; }, &value), 0);
    FinishWithin("the join of a thread that sets a value", [&] { ThreadJoin(t); });
    EXPECT_EQ(value, 7);
    ThreadJoin(t);  // a second join does nothing
}

// A set whose flag another thread takes before the set reaches the event's mutex must not count the
// blocked waiter awake: that waiter is still asleep, and the clock would wait for it until a stall grace
// (ten seconds of real time here) at every later sleep. The test holds the mutex to hold the set there.
TEST(AutoResetEvent, ASetWhoseFlagIsTakenFirstWakesNoOneForTheClock)
{
    HeadlessPlatform hp;
    AutoResetEvent e;
    ThreadHandle waiter;
    ASSERT_EQ(ThreadStartTakingPart(waiter, [](void* p) { EventWait(*static_cast<AutoResetEvent*>(p)); }, &e), 0);
    FinishWithin("the waiter's first turn until it sleeps on the event", [&] {
        for (;;) {
            ClockSleep(1);
            std::lock_guard<std::mutex> lock(e.mutex);
            if (e.blockedWaiters == 1) return;
        }
    });
    const uint32_t graces = HeadlessClockGraces();
    std::thread setter;
    {
        std::lock_guard<std::mutex> lock(e.mutex);
        setter = std::thread([&] { EventSet(e); });
        FinishWithin("the set's flag", [&] {
            while (!e.signalled) std::this_thread::yield();
        });
        EXPECT_EQ(EventWaitFor(e, 0), 0) << "this thread takes the flag";
    }
    JoinWithin(setter, "the set that found its flag taken");
    const uint32_t from = ClockNowMs();
    ClockSleep(1);
    EXPECT_EQ(ClockNowMs() - from, 1u);
    EXPECT_EQ(HeadlessClockGraces(), graces) << "the clock waited for the sleeping waiter";
    EventSet(e);
    FinishWithin("the join of the waiter the second set released", [&] { ThreadJoin(waiter); });
}

// A wait that spins longer than the plain one must still end its spin and sleep: until it does it counts
// awake, and the clock, which moves only while every thread taking part sleeps, would never move.
TEST(AutoResetEvent, AWaitWithALongSpinSleepsOnceTheSpinEnds)
{
    HeadlessPlatform hp;
    AutoResetEvent e;
    ThreadHandle waiter;
    ASSERT_EQ(ThreadStartTakingPart(waiter, [](void* p) {
        EventWaitSpinning(*static_cast<AutoResetEvent*>(p), 2000);
    }, &e), 0);
    FinishWithin("the waiter's spin until it sleeps on the event", [&] {
        for (;;) {
            ClockSleep(1);
            std::lock_guard<std::mutex> lock(e.mutex);
            if (e.blockedWaiters == 1) return;
        }
    });
    EventSet(e);
    FinishWithin("the join of the waiter the set released", [&] { ThreadJoin(waiter); });
}
