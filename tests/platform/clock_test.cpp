#include "platform/clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/support/headless.h"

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

TEST(HeadlessClock, OtherThreadsWaitForTheFrameThread)
{
    HeadlessPlatform hp;
    std::atomic<bool> woke{false};
    uint32_t start = ClockNowMs();
    std::thread sleeper([&] {
        ClockSleep(50);
        woke = true;
    });
    // Real time passes, virtual time does not: the sleeper keeps waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(woke);
    ClockSleep(49);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(woke);
    ClockSleep(1);
    sleeper.join();
    EXPECT_TRUE(woke);
    EXPECT_EQ(ClockNowMs() - start, 50u);
}

TEST(HeadlessClock, AnotherThreadCanBeTheFrameThread)
{
    HeadlessPlatform hp;
    uint32_t start = ClockNowMs();
    std::thread engine([] {
        ClockSetFrameThread();
        for (int i = 0; i < 10; i++) ClockSleep(10);
    });
    engine.join();
    EXPECT_EQ(ClockNowMs() - start, 100u);
}

// A frame-thread loop that waits 1 ms at a time for a thread the clock woke must not race the clock
// ahead while that thread is still at work in real time.
TEST(HeadlessClock, TheFrameThreadLetsAWokenThreadRunBeforeMovingOn)
{
    HeadlessPlatform hp;
    std::atomic<bool> done{false};
    std::atomic<uint32_t> woke{0};
    std::thread worker([&] {
        ClockSleep(5);
        woke = ClockNowMs();
        std::this_thread::sleep_for(std::chrono::milliseconds(30));  // real work after waking
        done = true;
        ClockSleep(1000);  // asleep again: the frame thread may move on
    });
    while (!done) ClockSleep(1);
    const uint32_t seen = ClockNowMs() - woke;
    // Each frame-thread sleep gives the working thread up to 10 ms of real time: a few milliseconds
    // pass, where a free-running loop would count one per look (thousands).
    EXPECT_LT(seen, 40u);
    ClockSleep(1000);
    worker.join();
}

// A woken thread that then blocks on something the frame thread does only after its sleeps return must
// not hold the clock for ever.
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
    while (!finished) {
        ClockSleep(1);
        frames++;
    }
    worker.join();
    EXPECT_GE(frames, 3);
}
