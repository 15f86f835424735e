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
