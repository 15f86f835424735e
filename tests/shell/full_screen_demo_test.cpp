// The demo's scene in full screen on headless: fit rule 1 on a 1920 x 1080 monitor scales the 800 x 600
// picture to 1440 x 1080 between black bars, the menu strip is drawn over the top rows while the pointer is
// there, and window mode shows the scene 1:1 again.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "core/config.h"
#include "core/object_tree.h"
#include "core/window_record.h"
#include "graphics/display_state.h"
#include "shell/engine_window.h"
#include "shell/frame.h"
#include "shell/menu_bar.h"
#include "shell/menu_item.h"
#include "shell/process_shell.h"
#include "shell/window_mode.h"
#include "tests/support/bounded_shutdown.h"
#include "tests/support/demo_project.h"
#include "tests/support/game_folder.h"
#include "tests/support/headless.h"

namespace {

struct Pixel {
    int b, g, r;
};

Pixel At(const HeadlessFrame& f, int x, int y)
{
    const uint8_t* p = f.pixels.data() + (size_t(y) * size_t(f.width) + size_t(x)) * 4;
    return {p[0], p[1], p[2]};
}

bool Near(Pixel a, Pixel b, int tolerance)
{
    return std::abs(a.b - b.b) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.r - b.r) <= tolerance;
}

struct FullScreenDemo : ::testing::Test {
    HeadlessPlatform platform;
    GameFolder folder;  // the current folder: a copy of the demo game
    WindowRecord* main = nullptr;
    void SetUp() override
    {
        namespace fs = std::filesystem;
        for (const fs::directory_entry& entry : fs::directory_iterator(ORVANE_DEMO_GAME))
            fs::copy(entry.path(), fs::path(folder.native) / entry.path().filename(), fs::copy_options::recursive);
        HeadlessSetDesktop(1920, 1080, 32);
        HeadlessSetMonitors({{0, 0, 1920, 1080}});
        InitProgramPathsFrom(folder.native + "orvane");
        char name[] = "orvane";
        char* argv[] = {name, nullptr};
        ASSERT_EQ(InitApplication(1, argv), 0);
        main = g_windowRecords[0];
        g_aspectMode = 1;
        g_changeDisplayResolution = 0;
        // Every frame draws: on a loaded machine a late frame would make the next skip its drawing, and
        // the checks read what each switch presented.
        g_frameSkipAllowed = 0;
        // A menu bar for the strip to carry.
        ObjectNode* bar = CreateNode(g_treeRoots[TREE_MENUS], "M0/bar", 0, 1);
        AttachNamedRecord(bar, "bar");
        AttachNamedRecord(CreateNode(g_treeRoots[TREE_MENUS], "M0/bar/file", 0, 0), "ファイル(&F)");
        std::strcpy(main->menuPath, "M0/bar");
        ASSERT_EQ(SetWindowMenuFromNode(main->menuPath, main->hwnd), 0);
        Frames(3);
    }
    void TearDown() override
    {
        ShutdownEngineWithin();
        g_frameSkipAllowed = 1;
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; i++) {
            PumpMainLoop();
            PollInputDevices();
            RunFrame();
        }
    }
    void PointerAt(int x, int y)
    {
        HeadlessSetCursorPosition(x, y);
        PlatformEvent ev;
        ev.type = EVENT_MOUSE_MOVE;
        ev.window = main->hwnd;
        ev.x = x;
        ev.y = y;
        HeadlessPushEvent(ev);
        Frames(2);
    }
    void SwitchTo(uint8_t mode)
    {
        ASSERT_EQ(SetScreenMode(mode), 1);
        MarkRootLayerFullyChanged(main);
        Frames(2);
    }
};

// Background points away from the moving sprite, in game coordinates.
constexpr int SAMPLES[][2] = {{40, 300}, {120, 420}, {400, 40}, {700, 560}, {760, 200}};

TEST_F(FullScreenDemo, ScaledBetweenBarsWithTheStripAndBack)
{
    HeadlessFrame window = HeadlessLastFrame(main->hwnd);
    ASSERT_EQ(window.width, 800);
    ASSERT_EQ(window.height, 600);

    SwitchTo(1);
    HeadlessFrame full = HeadlessLastFrame(main->hwnd);
    ASSERT_EQ(full.width, 1920);
    ASSERT_EQ(full.height, 1080);
    EXPECT_EQ(g_scaledSize[0], 1440);
    EXPECT_EQ(g_letterboxOffset[0], 240);
    for (int y = 0; y < 1080; y += 7)
        for (int x : {0, 120, 239, 1680, 1800, 1919}) {
            Pixel p = At(full, x, y);
            ASSERT_TRUE(p.b == 0 && p.g == 0 && p.r == 0) << "bar at " << x << "," << y;
        }
    for (const auto& s : SAMPLES) {
        Pixel scaled = At(full, 240 + s[0] * 1440 / 800, s[1] * 1080 / 600);
        EXPECT_TRUE(Near(scaled, At(window, s[0], s[1]), 40)) << s[0] << "," << s[1];
    }

    Pixel under = At(full, 1000, 5);
    PointerAt(1000, 5);
    EXPECT_TRUE(HeadlessWindows()[0].stripShown || g_menuStripShown);
    HeadlessFrame strip = HeadlessLastFrame(main->hwnd);
    for (int y = 0; y < 20; y += 3) {
        Pixel p = At(strip, 1000, y);
        EXPECT_TRUE(p.b == 0xF0 && p.g == 0xF0 && p.r == 0xF0) << "strip row " << y;
    }
    EXPECT_TRUE(Near(At(strip, 1000, 40), At(full, 1000, 40), 0)) << "below the strip the picture";
    PointerAt(1000, 500);
    EXPECT_EQ(g_menuStripShown, 0);
    EXPECT_TRUE(Near(At(HeadlessLastFrame(main->hwnd), 1000, 5), under, 0)) << "the strip's rows repainted";

    SwitchTo(0);
    HeadlessFrame back = HeadlessLastFrame(main->hwnd);
    ASSERT_EQ(back.width, 800);
    ASSERT_EQ(back.height, 600);
    for (const auto& s : SAMPLES) EXPECT_TRUE(Near(At(back, s[0], s[1]), At(window, s[0], s[1]), 0)) << s[0];
}

}  // namespace
