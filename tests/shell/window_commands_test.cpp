// The window command: creation, titles, geometry, z-order, flags, show states, the bound layer folder,
// the menu bar, and the window numbers and values it refuses; the window-hide command.
#include "tests/shell/window_commands_test_support.h"

#include <algorithm>

#include "shell/menu_bar.h"
#include "shell/window_mode.h"

namespace {

using WindowCommand = WindowCmdTest;

// Runs the window, query and hide commands against the headless platform and compares the outcome
// in several places: the return value with the last error, the engine's window records and
// globals, and the window as the platform reports it. Make creates a sub-window through the
// command itself, later Window calls change it by argument id, and a refused call answers -1 and
// leaves an error code. Effects that arrive as events, such as closing, size corrections and the
// posted maximise, show up once Pump has run, so the order of command, pump and check matters.
int StackIndex(int window)
{
    // The list runs from the bottom window to the top one: index 0 is the bottom, size - 1 the
    // top, and a window missing from the list gives size itself.
    std::vector<int> order = HeadlessStacking();
    return int(std::find(order.begin(), order.end(), window) - order.begin());
}

// The window's close button, pumped.
void CloseByUser(int hwnd)
{
    // Pushing merely queues the event; the window closes during Pump, as the record's closeMode
    // says. A test that needs the window gone without a question must set mode 3 with id 18 first.
    PlatformEvent close;
    close.type = EVENT_CLOSE;
    close.window = hwnd;
    HeadlessPushEvent(close);
    WindowCmdTest::Pump();
}

TEST_F(WindowCommand, CreationClosingAndCreatingAgain)
{
    // Make checks the command's result with a non-fatal EXPECT, so the handle is asserted here
    // before the rest relies on it.
    WindowRecord* w = Make(2, "サブ画面");
    ASSERT_NE(w->hwnd, 0);
    EXPECT_EQ(g_windowSlotState[2], 1);
    HeadlessWindowInfo info = Info(w->hwnd);
    // No size was passed (ids 7 and 8), so both sides take the default of 128.
    EXPECT_EQ(info.width, 128);
    EXPECT_EQ(info.height, 128);
    EXPECT_TRUE(info.visible);
    EXPECT_EQ(info.title, Utf8("サブ画面"));
    EXPECT_EQ(info.className, "orvane-test_sub_2");
    EXPECT_EQ(HeadlessWindowExtrasOf(w->hwnd).iconSide, 32) << "the program icon";
    // Close mode 3: the window goes and the game goes on; the command makes it again with its class.
    ASSERT_EQ(Window({Int(0, 2), Int(18, 3)}), 0);
    CloseByUser(w->hwnd);
    EXPECT_EQ(g_windowSlotState[2], -1);
    // The record outlives its window: closing zeroes hwnd and sets the slot to -1, and the same
    // pointer w shows the new handle after the next creation.
    EXPECT_EQ(w->hwnd, 0);
    EXPECT_EQ(g_quitRequested, 0);
    // An id 1 that is present but empty still counts as a title and creates the window; leaving id
    // 1 out is what NoTitleMakesNoWindow sees refused.
    ASSERT_EQ(Window({Int(0, 2), Str(1, "")}), 0);
    ASSERT_NE(w->hwnd, 0);
    EXPECT_EQ(Info(w->hwnd).title, " ") << "an empty title shows as one space";
    EXPECT_EQ(HeadlessClassRegistrations("orvane-test_sub_2"), 1);
}

// A window closed with close mode 3 and made again takes its size from that command alone.
TEST_F(WindowCommand, AWindowMadeAgainTakesItsSizeAnew)
{
    struct Case {
        std::vector<ArgDef> sizes;
        int32_t width, height;
    };
    // The window is first 300 x 200. A side left out of the second command must come back as 128,
    // not as the old 300 or 200; with width 250 alone the result is 250 x 128.
    const Case cases[] = {{{}, 128, 128}, {{Int(7, 250)}, 250, 128}, {{Int(8, 90)}, 128, 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "made again at " << c.width << " x " << c.height);
        ASSERT_EQ(Window({Int(0, 2), Str(1, "sub"), Int(7, 300), Int(8, 200), Int(18, 3)}), 0);
        // The pointer is fetched once and used after the closing too, as the record stays in its
        // slot.
        WindowRecord* w = g_windowRecords[2];
        ASSERT_EQ(Info(w->hwnd).width, 300);
        CloseByUser(w->hwnd);
        ASSERT_EQ(g_windowSlotState[2], -1);
        std::vector<ArgDef> again = {Int(0, 2), Str(1, "sub")};
        again.insert(again.end(), c.sizes.begin(), c.sizes.end());
        ASSERT_EQ(Window(again), 0);
        EXPECT_EQ(w->width, c.width);
        EXPECT_EQ(w->height, c.height);
        EXPECT_EQ(Info(w->hwnd).width, c.width);
        EXPECT_EQ(Info(w->hwnd).height, c.height);
        // The record's bitmap header has to follow the new height as well, not just the window and
        // the game size.
        EXPECT_EQ(w->bitmapInfo.height, c.height);
        // Closed again for the next case.
        ASSERT_EQ(Window({Int(0, 2), Int(18, 3)}), 0);
        CloseByUser(w->hwnd);
        ASSERT_EQ(g_windowSlotState[2], -1);
    }
}

TEST_F(WindowCommand, NoTitleMakesNoWindow)
{
    // Window 3 does not exist yet, so a size without id 1 cannot create it.
    EXPECT_EQ(Window({Int(0, 3), Int(7, 300)}), -1);
    EXPECT_EQ(ScriptWorld::LastError(), 101320);
    EXPECT_EQ(g_windowSlotState[3], -1);
    // The platform is asked as well, since a -1 alone would not show that no window was left
    // behind.
    for (const HeadlessWindowInfo& w : HeadlessWindows()) EXPECT_NE(w.className, "orvane-test_sub_3");
}

TEST_F(WindowCommand, LongTitleIsCutOnACharacter)
{
    std::string title(261, 'a');
    title += "あい";  // 261 + 2 bytes: the second character would pass 262
    WindowRecord* w = Make(1, title.c_str());
    EXPECT_EQ(std::strlen(w->title), 261u) << "the character across byte 262 is left out";
    // 260 bytes plus one two-byte character is exactly 262, the longest title that fits, so it is
    // kept whole. The window exists by now, and the command changes the title in the same record.
    title = std::string(260, 'b') + "う";
    ASSERT_EQ(Window({Int(0, 1), Str(1, title)}), 0);
    EXPECT_EQ(std::string(w->title), title);
}

// The valid numbers are 0 to 3. Below and above that range have separate codes, 101220 for -1 and
// 101210 for 4, and the set, query and hide commands must agree on them. Errors are cleared before
// each call so that the code read belongs to that call.
TEST_F(WindowCommand, WindowNumbersOutsideTheFourRecords)
{
    struct Row {
        int64_t n;
        int32_t code;
    } rows[] = {{-1, 101220}, {4, 101210}};
    for (const Row& row : rows) {
        ScriptWorld::ClearErrors();
        EXPECT_EQ(Window({Int(0, row.n), Str(1, "x")}), -1) << row.n;
        EXPECT_EQ(ScriptWorld::LastError(), row.code) << row.n;
        ScriptWorld::ClearErrors();
        EXPECT_EQ(Query(row.n, INT_VAR, {Int(2, 1)}), -1) << row.n;
        EXPECT_EQ(ScriptWorld::LastError(), row.code) << row.n;
        ScriptWorld::ClearErrors();
        EXPECT_EQ(Hide(row.n), -1) << row.n;
        EXPECT_EQ(ScriptWorld::LastError(), row.code) << row.n;
    }
}

TEST_F(WindowCommand, RefusedValuesOfWindow0)
{
    // Id 6 with 3 means directly behind window 0, which window 0 cannot be to itself.
    EXPECT_EQ(Window({Int(0, 0), Int(6, 3)}), -1);
    EXPECT_EQ(ScriptWorld::LastError(), 101310);
    ScriptWorld::ClearErrors();
    // Close mode 3 lets a window go while the game runs on, so it is refused for the main window,
    // whose closing ends the main loop.
    EXPECT_EQ(Window({Int(0, 0), Int(18, 3)}), -1);
    EXPECT_EQ(ScriptWorld::LastError(), 101310);
    ScriptWorld::ClearErrors();
    EXPECT_EQ(Hide(0), -1);
    EXPECT_EQ(ScriptWorld::LastError(), 101330);
    // A refused value must not reach the record: closeMode keeps the 1 it had before.
    EXPECT_EQ(main->closeMode, 1);
}

TEST_F(WindowCommand, GameAndDisplayedSizes)
{
    WindowRecord* w = Make(1, "s", 320, 240);
    EXPECT_EQ(Info(w->hwnd).width, 320);
    EXPECT_EQ(Info(w->hwnd).height, 240);
    // Changing one game side resizes the window at once and keeps the other: 320 x 240 becomes 400
    // x 240.
    ASSERT_EQ(Window({Int(0, 1), Int(7, 400)}), 0);
    EXPECT_EQ(Info(w->hwnd).width, 400);
    EXPECT_EQ(Info(w->hwnd).height, 240);
    EXPECT_EQ(w->width, 400);
    // A sub-window's size handler holds it to its game size.
    ASSERT_EQ(Window({Int(0, 1), Int(9, 800)}), 0);
    // The command itself succeeds; the size handler that puts the width back to 400 runs in this
    // pump.
    Pump();
    EXPECT_EQ(Info(w->hwnd).width, 400);
    // Window 0 of an 800 x 400 game at 10000 wide on a 1920-wide monitor.
    ASSERT_EQ(Window({Int(0, 0), Int(7, 800), Int(8, 400)}), 0);
    ASSERT_EQ(Window({Int(0, 0), Int(9, 10000)}), 0);
    Pump();
    // The width is cut to the monitor's 1920 and the height follows the game's aspect: 1920 * 400
    // / 800 = 960.
    EXPECT_EQ(Info(main->hwnd).width, 1920);
    EXPECT_EQ(Info(main->hwnd).height, 960);
    EXPECT_EQ(g_displaySize[0], 1920);
    // A game width of 0 divides by 1: nothing traps.
    ASSERT_EQ(Window({Int(0, 1), Int(7, 0)}), 0);
    EXPECT_EQ(Window({Int(0, 1), Int(10, 300)}), 0);
    // The extreme value has to be accepted without an overflow trap; no resulting size is checked.
    EXPECT_EQ(Window({Int(0, 1), Int(9, INT64_MIN)}), 0);
}

TEST_F(WindowCommand, FullScreenIgnoresTheSizes)
{
    ASSERT_EQ(SetScreenMode(1), 1);
    Pump();
    ASSERT_EQ(g_fullScreen, 1);
    // Taken after the switch has settled, so the comparison below is with the full-screen size and
    // not with the 800 x 600 window.
    const HeadlessWindowInfo before = Info(main->hwnd);
    // Sizes are ignored here rather than refused: the command still answers 0, and the game size
    // stays as it was too.
    ASSERT_EQ(Window({Int(0, 0), Int(7, 100), Int(8, 100), Int(9, 500), Int(10, 500)}), 0);
    Pump();
    EXPECT_EQ(main->width, 800);
    EXPECT_EQ(main->height, 600);
    EXPECT_EQ(Info(main->hwnd).width, before.width);
    EXPECT_EQ(Info(main->hwnd).height, before.height);
}

TEST_F(WindowCommand, PositionAndZOrder)
{
    WindowRecord* a = Make(1, "a");
    WindowRecord* b = Make(2, "b");
    ASSERT_EQ(Window({Int(0, 1), Int(4, 50)}), 0);
    EXPECT_EQ(Info(a->hwnd).outer.x, 50);
    EXPECT_EQ(Info(a->hwnd).outer.y, 0) << "id 4 alone keeps the record's y";
    ASSERT_EQ(Window({Int(0, 1), Int(4, 70), Int(5, 90)}), 0);
    EXPECT_EQ(Info(a->hwnd).outer.x, 70);
    EXPECT_EQ(Info(a->hwnd).outer.y, 90);
    EXPECT_TRUE(Info(a->hwnd).focused) << "a move raises and focuses";

    // The values of id 6 in this test: 1 makes the window topmost, 0 raises it to the top, 2 sends
    // it to the bottom and ends topmost, 3 puts it directly behind window 0.
    ASSERT_EQ(Window({Int(0, 1), Int(6, 1)}), 0);
    EXPECT_TRUE(Info(a->hwnd).flags & WINDOW_TOPMOST);
    Pump();
    ASSERT_EQ(Window({Int(0, 2), Int(6, 0)}), 0);
    EXPECT_EQ(StackIndex(a->hwnd), int(HeadlessStacking().size()) - 1) << "topmost stays above the top";
    ASSERT_EQ(Window({Int(0, 1), Int(6, 2)}), 0);
    EXPECT_FALSE(Info(a->hwnd).flags & WINDOW_TOPMOST);
    EXPECT_EQ(StackIndex(a->hwnd), 0);
    ASSERT_EQ(Window({Int(0, 2), Int(6, 3)}), 0);
    EXPECT_EQ(StackIndex(b->hwnd), StackIndex(main->hwnd) - 1) << "directly behind window 0";
    ASSERT_EQ(Window({Int(0, 2), Int(6, 7)}), 0) << "another value only ends topmost";
    EXPECT_FALSE(Info(b->hwnd).flags & WINDOW_TOPMOST);
}

TEST_F(WindowCommand, FlagsFlashesAndThePostedMaximise)
{
    WindowRecord* w = Make(1, "f");
    // Id 12 switches the maximise button, 16 and 17 set maximizeAllowed and minimizeAllowed, 19 is
    // the flash count and 20 its timeout. Button and permission are independent: here the button
    // is off while maximising stays allowed.
    ASSERT_EQ(Window({Int(0, 1), Int(12, 0), Int(16, 1), Int(17, 0), Int(19, 3), Int(20, 100)}), 0);
    HeadlessWindowExtras extras = HeadlessWindowExtrasOf(w->hwnd);
    EXPECT_FALSE(extras.maximizeButton);
    EXPECT_EQ(extras.flashCount, 3);
    EXPECT_EQ(extras.flashTimeout, 100u);
    EXPECT_EQ(w->maximizeAllowed, 1);
    EXPECT_EQ(w->minimizeAllowed, 0);
    ASSERT_EQ(Window({Int(0, 1), Int(12, 1), Int(19, 0), Int(20, 55)}), 0);
    extras = HeadlessWindowExtrasOf(w->hwnd);
    EXPECT_TRUE(extras.maximizeButton);
    EXPECT_EQ(extras.flashCount, 0) << "a count of 0 cancels";
    ASSERT_EQ(Window({Int(0, 1), Int(20, 55)}), 0);
    // The two requests are the flash of 3 and the cancelling 0, which also reaches the platform.
    EXPECT_EQ(HeadlessWindowExtrasOf(w->hwnd).flashRequests, 2) << "the timeout alone flashes nothing";
    // Id 15 is posted: the next pump maximises, and the system-command handler scales window 0.
    ASSERT_EQ(Window({Int(0, 0), Int(15, 1)}), 0);
    EXPECT_EQ(Info(main->hwnd).state, WINDOW_STATE_NORMAL);
    Pump();
    EXPECT_EQ(Info(main->hwnd).state, WINDOW_STATE_MAXIMIZED);
    EXPECT_EQ(g_scaledWindow, 1);
    // The same value sent to a maximised window restores it, so id 15 works as a toggle, again not
    // before the pump.
    ASSERT_EQ(Window({Int(0, 0), Int(15, 1)}), 0);
    Pump();
    EXPECT_EQ(Info(main->hwnd).state, WINDOW_STATE_NORMAL);
    EXPECT_EQ(g_scaledWindow, 0);
}

TEST_F(WindowCommand, ShowStatesSetByTheCommandAreNoSystemCommands)
{
    const uint8_t visible = main->visible;
    // Id 14 set to 1 minimises. A user's minimise would be recorded as a request and undone when
    // minimizeAllowed is 0; the command's own must bypass both.
    ASSERT_EQ(Window({Int(0, 0), Int(17, 0), Int(14, 1)}), 0);
    Pump();
    EXPECT_EQ(Info(main->hwnd).state, WINDOW_STATE_MINIMIZED) << "minimizeAllowed 0 does not undo it";
    EXPECT_FALSE(Info(main->hwnd).visible);
    EXPECT_EQ(g_windowRequests[WINDOW_REQUEST_MINIMIZE], 0);
    EXPECT_EQ(main->visible, visible) << "visible is left as it was";
    // Set by hand so that the restore has something to reset; left at 0, the check below would
    // pass without it.
    g_scaledWindow = 1;
    ASSERT_EQ(Window({Int(0, 0), Int(14, 0)}), 0);
    Pump();
    EXPECT_EQ(Info(main->hwnd).state, WINDOW_STATE_NORMAL);
    EXPECT_TRUE(Info(main->hwnd).visible);
    EXPECT_EQ(g_scaledWindow, 0);
    EXPECT_EQ(g_windowRequests[WINDOW_REQUEST_MINIMIZE], 0);
    EXPECT_EQ(g_windowRequests[WINDOW_REQUEST_MAXIMIZE], 0);
    // A sub-window's restore leaves window 0 scaled.
    WindowRecord* w = Make(1, "m");
    g_scaledWindow = 1;
    ASSERT_EQ(Window({Int(0, 1), Int(14, 1)}), 0);
    ASSERT_EQ(Window({Int(0, 1), Int(14, 0)}), 0);
    Pump();
    EXPECT_EQ(g_scaledWindow, 1);
    EXPECT_TRUE(Info(w->hwnd).visible);
    // The hide command hides a sub-window and leaves `visible`.
    ASSERT_EQ(Hide(1), 0);
    EXPECT_FALSE(Info(w->hwnd).visible);
    // The record's flag does not follow the platform: it stays 1 while the window is hidden.
    EXPECT_EQ(w->visible, 1);
}

TEST_F(WindowCommand, LayerFolderBinding)
{
    ASSERT_NE(CreateGroupLayer("W1", 64, 48, 0), nullptr);
    ASSERT_NE(CreateGroupLayer("W2", 64, 48, 0), nullptr);
    WindowRecord* w = Make(1, "l");
    // The leading colon starts the path at the layer root, and the trailing slash is dropped, so
    // this finds the node W1.
    ASSERT_EQ(Window({Int(0, 1), Str(21, ":W1/")}), 0);
    ObjectNode* w1 = FindNodeByPath(g_treeRoots[TREE_LAYERS], "W1", 1);
    ASSERT_EQ(w->rootLayer, w1);
    auto* r1 = static_cast<LayerRecord*>(w1->payload);
    EXPECT_EQ(r1->isWindowRoot, 1);
    // A newly bound root is marked for a full redraw, so the window does not wait for a change
    // inside the folder.
    EXPECT_EQ(r1->fullRedraw, 1);
    EXPECT_EQ(r1->changed, 1);
    ASSERT_EQ(Window({Int(0, 1), Str(21, ":W2")}), 0);
    EXPECT_EQ(r1->isWindowRoot, 0) << "the old root is no window's";
    EXPECT_EQ(static_cast<LayerRecord*>(w->rootLayer->payload)->isWindowRoot, 1);
    struct Row {
        const char* path;
        int32_t code;
    } rows[] = {{":W9", 101250}, {":X/W1", 100230}};
    // A missing last name and a missing parent folder give different codes. Ids 21 and 24 must
    // report the same ones, so each path is tried with both.
    for (const Row& row : rows) {
        ScriptWorld::ClearErrors();
        EXPECT_EQ(Window({Int(0, 1), Str(21, row.path)}), -1) << row.path;
        EXPECT_EQ(ScriptWorld::LastError(), row.code) << row.path;
        ScriptWorld::ClearErrors();
        EXPECT_EQ(Window({Int(0, 1), Str(24, row.path)}), -1) << row.path;
        EXPECT_EQ(ScriptWorld::LastError(), row.code) << row.path;
    }
}

TEST_F(WindowCommand, ARemovedBarStaysRemovedAcrossFullScreen)
{
    ObjectNode* bar = CreateNode(g_treeRoots[TREE_MENUS], "M0/bar", 0, 1);
    AttachNamedRecord(bar, "bar");
    ObjectNode* item = CreateNode(g_treeRoots[TREE_MENUS], "M0/bar/file", 1, 0);
    AttachNamedRecord(item, "file");
    // The command gets the bare name and the record stores it with the window's own prefix, M0 for
    // window 0.
    ASSERT_EQ(Window({Int(0, 0), Str(22, "bar")}), 0);
    EXPECT_STREQ(main->menuPath, "M0/bar");
    EXPECT_NE(g_menuHandles[0][0], 0);
    ASSERT_EQ(Window({Int(0, 0), Str(22, "")}), 0);
    EXPECT_STREQ(main->menuPath, "");
    // Going to full screen and back must not rebuild the bar that was just removed, so the handle
    // and the platform's menu bar are checked after the round trip.
    ASSERT_EQ(SetScreenMode(1), 1);
    ASSERT_EQ(SetScreenMode(0), 1);
    Pump();
    EXPECT_EQ(g_menuHandles[0][0], 0);
    EXPECT_EQ(Info(main->hwnd).menuBar, 0);
    ScriptWorld::ClearErrors();
    EXPECT_EQ(Window({Int(0, 0), Str(22, "none")}), -1);
    EXPECT_EQ(ScriptWorld::LastError(), 101250);
}

TEST_F(WindowCommand, DragMapFromTheCommand)
{
    // Opaque black everywhere but for one opaque blue pixel at (10, 10). Alpha is the same on
    // both, so the drag test has to tell them apart by colour.
    LayerRecord* map = Leaf("W0/map", 100, 100, 0xFF000000u);
    SetPixel(map, 10, 10, 0xFF0000FFu);
    // Without a colon the name is looked up in the window's own folder, so it finds W0/map.
    ASSERT_EQ(Window({Int(0, 0), Str(24, "map")}), 0);
    EXPECT_EQ(g_dragMapEnabled, 1);
    EXPECT_EQ(g_dragMapLayer, map);
    EXPECT_EQ(DragMapTest(main->hwnd, 10, 10, main), 1);
    EXPECT_EQ(DragMapTest(main->hwnd, 11, 10, main), 0);
}

}  // namespace
