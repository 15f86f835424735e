// The menus module on headless: a bar's drop-down driven by the keys, submenus, Escape one level at a
// time, what reaches the program while a menu is open, popups, and destroying a shown menu.
#include <gtest/gtest.h>

#include <vector>

#include "platform/events.h"
#include "platform/menus.h"
#include "platform/window.h"
#include "tests/support/headless.h"

namespace {

constexpr int VK_RETURN = 0x0D, VK_ESCAPE = 0x1B, VK_RIGHT = 0x27, VK_DOWN = 0x28;

struct MenusTest : ::testing::Test {
    HeadlessPlatform platform;
    int window = 0;
    int bar = 0, file = 0, more = 0;
    void SetUp() override
    {
        WindowDesc desc{"menus", 100, 100, 640, 480, WINDOW_FRAMED | WINDOW_VISIBLE};
        window = WindowCreate(desc);
        bar = MenuCreate();
        file = MenuCreate();
        more = MenuCreate();
        MenuAppendItem(more, {"D", 13, 0, 0});
        MenuAppendItem(file, {"&A\tCtrl+A", 10, 0, 0});
        MenuAppendItem(file, {"B", 11, MENU_ITEM_GREYED, 0});
        MenuAppendItem(file, {"", 0, MENU_ITEM_SEPARATOR | MENU_ITEM_GREYED, 0});
        MenuAppendItem(file, {"C", 12, MENU_ITEM_CHECKED, more});
        MenuAppendItem(bar, {"&File", 1, 0, file});
        MenuSetWindowBar(window, bar);
        Pump();
    }
    std::vector<PlatformEvent> Pump()
    {
        std::vector<PlatformEvent> out;
        EventsPump(out);
        return out;
    }
    std::vector<PlatformEvent> Send(EventType type, int key, int x = 0, int y = 0)
    {
        PlatformEvent ev;
        ev.type = type;
        ev.window = window;
        ev.key = key;
        ev.button = 1;
        ev.x = x;
        ev.y = y;
        HeadlessPushEvent(ev);
        return Pump();
    }
    std::vector<PlatformEvent> Key(int key) { return Send(EVENT_KEY_DOWN, key); }
    static int Chosen(const std::vector<PlatformEvent>& events)
    {
        for (const PlatformEvent& ev : events)
            if (ev.type == EVENT_MENU_COMMAND) return ev.key;
        return -1;
    }
};

TEST_F(MenusTest, TheBarGrowsTheWindowOutsideItsClientArea)
{
    HeadlessWindowInfo info = HeadlessWindows()[0];
    EXPECT_EQ(info.width, 640);
    EXPECT_EQ(info.height, 480);
    EXPECT_EQ(info.barHeight, WindowMenuBarHeight());
    EXPECT_EQ(info.outer.height, 480 + info.frame.top + info.frame.bottom);
    int x = 0, y = 0;
    WindowGetClientOrigin(window, &x, &y);
    EXPECT_EQ(y, 100 + 26 + WindowMenuBarHeight());
}

TEST_F(MenusTest, KeysWalkTheDropDownAndItsSubmenu)
{
    EXPECT_TRUE(Send(EVENT_BUTTON_DOWN, 0, 5, -10).empty()) << "the press on the bar is the bar's";
    EXPECT_TRUE(Key(VK_DOWN).empty()) << "keys go to the open menu";
    Key(VK_DOWN);  // onto the greyed item: highlighted, not chosen
    EXPECT_EQ(Chosen(Key(VK_RETURN)), -1);
    Key(VK_DOWN);  // past the separator
    Key(VK_RIGHT);  // opens "C"'s submenu at its first item
    EXPECT_EQ(Chosen(Key(VK_RETURN)), 13);
    // Closed: keys reach the program again.
    std::vector<PlatformEvent> after = Key(0x41);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].type, EVENT_KEY_DOWN);
}

