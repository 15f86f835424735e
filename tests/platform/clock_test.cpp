#include "platform/clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "tests/support/headless.h"
#include "tests/support/watchdog.h"

TEST(HeadlessClock, TheFrameThreadsSleepAdvancesIt)
{
    HeadlessPlatform hp;
    uint32_t start = ClockNowMs();
    ClockSleep(16);
    ClockSleep(17);
    EXPECT_EQ(ClockNowMs() - start, 33u);
    HeadlessAdvanceClock(100);
    EXPECT_EQ(ClockNowMs() - start, 133u);
}

TEST(HeadlessClock, WrapsAt32Bits)
{
    HeadlessPlatform hp;
    HeadlessSetClock(0xfffffff0u);
    EXPECT_EQ(ClockNowMs(), 0xfffffff0u);
    ClockSleep(0x20);
    EXPECT_EQ(ClockNowMs(), 0x10u);
}

// A sleeper on another thread wakes when the other sleeps reach its wake time: not before it, and not on
// real time (a minute of virtual time, which a sleep in real time would not finish within the watchdog's
// bound). Its first short sleep makes it a thread that takes part in the clock: from then on the clock
// stands still while it is awake (it reads the time and starts the minute, and reads it again on waking).
// The minute it sees is exact unless a stall grace ran; that makes it later, never earlier: the upper
// bound allows 100 virtual ms.
TEST(HeadlessClock, OtherThreadsWaitForTheFrameThread)
{
    HeadlessPlatform hp;
    constexpr uint32_t MINUTE = 60'000, LATE = 100;
    std::atomic<bool> ready{false}, woke{false};
    std::atomic<uint32_t> from{0}, wokeAt{0};
    std::thread sleeper([&] {
        ClockSleep(1);
        from = ClockNowMs();
        ready = true;
        ClockSleep(MINUTE);
        wokeAt = ClockNowMs();
        woke = true;
    });
    FinishWithin("the frame thread's sleeps until the sleeper woke", [&] {
        while (!ready) ClockSleep(1);
        while (!woke) {
            if (ClockNowMs() - from > MINUTE + LATE) {
                ADD_FAILURE() << "the sleeper's minute went by and it still sleeps";
                return;
            }
            ClockSleep(1);
        }
    });
    JoinWithin(sleeper, "the sleeper after its minute");
    EXPECT_GE(wokeAt - from, MINUTE);
    EXPECT_LE(wokeAt - from, MINUTE + LATE);
}

// The main thread of a test takes no part until it sleeps on the clock: another thread alone drives it.
TEST(HeadlessClock, AnotherThreadAloneDrivesIt)
{
    HeadlessPlatform hp;
    uint32_t start = ClockNowMs();
    std::thread engine([] {
        ClockTakePart();
        for (int i = 0; i < 10; i++) ClockSleep(10);
    });
    JoinWithin(engine, "ten sleeps of the thread named the frame thread");
    EXPECT_EQ(ClockNowMs() - start, 100u);
}

// A loop that waits 1 ms at a time for a thread the clock woke must not race the clock ahead while that
// thread is still at work in real time. This needs real time: the woken thread works 30 ms of it. While
// that thread is awake the clock stands still, so it moves at most one virtual millisecond per real one
// (bounded generously); a free-running loop would count one per look, thousands in the same time.
TEST(HeadlessClock, TheFrameThreadLetsAWokenThreadRunBeforeMovingOn)
{
    HeadlessPlatform hp;
    std::atomic<bool> done{false};
    std::atomic<uint32_t> woke{0};
    std::atomic<int64_t> workedMs{0};
    std::thread worker([&] {
        ClockSleep(5);
        const auto from = std::chrono::steady_clock::now();
        woke = ClockNowMs();
        std::this_thread::sleep_for(std::chrono::milliseconds(30));  // real work after waking
        workedMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - from).count();
        done = true;
        ClockSleep(1000);  // asleep again: the frame thread may move on
    });
    FinishWithin("the frame thread's 1 ms sleeps while a woken thread works", [&] {
        while (!done) ClockSleep(1);
    });
    const uint32_t seen = ClockNowMs() - woke;
    EXPECT_LE(int64_t(seen), workedMs + 3) << "virtual ms while the woken thread worked " << workedMs << " real ms";
    ClockSleep(1000);
    JoinWithin(worker, "the woken worker's last sleep");
}

// A woken thread that then spins on something the sleeping thread does only after its sleeps return must
// not hold the clock for ever: after the stall grace (a second of the process's processor time, or ten
// seconds of real time, with nothing changing) the clock moves on and counts a grace.
TEST(HeadlessClock, AThreadBlockedElsewhereDelaysTheClockOnlyBriefly)
{
    HeadlessPlatform hp;
    std::atomic<int> frames{0};
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        ClockSleep(1);
        const int seen = frames;
        while (frames < seen + 3) std::this_thread::yield();
        finished = true;
    });
    // Each of the frames the worker waits for may take a whole grace, and a process kept off the
    // processor reaches a grace only after its ten seconds of real time: the watchdog allows three.
    constexpr int THREE_GRACES_SECONDS = 3 * 10 + 15;
    FinishWithin("the frame thread's sleeps while a woken thread waits for its frames", [&] {
        while (!finished) {
            ClockSleep(1);
            frames++;
        }
    }, std::max(THREE_GRACES_SECONDS, WatchdogDefaultSeconds()));
    JoinWithin(worker, "the worker that waited for three frames");
    EXPECT_GE(frames, 3);
}
