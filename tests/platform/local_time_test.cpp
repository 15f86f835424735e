// The local time: set for the headless backend by its control or its environment variable (the time at
// virtual clock 0, advancing with it), else the real local time, with months from 1 and the day of the
// week from 0 (Sunday).
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "platform/clock.h"
#include "tests/support/headless.h"

namespace {

struct FixedCase {
    const char* text;
    ClockLocalTime want;  // year, month, day, dayOfWeek, hour, minute, second, milliseconds
};

const FixedCase FIXED_CASES[] = {
    {"2026-12-20 13:45:07.250", {2026, 12, 20, 0, 13, 45, 7, 250}},  // a Sunday
    {"2026-12-19 23:59:59.999", {2026, 12, 19, 6, 23, 59, 59, 999}},  // a Saturday
    {"2024-02-29 00:00:00.000", {2024, 2, 29, 4, 0, 0, 0, 0}},        // a leap day, a Thursday
    {"2000-01-03 08:09:10.011", {2000, 1, 3, 1, 8, 9, 10, 11}},       // a Monday
};

// Seconds since 1970 by the same clock the platform reads (std::time may lag it by a tick).
std::time_t RealSeconds()
{
    std::timespec now{};
    std::timespec_get(&now, TIME_UTC);
    return now.tv_sec;
}

void ExpectTime(const ClockLocalTime& got, const ClockLocalTime& want, const char* what)
{
    EXPECT_EQ(got.year, want.year) << what;
    EXPECT_EQ(got.month, want.month) << what;
    EXPECT_EQ(got.day, want.day) << what;
    EXPECT_EQ(got.dayOfWeek, want.dayOfWeek) << what;
    EXPECT_EQ(got.hour, want.hour) << what;
    EXPECT_EQ(got.minute, want.minute) << what;
    EXPECT_EQ(got.second, want.second) << what;
    EXPECT_EQ(got.milliseconds, want.milliseconds) << what;
}

}  // namespace

TEST(LocalTime, TheControlSetsItAtClockZero)
{
    HeadlessPlatform hp;
    for (const FixedCase& c : FIXED_CASES) {
        ASSERT_EQ(HeadlessSetLocalTime(c.text), 0) << c.text;
        ExpectTime(ClockLocalNow(), c.want, c.text);
    }
}

// The set time is the one at virtual clock 0: it advances with the clock, carrying into the next second,
// day, month and year.
TEST(LocalTime, ItAdvancesWithTheVirtualClock)
{
    HeadlessPlatform hp;
    ASSERT_EQ(HeadlessSetLocalTime("2024-12-31 23:59:59.500"), 0);
    ClockSleep(499);
    ExpectTime(ClockLocalNow(), {2024, 12, 31, 2, 23, 59, 59, 999}, "a Tuesday, 499 ms on");
    ClockSleep(101);
    ExpectTime(ClockLocalNow(), {2025, 1, 1, 3, 0, 0, 0, 100}, "a Wednesday, into the new year");
    ASSERT_EQ(HeadlessSetLocalTime("2024-02-28 23:00:00.000"), 0);
    ClockSleep(3600 * 1000 - 600);
    ExpectTime(ClockLocalNow(), {2024, 2, 29, 4, 0, 0, 0, 0}, "into the leap day, a Thursday");
}

TEST(LocalTime, TextsOfAnotherFormOrNoRealTimeAreRefused)
{
    HeadlessPlatform hp;
    ASSERT_EQ(HeadlessSetLocalTime(FIXED_CASES[0].text), 0);
    const char* refused[] = {
        "2026-12-20 13:45:07",      "2026-12-20T13:45:07.250", "2026-1-20 13:45:07.250", "2026-12-20 13:45:07.25x",
        "2026-13-20 13:45:07.250",  "2026-00-20 13:45:07.250", "2025-02-29 13:45:07.250", "2026-04-31 13:45:07.250",
        "2026-12-20 24:00:00.000",  "2026-12-20 13:60:00.000", "2026-12-20 13:45:60.000", " 2026-12-20 13:45:07.250",
    };
    for (const char* text : refused) {
        EXPECT_EQ(HeadlessSetLocalTime(text), -1) << text;
        ExpectTime(ClockLocalNow(), FIXED_CASES[0].want, text);
    }
}

TEST(LocalTime, TheEnvironmentFixesItWhenTheControlDoesNot)
{
    HeadlessPlatform hp;
    setenv("ORVANE_HEADLESS_LOCAL_TIME", FIXED_CASES[3].text, 1);
    ExpectTime(ClockLocalNow(), FIXED_CASES[3].want, "from the environment");
    ASSERT_EQ(HeadlessSetLocalTime(FIXED_CASES[2].text), 0);
    ExpectTime(ClockLocalNow(), FIXED_CASES[2].want, "the control comes first");
    ASSERT_EQ(HeadlessSetLocalTime(""), 0);
    ExpectTime(ClockLocalNow(), FIXED_CASES[3].want, "cleared, the environment again");
    setenv("ORVANE_HEADLESS_LOCAL_TIME", "not a time", 1);
    EXPECT_NE(ClockLocalNow().year, FIXED_CASES[3].want.year) << "a malformed variable leaves the real time";
    unsetenv("ORVANE_HEADLESS_LOCAL_TIME");
}

TEST(LocalTime, UnfixedItIsTheRealLocalTime)
{
    HeadlessPlatform hp;
    unsetenv("ORVANE_HEADLESS_LOCAL_TIME");
    const std::time_t before = RealSeconds();
    const ClockLocalTime t = ClockLocalNow();
    const std::time_t after = RealSeconds();
    EXPECT_GE(t.milliseconds, 0);
    EXPECT_LE(t.milliseconds, 999);
    bool matched = false;
    for (std::time_t at : {before, after}) {
        std::tm local{};
        localtime_r(&at, &local);
        matched = matched || (t.year == local.tm_year + 1900 && t.month == local.tm_mon + 1 &&
                              t.day == local.tm_mday && t.dayOfWeek == local.tm_wday && t.hour == local.tm_hour &&
                              t.minute == local.tm_min && t.second == local.tm_sec);
    }
    EXPECT_TRUE(matched) << t.year << "-" << t.month << "-" << t.day << " " << t.hour << ":" << t.minute << ":"
                         << t.second;
}

// Headless too: sleeping on the virtual clock does not move it.
TEST(WallClock, CountsRealSecondsSince1970)
{
    HeadlessPlatform hp;
    const int64_t before = int64_t(RealSeconds());
    ClockSleep(5000);
    const int64_t seconds = ClockWallSeconds();
    EXPECT_GE(seconds, before);
    EXPECT_LE(seconds, int64_t(RealSeconds()));
}
