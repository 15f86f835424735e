// The tests' watchdog: a step that ends in time passes at once, without waiting out the bound; a step
// that never ends ends the process with exit code 1 and the message naming it, within the bound.
#include "tests/support/watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(Watchdog, AStepThatEndsInTimeReturnsAtOnce)
{
    const auto start = std::chrono::steady_clock::now();
    int runs = 0;
    FinishWithin("a quick step", [&] { runs++; }, 60);
    std::thread t([&] { runs++; });
    t.join();
    std::thread u([&] { std::this_thread::sleep_for(10ms); });
    JoinWithin(u, "a thread that sleeps 10 ms", 60);
    EXPECT_EQ(runs, 2);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s) << "the watchdogs waited out their bound";
}

struct HangCase {
    const char* name;
    void (*hang)(int seconds);
};

void SpinForEver(int seconds)
{
    FinishWithin("a spinning step", [] {
        std::atomic<bool> never{false};
        while (!never) std::this_thread::yield();
    }, seconds);
}

void JoinAThreadThatNeverEnds(int seconds)
{
    static std::atomic<bool> never{false};
    std::thread t([] {
        while (!never) std::this_thread::sleep_for(1ms);
    });
    JoinWithin(t, "a thread that never ends", seconds);
}

TEST(WatchdogDeathTest, AStepThatNeverEndsEndsTheProcessWithItsName)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const HangCase cases[] = {
        {"a spinning step", SpinForEver},
        {"a thread that never ends", JoinAThreadThatNeverEnds},
    };
    for (const HangCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EXIT(c.hang(1), ::testing::ExitedWithCode(1), std::string(c.name) + " did not finish within 1 s");
        EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
    }
}

}  // namespace
