// Full screen and back: the display-mode search, the fitting of the picture in full screen, entering and
// leaving on the second of two monitors, failed mode changes, a maximised window, and shutdown.
#include "tests/shell/screen_mode_test_support.h"

#include "graphics/layer.h"
#include "shell/menu_bar.h"
#include "shell/window_mode.h"

namespace {

// Each row gives the monitor's size and a mode list; the game size of 800 x 600 and the depth of
// 32 are the same for all. A mode qualifies by depth, by the monitor's aspect and by having room
// for the game: 640 x 360 is 16:9 but too small. A height of zero allows no aspect, so those rows
// expect nothing found.
TEST(DisplayModeSearch, Table)
{
    // The first three are 16:9. 1024 x 768 is the smallest and holds the game, but it is 4:3, so
    // on a 1920 x 1080 monitor the answer is 1280 x 720.
    const std::vector<DisplayMode> wide = {
        {1920, 1080, 32, 60}, {1600, 900, 32, 60}, {1280, 720, 32, 60}, {1024, 768, 32, 60}};
    struct Case {
        const char* what;
        int32_t mw, mh;
        std::vector<DisplayMode> modes;
        int found;
        int32_t w, h;
    } cases[] = {
        {"the smallest of the monitor's aspect", 1920, 1080, wide, 1, 1280, 720},
        {"1280 x 720 at depth 16 does not qualify", 1920, 1080,
         {{1920, 1080, 32, 60}, {1280, 720, 16, 60}}, 1, 1920, 1080},
        {"of two modes of one size the first stays", 1920, 1080,
         {{1280, 720, 32, 75}, {1280, 720, 32, 60}}, 1, 1280, 720},
        {"none qualifies", 1920, 1080, {{1024, 768, 32, 60}, {640, 360, 32, 60}}, 0, -1, -1},
        {"a monitor of no height", 0, 0, wide, 0, -1, -1},
        {"a mode of no height", 1920, 1080, {{1280, 0, 32, 60}}, 0, -1, -1},
    };
    for (const Case& c : cases) {
        // Preset to -1 so that the rows without a match also prove that the outputs are left
        // alone.
        int32_t w = -1, h = -1;
        EXPECT_EQ(SearchDisplayMode(c.mw, c.mh, 800, 600, 32, c.modes, &w, &h), c.found) << c.what;
        EXPECT_EQ(w, c.w) << c.what;
        EXPECT_EQ(h, c.h) << c.what;
    }
}

TEST(ScaledScreenSize, FullScreenIsLimitedByTheDisplayMode)
{
    // There is no fixture here: the test writes the globals that the computation reads.
    g_monitorSize[0] = 1920;
    g_monitorSize[1] = 1080;
    g_aspectMode = 1;
    g_fullScreen = 1;
    g_displaySize[0] = 2560;
    g_displaySize[1] = 1440;
    // A 2560 x 1440 mode on a 1920 x 1080 desktop shows the game at full height, not at half the desktop.
    ComputeScaledScreenSize(800, 600, 2560, 1440);
    EXPECT_EQ(g_fitKind, 2);
    // The game grows by the smaller of 2560 / 800 = 3.2 and 1440 / 600 = 2.4, which gives 1920 x
    // 1440. The screen buffer takes the new width in the same call.
    EXPECT_EQ(g_scaledSize[0], 1920);
    EXPECT_EQ(g_scaledSize[1], 1440);
    EXPECT_EQ(g_screenBuffer.width, 1920);
    // Nothing else changes between the two calls, so the drop in width from 1920 to 960 comes from
    // this flag.
    g_fullScreen = 0;
    ComputeScaledScreenSize(800, 600, 2560, 1440);
    EXPECT_EQ(g_scaledSize[0], 960) << "window mode keeps the monitor's limit";
}

// The order matters: the monitors are set before the window is made, the window is moved onto the
// second one, and only then is the menu bar attached. Tests start from a framed window whose full
// screen belongs on display 1.
struct TwoMonitors : ScreenModeTest {
    void SetUp() override
    {
        ScreenModeTest::SetUp();
        HeadlessSetMonitors({{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}});
        CreateMain();
        // Centred on the second monitor.
        DisplayRect outer{};
        WindowGetRect(main->hwnd, &outer);
        // The frame's outer size is used for centring. With an outer width of 800, x is 1920 + 560
        // = 2480 and the centre is at 2880, well inside the second monitor.
        WindowSetRect(main->hwnd, 1920 + (1920 - outer.width) / 2, (1080 - outer.height) / 2, outer.width,
                      outer.height);
        Pump();
        ASSERT_NE(AddMenu("M0/bar/", "bar"), nullptr);
        ASSERT_NE(AddMenu("M0/bar/file", "ファイル(&F)"), nullptr);
        std::strcpy(main->menuPath, "M0/bar");
        ASSERT_EQ(SetWindowMenuFromNode(main->menuPath, main->hwnd), 0);
    }
    // The frame steps are replaced by ones that do nothing, so the frames only move on what
    // RunFrame itself counts, such as the frame-style countdown.
    void RunFrames(int n)
    {
        UseStillFrames([](int, int32_t, int32_t) -> int32_t { return 0; });
        for (int i = 0; i < n; i++) RunFrame();
    }
};

TEST_F(TwoMonitors, EnterAndLeave)
{
    int top = g_menuHandles[0][0];
    ASSERT_NE(top, 0);
    EXPECT_EQ(Info().menuBar, top);
    // The result is 1 when the call acts on a change of mode and 0 when the window is already in
    // the mode asked for.
    EXPECT_EQ(SetScreenMode(1), 1);
    Pump();
    HeadlessWindowInfo in = Info();
    EXPECT_TRUE(in.fullScreen);
    // Displays count from 0, so this is the second monitor, the one that holds the window.
    EXPECT_EQ(in.fullDisplay, 1);
    EXPECT_TRUE(in.desktopMode) << "the monitor's own size needs no switch";
    EXPECT_EQ(in.outer.x, 1920);
    EXPECT_EQ(in.outer.y, 0);
    EXPECT_EQ(in.width, 1920);
    EXPECT_EQ(in.height, 1080);
    EXPECT_FALSE(in.flags & WINDOW_FRAMED);
    // The pointer is moved to the middle of the second monitor, in desktop coordinates.
    EXPECT_EQ(HeadlessCursor().x, 1920 + 960);
    EXPECT_EQ(HeadlessCursor().y, 540);
    EXPECT_GE(HeadlessCursor().warps, 1);
    EXPECT_EQ(g_displaySize[0], 1920);
    // The height sets the limit: 1080 / 600 = 1.8 is less than 1920 / 800 = 2.4, and 800 * 1.8 =
    // 1440.
    EXPECT_EQ(g_scaledSize[0], 1440);
    EXPECT_EQ(g_scaledSize[1], 1080);
    EXPECT_EQ(g_fitKind, 2);
    // The bar went to the strip.
    EXPECT_EQ(in.menuBar, 0);
    // The handle is read again instead of being compared with `top`, so the check also holds if
    // the menu was built anew on the way.
    EXPECT_EQ(in.stripMenu, g_menuHandles[0][0]);
    EXPECT_EQ(SetScreenMode(1), 0) << "already in full screen";

    EXPECT_EQ(SetScreenMode(0), 1);
    Pump();
    HeadlessWindowInfo out = Info();
    EXPECT_FALSE(out.fullScreen);
    EXPECT_TRUE(out.flags & WINDOW_FRAMED);
    EXPECT_TRUE(out.flags & WINDOW_RESIZABLE) << "the sizing border stays for a while";
    EXPECT_EQ(g_frameStyleCountdown, 20);
    EXPECT_EQ(out.width, 800);
    EXPECT_EQ(out.height, 600);
    EXPECT_EQ(g_displaySize[0], 800);
    EXPECT_EQ(g_scaledSize[1], 600);
    // Only a lower bound, since the buffer may keep the larger storage it had in full screen.
    EXPECT_GE(g_screenBuffer.pixels.size(), size_t(PixelBufferBytes(800, 600)));
    EXPECT_EQ(g_fullScreen, 0);
    EXPECT_EQ(out.menuBar, g_menuHandles[0][0]);
    EXPECT_EQ(out.stripMenu, 0);
    EXPECT_EQ(SetScreenMode(0), 0);
    // The countdown starts at 20 and was still 20 after the pump, so it goes by frames and not by
    // events: 19 frames leave the border and the twentieth removes it.
    RunFrames(19);
    EXPECT_TRUE(Info().flags & WINDOW_RESIZABLE);
    RunFrames(1);
    EXPECT_FALSE(Info().flags & WINDOW_RESIZABLE);
}

TEST_F(TwoMonitors, SearchedModeSwitchesTheDisplay)
{
    // With this flag set the search picks the mode, where EnterAndLeave stayed in the desktop's
    // own. The list belongs to display 1, where the window is.
    g_changeDisplayResolution = 1;
    HeadlessSetDisplayModes(1, {{1920, 1080, 32, 60}, {1600, 900, 32, 60}, {1280, 720, 32, 60}, {1024, 768, 32, 60}});
    EXPECT_EQ(SetScreenMode(1), 1);
    Pump();
    EXPECT_TRUE(Info().fullScreen);
    EXPECT_FALSE(Info().desktopMode);
    EXPECT_EQ(Info().mode.width, 1280);
    EXPECT_EQ(Info().mode.height, 720);
    EXPECT_EQ(Info().width, 1280);
    // 720 / 600 = 1.2 is the smaller factor, so the picture is 960 x 720 within 1280 x 720.
    EXPECT_EQ(g_scaledSize[0], 960);
    EXPECT_EQ(g_scaledSize[1], 720);
    SetScreenMode(0);
    // No pump comes before these checks: the window must have left full screen when SetScreenMode
    // returns.
    EXPECT_FALSE(Info().fullScreen);
    EXPECT_EQ(Info().width, 800);
}

// Two ways to fail: the search finds no mode, as the only one has depth 16, or it finds 1280 x 720
// and the platform refuses the switch. Both must end in the same window state and differ only in
// how the user is told.
TEST_F(TwoMonitors, FailedModeChangesGoBackToWindowMode)
{
    struct Case {
        const char* what;
        std::vector<DisplayMode> modes;
        bool refuse;
        bool box;  // else error 105210
    } cases[] = {
        {"no mode of the size", {{1920, 1080, 16, 60}}, false, true},
        {"the switch is refused", {{1920, 1080, 32, 60}, {1280, 720, 32, 60}}, true, false},
    };
    g_changeDisplayResolution = 1;
    // The check on g_deviceResetRequested below is made with the GPU in use.
    g_useGpu = 1;
    for (const Case& c : cases) {
        // Dialogs, reports and flags outlast a pass of the loop, so each case clears them first to
        // see only its own.
        HeadlessClearDialogs();
        ClearReports();
        g_errorShown = 0;
        HeadlessSetDisplayModes(1, c.modes);
        HeadlessRefuseModeChanges(c.refuse);
        g_deviceResetRequested = 0;
        ReallocScreenBuffer(800, 600);
        // The result is 1 even though full screen fails, so a caller learns the outcome from
        // g_fullScreen.
        EXPECT_EQ(SetScreenMode(1), 1) << c.what;
        Pump();
        EXPECT_EQ(g_fullScreen, 0) << c.what;
        EXPECT_FALSE(Info().fullScreen) << c.what;
        EXPECT_EQ(g_deviceResetRequested, 0) << c.what << ": the reset request is taken back";
        EXPECT_EQ(g_displaySize[0], 800) << c.what;
        EXPECT_EQ(g_displaySize[1], 600) << c.what;
        EXPECT_EQ(g_scaledSize[0], 800) << c.what;
        EXPECT_EQ(int(g_fitKind), 0) << c.what;
        EXPECT_EQ(g_screenBuffer.width, 800) << c.what;
        EXPECT_EQ(Info().menuBar, g_menuHandles[0][0]) << c.what << ": the bar is back on the window";
        EXPECT_TRUE(Info().flags & WINDOW_FRAMED) << c.what;
        std::vector<HeadlessDialogRecord> dialogs = HeadlessDialogs();
        if (c.box) {
            ASSERT_EQ(dialogs.size(), 1u) << c.what;
            EXPECT_EQ(dialogs[0].kind, HEADLESS_MESSAGE_BOX);
            EXPECT_EQ(dialogs[0].caption, "");
            // The size the search could not find: the monitor's, as the search found nothing smaller.
            EXPECT_EQ(dialogs[0].rawText, "PC環境が 1920 x 1080 解像度でのフルスクリーンに対応していません。");
        } else {
            // The code is read back out of the reported text, which the fixture's SetUp made to
            // carry the marker and the number.
            EXPECT_EQ(LastReportedCode(CODE_MARKER), 105210) << c.what;
            EXPECT_EQ(g_quitRequested, 0) << c.what << ": not fatal";
        }
    }
}

TEST_F(TwoMonitors, NoMonitorKnownGivesTheBoxOfNoSize)
{
    g_changeDisplayResolution = 1;
    HeadlessSetMonitors({});
    HeadlessSetDesktop(0, 0, 32);
    // Enumeration leaves entries past the current monitors as they were, so an empty list alone
    // would not remove the two that SetUp added.
    for (MonitorEntry& m : g_monitors) m = {};
    SetScreenMode(1);
    std::vector<HeadlessDialogRecord> dialogs = HeadlessDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].rawText, "PC環境が 0 x 0 解像度でのフルスクリーンに対応していません。");
    EXPECT_EQ(g_fullScreen, 0);
}

