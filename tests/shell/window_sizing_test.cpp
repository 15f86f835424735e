// The sizing arithmetic of window 0 and the fitting of the game picture into the display.
#include <gtest/gtest.h>

#include "core/config.h"
#include "graphics/display_state.h"
#include "core/startup.h"
#include "shell/process_shell.h"
#include "shell/window_sizing.h"

namespace {

TEST(WindowSizing, EdgeTableKeepsTheAspect)
{
    // 800 x 600 game (r = 4/3), frame 6 x 29; proposed client 1000 x 600 at (0, 0).
    struct Case {
        int edge;
        SizingRect expected;
    } cases[] = {
        // dw = 800 - 1000 = -200, dh = 750 - 600 = 150
        {SIZING_RIGHT, {0, 0, 1006, 779}},
        {SIZING_LEFT, {0, 0, 1006, 779}},
        {SIZING_BOTTOM, {0, 0, 806, 629}},
        {SIZING_TOP, {0, 0, 806, 629}},
        {SIZING_BOTTOMRIGHT, {0, 0, 1006, 779}},
        {SIZING_BOTTOMLEFT, {0, 0, 1006, 779}},
        {SIZING_TOPRIGHT, {0, -150, 1006, 629}},
        {SIZING_TOPLEFT, {0, -150, 1006, 629}},
    };
    for (const Case& c : cases) {
        SizingRect rect{0, 0, 1006, 629};
        AdjustSizingRect(c.edge, &rect, 6, 29, GameAspect(800, 600));
        EXPECT_EQ(rect.left, c.expected.left) << "edge " << c.edge;
        EXPECT_EQ(rect.top, c.expected.top) << "edge " << c.edge;
        EXPECT_EQ(rect.right, c.expected.right) << "edge " << c.edge;
        EXPECT_EQ(rect.bottom, c.expected.bottom) << "edge " << c.edge;
    }
    // Too tall: dw > 0 moves a side instead. Client 800 x 900: dw = 1200 - 800 = 400.
    SizingRect tall{100, 100, 906, 1029};
    AdjustSizingRect(SIZING_BOTTOMLEFT, &tall, 6, 29, GameAspect(800, 600));
    EXPECT_EQ(tall.left, -300);
    EXPECT_EQ(tall.bottom, 1029);
}

TEST(WindowSizing, AspectOfAnEmptyHeightIsOne)
{
    EXPECT_EQ(GameAspect(800, 0), 1.0);
    EXPECT_EQ(GameAspect(800, -5), 1.0);
    EXPECT_DOUBLE_EQ(GameAspect(800, 600), 4.0 / 3.0);
}

TEST(WindowSizing, KeepAspectCutsTheLongSideWithinTheMonitor)
{
    struct Case {
        int32_t cw, ch, mw, mh;
        int32_t w, h;
        bool tooWide;
    } cases[] = {
        {1000, 600, 1920, 1080, 800, 600, true},
        {800, 900, 1920, 1080, 800, 600, false},
        {800, 600, 1920, 1080, 800, 600, false},
        {3000, 2000, 1920, 1080, 1440, 1080, true},  // held to the monitor first
        {801, 600, 1920, 1080, 800, 600, true},
        {0, 0, 1920, 1080, 0, 0, false},
    };
    for (const Case& c : cases) {
        AspectFit fit = KeepAspect(c.cw, c.ch, c.mw, c.mh, GameAspect(800, 600));
        EXPECT_EQ(fit.width, c.w) << c.cw << "x" << c.ch;
        EXPECT_EQ(fit.height, c.h) << c.cw << "x" << c.ch;
        EXPECT_EQ(fit.tooWide, c.tooWide) << c.cw << "x" << c.ch;
    }
}

TEST(WindowSizing, TrackSizesFromAQuarterToTheMonitor)
{
    MinMaxInfo info{};
    ASSERT_TRUE(ComputeTrackSizes(800, 600, 1920, 1080, 6, 29, &info));
    EXPECT_EQ(info.minTrackWidth, 200 + 6);  // q = 150, 150 x 4/3
    EXPECT_EQ(info.minTrackHeight, 150 + 29);
    EXPECT_EQ(info.maxTrackWidth, 1440 + 6);  // 1920 / r = 1440 > 1080: 1080 x 4/3
    EXPECT_EQ(info.maxTrackHeight, 1080 + 29);
    // A portrait monitor fits the width.
    ASSERT_TRUE(ComputeTrackSizes(800, 600, 1080, 1920, 0, 0, &info));
    EXPECT_EQ(info.maxTrackHeight, 810);
    EXPECT_EQ(info.maxTrackWidth, 1080);
    EXPECT_FALSE(ComputeTrackSizes(800, 600, 1920, 1080, -1, 0, &info));
}

TEST(ScaledScreenSize, FitRuleTable)
{
    struct Case {
        int32_t aspectMode;
        uint8_t scaledWindow;
        int32_t gw, gh, dw, dh;
        uint8_t kind;
        int32_t w, h;
    } cases[] = {
        {1, 0, 800, 600, 1920, 1080, 2, 1440, 1080},   // fit inside: bars left and right
        {1, 0, 800, 600, 1024, 768, 2, 1024, 768},     // exactly: not taller
        {1, 0, 800, 600, 1000, 1000, 1, 1000, 750},    // taller display: full width
        {1, 0, 800, 600, 1920, 2000, 1, 960, 540},     // larger than the monitor: half the monitor
        {2, 0, 800, 600, 1920, 1080, 1, 1920, 1440},   // cover, larger than the monitor is kept
        {3, 0, 800, 600, 1920, 1080, 3, 1920, 1080},   // stretch
        {0, 0, 800, 600, 1920, 1080, 0, 800, 600},     // 1:1
        {0, 0, 2560, 1600, 1920, 1080, 0, 960, 540},   // 1:1 larger than the monitor: half the monitor
        {0, 1, 800, 600, 1000, 600, 2, 800, 600},      // maximised window fits inside whatever the mode
        {1, 0, 0, 600, 1920, 1080, 2, 0, 1080},        // an empty game width divides as 1
        {1, 0, 800, 0, 1920, 1080, 1, 1920, 0},        // an empty game height
    };
    g_monitorSize[0] = 1920;
    g_monitorSize[1] = 1080;
    for (const Case& c : cases) {
        g_aspectMode = c.aspectMode;
        g_scaledWindow = c.scaledWindow;
        g_fullScreen = 0;
        EXPECT_EQ(ComputeScaledScreenSize(c.gw, c.gh, c.dw, c.dh), 0);
        EXPECT_EQ(g_fitKind, c.kind) << "mode " << c.aspectMode << " " << c.gw << "x" << c.gh;
        EXPECT_EQ(g_scaledSize[0], c.w) << "mode " << c.aspectMode << " " << c.gw << "x" << c.gh;
        EXPECT_EQ(g_scaledSize[1], c.h) << "mode " << c.aspectMode << " " << c.gw << "x" << c.gh;
        EXPECT_EQ(g_screenBuffer.width, c.w);
        EXPECT_EQ(g_screenBuffer.pixels.size(), size_t(c.w) * 4 * (c.h + 1) + 4);
    }
    // Another mode keeps the old size and kind.
    g_aspectMode = 7;
    g_scaledWindow = 0;
    ComputeScaledScreenSize(800, 600, 1920, 1080);
    EXPECT_EQ(g_fitKind, 1);
    EXPECT_EQ(g_scaledSize[0], 1920);
}

}  // namespace
