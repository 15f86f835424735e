// The monitor table and the monitor that holds a window.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/display_state.h"
#include "platform/window.h"
#include "tests/support/headless.h"

namespace {

TEST(MonitorTable, HoldsAtMostSixteenAndKeepsOlderEntries)
{
    HeadlessPlatform platform;
    std::vector<DisplayRect> many;
    for (int i = 0; i < 20; i++) many.push_back({i * 100, 0, 100, 50});
    HeadlessSetMonitors(many);
    EnumerateMonitors();
    EXPECT_EQ(g_monitorCount, 16);
    EXPECT_EQ(g_monitors[15].left, 1500);
    HeadlessSetMonitors({{0, 0, 1920, 1080}, {1920, -200, 1280, 1024}});
    EnumerateMonitors();
    EXPECT_EQ(g_monitorCount, 2);
    EXPECT_EQ(g_monitors[1].left, 1920);
    EXPECT_EQ(g_monitors[1].top, -200);
    EXPECT_EQ(g_monitors[1].height, 1024);
    EXPECT_EQ(g_monitors[2].left, 200) << "entries past the monitors keep what was there";
}

TEST(MonitorTable, WindowMonitorByItsCentre)
{
    HeadlessPlatform platform;
    HeadlessSetMonitors({{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}});
    EnumerateMonitors();
    // Outer position, size: the monitor index expected.
    struct Case {
        int x, y, w, h;
        int32_t index;
    } cases[] = {
        {100, 100, 640, 480, 0},
        {2000, 100, 640, 480, 1},
        {1700, 100, 640, 480, 1},   // the centre (2020) is on the second
        {1500, 100, 640, 480, 0},   // the centre (1820) is on the first
        {5000, 100, 640, 480, 1},   // on none: the nearest
    };
    for (const Case& c : cases) {
        WindowDesc desc{"w", c.x, c.y, c.w, c.h, 0};
        int window = WindowCreate(desc);
        int32_t display = -1;
        EXPECT_EQ(FindWindowMonitorIndex(window, &display), c.index) << c.x;
        EXPECT_EQ(display, c.index) << c.x;
        WindowDestroy(window);
    }
    int32_t untouched = 7;
    EXPECT_EQ(FindWindowMonitorIndex(0, &untouched), 0);
    EXPECT_EQ(untouched, 7);
    // An entry without a size gives way to the first that has one.
    g_monitors[0] = {};
    WindowDesc desc{"w", 100, 100, 640, 480, 0};
    int window = WindowCreate(desc);
    EXPECT_EQ(FindWindowMonitorIndex(window, nullptr), 1);
}

}  // namespace