TEST_F(TwoMonitors, LeavingFromAMaximisedWindowRestoresIt)
{
    main->maximizeAllowed = 1;
    HeadlessUserSetShowState(main->hwnd, WINDOW_STATE_MAXIMIZED);
    Pump();
    // A precondition: without a scaled window the restore checked at the end would prove nothing.
    ASSERT_EQ(g_scaledWindow, 1);
    SetScreenMode(1);
    Pump();
    EXPECT_EQ(g_mainMaximized, 0);
    // Leaving centres the window in the work area and the posted restore brings the saved sizes back.
    SetScreenMode(0);
    // The restore is a posted event, so the sizes below are right only after the pump.
    Pump();
    HeadlessWindowInfo w = Info();
    EXPECT_EQ(w.state, WINDOW_STATE_NORMAL);
    EXPECT_EQ(w.width, 800);
    EXPECT_EQ(w.height, 600);
    // 560 and 240 centre an 800 x 600 window on the first monitor, although it began on the
    // second.
    EXPECT_EQ(w.outer.x, 960 - 400);
    EXPECT_EQ(w.outer.y, 540 - 300);
    EXPECT_EQ(g_scaledWindow, 0);
    EXPECT_EQ(g_restorePending, 0);
    EXPECT_EQ(g_displaySize[0], 800);
    EXPECT_EQ(g_scaledSize[1], 600);
}

TEST_F(TwoMonitors, ShutdownLeavesFullScreen)
{
    SetScreenMode(1);
    // Makes sure there is a full screen to leave before the shutdown is tested.
    ASSERT_TRUE(Info().fullScreen);
    ShutdownEngine();
    EXPECT_FALSE(Info().fullScreen);
    EXPECT_EQ(g_fullScreen, 0);
    EXPECT_EQ(g_menuHandles[0][0], 0) << "the menus went first";
}

}  // namespace
