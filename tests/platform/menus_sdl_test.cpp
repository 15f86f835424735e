// The SDL backend's menu bar on SDL's dummy video driver: the window grows by the bar, the client area
// and pointer rows leave it out, and a press on it is the bar's.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <vector>

#include "platform/events.h"
#include "platform/menus.h"
#include "platform/platform.h"
#include "platform/window.h"

namespace {

class SdlMenuBar : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        if (PlatformInitWith(PLATFORM_SDL) != 0) GTEST_SKIP() << "SDL's dummy video driver does not start";
        started = true;
        WindowDesc desc{"game", 0, 0, 320, 240, WINDOW_FRAMED | WINDOW_VISIBLE};
        window = WindowCreate(desc);
        ASSERT_NE(window, 0);
        for (Uint32 id = 1; id < 64 && !sdl; id++) sdl = SDL_GetWindowFromID(id);
        ASSERT_NE(sdl, nullptr);
    }
    void TearDown() override
    {
        if (started) PlatformShutdown();
    }
    std::vector<PlatformEvent> Press(int y)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.windowID = SDL_GetWindowID(sdl);
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = 10;
        e.button.y = y;
        SDL_PushEvent(&e);
        std::vector<PlatformEvent> out;
        EventsPump(out);
        return out;
    }
    bool started = false;
    int window = 0;
    SDL_Window* sdl = nullptr;
};

TEST_F(SdlMenuBar, TheBarLiesAboveTheClientArea)
{
    int menu = MenuCreate();
    MenuAppendItem(menu, {"ファイル(&F)", 7, 0, 0});
    MenuSetWindowBar(window, menu);
    int bar = WindowMenuBarHeight();
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl, &w, &h);
    EXPECT_EQ(h, 240 + bar);
    WindowGetClientSize(window, &w, &h);
    EXPECT_EQ(h, 240);
    FrameExtents frame{};
    WindowGetFrameExtents(window, &frame);
    EXPECT_GE(frame.top, bar);
    // A title without a drop-down is chosen by a press on it.
    int chosen = -1, pressed = 0;
    for (const PlatformEvent& ev : Press(bar / 2)) {
        if (ev.type == EVENT_MENU_COMMAND) chosen = ev.key;
        if (ev.type == EVENT_BUTTON_DOWN) pressed++;
    }
    EXPECT_EQ(chosen, 7);
    EXPECT_EQ(pressed, 0) << "the press on the bar is the bar's";
    int belowY = -1;
    for (const PlatformEvent& ev : Press(bar + 10))
        if (ev.type == EVENT_BUTTON_DOWN) belowY = ev.y;
    EXPECT_EQ(belowY, 10);
    MenuSetWindowBar(window, 0);
    SDL_GetWindowSize(sdl, &w, &h);
    EXPECT_EQ(h, 240);
}

}  // namespace