TEST_F(MenusTest, EscapeClosesOneLevelAtATime)
{
    Send(EVENT_BUTTON_DOWN, 0, 5, -10);
    for (int i = 0; i < 3; i++) Key(VK_DOWN);
    Key(VK_RIGHT);
    EXPECT_TRUE(Key(VK_ESCAPE).empty());
    EXPECT_EQ(Chosen(Key(VK_RETURN)), -1) << "back on \"C\": Enter opens it again";
    EXPECT_TRUE(Key(VK_ESCAPE).empty());
    EXPECT_TRUE(Key(VK_ESCAPE).empty());
    EXPECT_EQ(Key(0x41).size(), 1u);
    // A press outside an open menu closes it and is not the program's either.
    Send(EVENT_BUTTON_DOWN, 0, 5, -10);
    EXPECT_TRUE(Send(EVENT_BUTTON_DOWN, 0, 500, 400).empty());
    EXPECT_EQ(Send(EVENT_BUTTON_DOWN, 0, 500, 400).size(), 1u);
}

TEST_F(MenusTest, PopupsAnswerAndEmptyOnesShowNothing)
{
    HeadlessQueuePopupAnswer(12);
    EXPECT_EQ(MenuTrackPopup(window, file, 300, 300), 12u);
    EXPECT_EQ(MenuTrackPopup(window, file, 300, 300), 0u) << "dismissed";
    int empty = MenuCreate();
    EXPECT_EQ(MenuTrackPopup(window, empty, 300, 300), 0u);
    std::vector<HeadlessPopupRecord> popups = HeadlessPopups();
    ASSERT_EQ(popups.size(), 2u);
    EXPECT_TRUE(popups[0].scripted);
    EXPECT_FALSE(popups[1].scripted);
    ASSERT_EQ(popups[0].items.size(), 4u);
    EXPECT_EQ(popups[0].items[3].submenu.size(), 1u);
    EXPECT_TRUE(popups[0].items[3].checked);
}

// A popup inside its shown window opens there; one asked for outside it, or while the window is hidden or
// minimised, gets a borderless window of its own on the monitor, wide enough for its submenus, that takes
// no focus and goes when the popup ends.
TEST_F(MenusTest, APopupOutsideItsWindowHasAWindowOfItsOwn)
{
    struct Case {
        const char* what;
        int state;  // -1 hidden, else a WindowShowState
        int menu, x, y;
        bool own;
    };
    const Case cases[] = {
        {"inside the window", WINDOW_STATE_NORMAL, file, 300, 300, false},
        {"beside the window", WINDOW_STATE_NORMAL, file, 1000, 200, true},
        {"at the monitor's corner", WINDOW_STATE_NORMAL, file, 1919, 1079, true},
        {"inside, minimised", WINDOW_STATE_MINIMIZED, more, 300, 300, true},
        {"inside, hidden", -1, file, 300, 300, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.state < 0) WindowShow(window, false);
        else if (c.state == WINDOW_STATE_MINIMIZED) WindowMinimize(window);
        Pump();
        HeadlessQueuePopupAnswer(13);
        EXPECT_EQ(MenuTrackPopup(window, c.menu, c.x, c.y), 13u);
        const HeadlessPopupRecord popup = HeadlessPopups().back();
        EXPECT_EQ(popup.ownWindow, c.own);
        EXPECT_EQ(popup.window != window, c.own);
        ASSERT_EQ(HeadlessWindows().size(), 1u) << "the popup's window is gone";
        if (c.own) {
            EXPECT_GE(popup.outer.x, 0);
            EXPECT_GE(popup.outer.y, 0);
            EXPECT_LE(popup.outer.x + popup.outer.width, 1920);
            EXPECT_LE(popup.outer.y + popup.outer.height, 1080);
            if (c.x < 1000) {
                EXPECT_EQ(popup.outer.x, c.x);
            }
        }
        if (c.state == WINDOW_STATE_NORMAL) {
            EXPECT_TRUE(HeadlessWindows()[0].focused) << "the focus stays";
        }
        WindowRestore(window);
        WindowShow(window, true);
        Pump();
    }
    std::vector<HeadlessPopupRecord> popups = HeadlessPopups();
    EXPECT_GT(popups[1].outer.width, popups[3].outer.width + 20) << "room for the submenu beside the menu";
}

TEST_F(MenusTest, DestroyingAShownMenuTakesItOffFirst)
{
    MenuDestroy(bar);
    EXPECT_FALSE(MenuExists(bar));
    EXPECT_EQ(HeadlessWindows()[0].menuBar, 0);
    EXPECT_EQ(HeadlessWindows()[0].barHeight, 0);
    EXPECT_EQ(MenuItemCount(file), 4) << "its submenus stay";
    EXPECT_EQ(Send(EVENT_BUTTON_DOWN, 0, 5, 10).size(), 1u);
}

}  // namespace
