// Frame pacing on the virtual clock: the 16.16 schedule, lateness and frame skipping, the clock's wrap.
#include <gtest/gtest.h>

#include <vector>

#include "shell/frame.h"
#include "platform/clock.h"
#include "tests/support/headless.h"

namespace {

struct PacingTest : ::testing::Test {
    HeadlessPlatform platform;
    void SetUp() override
    {
        HeadlessSetClock(1000);
        g_framesPerSecond = 60;
        g_frameSkipAllowed = 1;
        g_frameStepFraction = 0;
        g_frameClockRef = ClockNowMs();
    }
    // Runs n frames that take no time and answers the time each one slept to.
    std::vector<uint32_t> Intervals(int n)
    {
        std::vector<uint32_t> out;
        for (int i = 0; i < n; i++) {
            uint32_t before = ClockNowMs();
            EXPECT_EQ(PaceFrame(), 0);
            out.push_back(ClockNowMs() - before);
        }
        return out;
    }
};

TEST_F(PacingTest, SixtyFramesPerSecondCarryTheFraction)
{
    std::vector<uint32_t> intervals = Intervals(6000);
    std::vector<uint32_t> first(intervals.begin(), intervals.begin() + 8);
    EXPECT_EQ(first, (std::vector<uint32_t>{16, 17, 16, 17, 17, 16, 17, 17}));
    auto sum = [&](int from, int count) {
        uint32_t total = 0;
        for (int i = from; i < from + count; i++) total += intervals[i];
        return total;
    };
    EXPECT_EQ(sum(0, 60), 999u);
    EXPECT_EQ(sum(60, 60), 1000u);
    for (int from = 0; from + 60 <= 6000; from++) {
        uint32_t total = sum(from, 60);
        ASSERT_TRUE(total == 999 || total == 1000) << "frames " << from << " to " << from + 59 << ": " << total;
    }
    EXPECT_EQ(sum(0, 6000), 99999u);
    EXPECT_EQ(g_frameStartTime, ClockNowMs());
}

// Interval 17 (the second frame at 60 per second): elapsed time, late verdict, whether frame skipping is on.
TEST_F(PacingTest, LatenessTable)
{
    struct Case {
        uint32_t elapsed;
        uint8_t skipAllowed;
        uint8_t late;
    } cases[] = {
        {40, 1, 0},   // 23 late: less than three intervals
        {67, 1, 0},   // lateness 50
        {68, 1, 1},   // lateness 51 = 3 x 17
        {80, 1, 1},
        {266, 1, 1},  // lateness 249
        {267, 1, 0},  // lateness 250: a stall, counted as none
        {300, 1, 0},
        {80, 0, 0},   // frame skipping off: never late
        {17, 1, 0},   // exactly on time
    };
    for (const Case& c : cases) {
        SetUp();
        PaceFrame();  // the 16-ms frame; the next is 17
        g_frameSkipAllowed = c.skipAllowed;
        uint32_t ref = g_frameClockRef;
        HeadlessSetClock(ref + c.elapsed);
        EXPECT_EQ(PaceFrame(), c.late) << "elapsed " << c.elapsed << " skip " << int(c.skipAllowed);
        EXPECT_EQ(g_frameStartTime, ref + c.elapsed) << "a late frame does not sleep";
    }
}

TEST_F(PacingTest, LateFrameKeepsTheScheduleAndAStallStartsAfresh)
{
    PaceFrame();
    uint32_t ref = g_frameClockRef;
    HeadlessSetClock(ref + 80);
    EXPECT_EQ(PaceFrame(), 1);
    EXPECT_EQ(g_frameClockRef, ref + 17) << "the deadline moves by one interval";

    ref = g_frameClockRef;
    HeadlessSetClock(ref + 1000);
    EXPECT_EQ(PaceFrame(), 0);
    EXPECT_EQ(g_frameClockRef, ref + 1000) << "after a stall the schedule starts from now";
    uint32_t before = ClockNowMs();
    PaceFrame();
    EXPECT_GT(ClockNowMs(), before) << "the next frame sleeps to its deadline again";
}

TEST_F(PacingTest, ScheduleRunsAcrossTheClockWrap)
{
    HeadlessSetClock(0xFFFFFFF0u);
    g_frameClockRef = 0xFFFFFFF0u;
    uint32_t before = ClockNowMs();
    for (int i = 0; i < 4; i++) EXPECT_EQ(PaceFrame(), 0);
    EXPECT_EQ(ClockNowMs() - before, 16u + 17 + 16 + 17);
    EXPECT_LT(ClockNowMs(), 0x100u) << "the clock wrapped";
    // Late across the wrap.
    uint32_t ref = g_frameClockRef;
    HeadlessSetClock(ref + 100);
    EXPECT_EQ(PaceFrame(), 1);
}

TEST_F(PacingTest, ZeroFrameRatePacesAsOnePerSecond)
{
    g_framesPerSecond = 0;
    std::vector<uint32_t> intervals = Intervals(2);
    EXPECT_EQ(intervals, (std::vector<uint32_t>{1000, 1000}));
}

}  // namespace
