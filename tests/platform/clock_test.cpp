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
