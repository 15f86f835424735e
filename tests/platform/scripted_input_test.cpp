// The headless backend's scripted input (ORVANE_HEADLESS_INPUT): timed key lines are delivered in order once the
// virtual clock reaches their time, lines without a time at the next pump, malformed lines skipped; a press
// and its release of one line come at two pumps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/events.h"
#include "platform/system.h"
#include "tests/support/game_folder.h"
#include "tests/support/headless.h"

namespace {

std::vector<std::pair<int, int>> Pump()
{
    std::vector<PlatformEvent> events;
    EventsPump(events);
    std::vector<std::pair<int, int>> keys;
    for (const PlatformEvent& e : events)
        if (e.type == EVENT_KEY_DOWN || e.type == EVENT_KEY_UP)
            keys.push_back({e.type == EVENT_KEY_DOWN ? 1 : 0, e.key});
    return keys;
}

using Keys = std::vector<std::pair<int, int>>;

TEST(HeadlessControls, TimedKeyLinesArriveWhenTheClockReachesThem)
{
    GameFolder folder;
    const std::string path = folder.NativePath("input.txt");
    std::ofstream(path) << "# keys\nkey down 66\nat 500 key down 65\nat 600 key up 0x41\nbogus line\nat 1000 key down 300\n";
    setenv("ORVANE_HEADLESS_INPUT", path.c_str(), 1);
    HeadlessPlatform hp;
    EXPECT_EQ(Pump(), (Keys{{1, 66}})) << "an untimed line at the first pump";
    HeadlessSetClock(499);
    EXPECT_EQ(Pump(), Keys{});
    HeadlessSetClock(550);
    EXPECT_EQ(Pump(), (Keys{{1, 65}}));
    HeadlessSetClock(2000);
    EXPECT_EQ(Pump(), (Keys{{0, 65}})) << "a key past 255 is skipped";
    EXPECT_EQ(Pump(), Keys{});
    unsetenv("ORVANE_HEADLESS_INPUT");
}

// A pressed-and-released line hands the press to one pump and the release to the next, so that the frame
// after the first pump samples the key or button down.
TEST(HeadlessControls, APressAndItsReleaseGoToTwoPumps)
{
    struct Case {
        const char* line;
        EventType down, up;
        int code;  // the key, else the button
    };
    const Case cases[] = {{"at 100 key 13", EVENT_KEY_DOWN, EVENT_KEY_UP, 13},
                          {"click 30 70", EVENT_BUTTON_DOWN, EVENT_BUTTON_UP, 1},
                          {"rclick 30 70", EVENT_BUTTON_DOWN, EVENT_BUTTON_UP, 2}};
    for (const Case& c : cases) {
        GameFolder folder;
        const std::string path = folder.NativePath("input.txt");
        std::ofstream(path) << c.line << "\n";
        setenv("ORVANE_HEADLESS_INPUT", path.c_str(), 1);
        HeadlessPlatform hp;
        HeadlessSetClock(100);
        std::vector<EventType> seen;
        for (int pump = 0; pump < 2; pump++) {
            std::vector<PlatformEvent> events;
            EventsPump(events);
            for (const PlatformEvent& e : events) {
                if (e.type != c.down && e.type != c.up) continue;
                seen.push_back(e.type);
                EXPECT_EQ(e.type == EVENT_KEY_DOWN || e.type == EVENT_KEY_UP ? e.key : e.button, c.code) << c.line;
            }
            EXPECT_EQ(seen.size(), size_t(pump + 1)) << c.line << ": one event at pump " << pump;
        }
        EXPECT_EQ(seen, (std::vector<EventType>{c.down, c.up})) << c.line;
        unsetenv("ORVANE_HEADLESS_INPUT");
    }
}

// The memory status the headless backend reports is the one the test sets.
TEST(HeadlessControls, TheMemoryStatusIsTheOneSet)
{
    HeadlessPlatform hp;
    SystemMemory m;
    ASSERT_EQ(SystemMemoryStatus(&m), 0);
    EXPECT_EQ(m.totalBytes, uint64_t(8) << 30);
    HeadlessSetMemoryStatus(4096, 1024);
    ASSERT_EQ(SystemMemoryStatus(&m), 0);
    EXPECT_EQ(m.totalBytes, 4096u);
    EXPECT_EQ(m.availableBytes, 1024u);
}

}  // namespace
