// The tray command (picture, tooltip, menu, the three boxes, removal, the icon's clicks) and the window
// query (every selector, their precedence, closed windows, the variable types).
#include "tests/shell/window_commands_test_support.h"

#include "shell/popup_menu.h"

namespace {

using TrayIcon = WindowCmdTest;
using WindowQuery = WindowCmdTest;

// The alpha byte is 0x80, neither clear nor opaque, so a change to alpha alone would also fail the
// byte comparison further down.
constexpr uint32_t PIXEL = 0x80112233u;

TEST_F(TrayIcon, PicturesAndTheirBoxes)
{
    LayerRecord* icon = Leaf("W0/icon", 16, 16, PIXEL);
    // One pixel off the diagonal differs from the fill, so a picture that was shifted, flipped or
    // transposed could not pass the memcmp against the stored layer.
    SetPixel(icon, 3, 4, 0xFF445566u);
    Leaf("W0/big", 32, 32, PIXEL);
    // The colour is grey but the alpha byte is 0; this is the all-transparent case whose alpha
    // must come out as 0xFF.
    Leaf("W0/clear", 16, 16, 0x00808080u);
    struct Row {
        std::vector<ArgDef> args;
        const char* box;  // UTF-8 of the box shown, "" none
        // Separate from the box because the two do not go together: the row without a layer shows
        // the program icon and no box, the 32 x 32 one shows both.
        bool program;
    } rows[] = {
        {{Int(0, 1), Str(2, "icon")}, "", false},
        {{Int(0, 1), Str(2, "big")}, "ICON ERR.\r\nレイヤサイズが 16x16 ではありません。", true},
        {{Int(0, 1)}, "", true},
        {{Int(0, 1), Str(2, "clear")}, "", false},
    };
    // The rows run in order against one icon: the first adds it, the others update it. The counts
    // checked after the loop depend on this.
    for (const Row& row : rows) {
        // Each row must see only the boxes of its own command, since the size check below wants
        // exactly one.
        HeadlessClearDialogs();
        ASSERT_EQ(Tray(row.args), 0);
        HeadlessTrayInfo tray = HeadlessTray();
        EXPECT_TRUE(tray.shown);
        EXPECT_EQ(tray.program, row.program);
        EXPECT_EQ(tray.window, main->hwnd);
        EXPECT_EQ(tray.id, 123);
        std::vector<HeadlessDialogRecord> boxes = HeadlessDialogs();
        if (!*row.box) {
            EXPECT_TRUE(boxes.empty());
            continue;
        }
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, Utf8(row.box));
        EXPECT_FALSE(boxes[0].hasCaption) << "the default caption";
    }
    // The 16 x 16 picture as stored; an all-transparent one shows opaque.
    ASSERT_EQ(Tray({Int(0, 1), Str(2, "icon")}), 0);
    HeadlessTrayInfo tray = HeadlessTray();
    ASSERT_EQ(tray.pixels.size(), 16u * 16u * 4u);
    EXPECT_EQ(0, std::memcmp(tray.pixels.data(), icon->pixels.get(), tray.pixels.size()));
    EXPECT_EQ(tray.adds, 1);
    // The first row added the icon; the three other rows and the repeated "icon" call make 3 + 1 =
    // 4 updates.
    EXPECT_EQ(tray.updates, 4);
    ASSERT_EQ(Tray({Int(0, 1), Str(2, "clear")}), 0);
    // Byte 3 is the alpha of the first pixel, stored as 0 in the layer.
    EXPECT_EQ(HeadlessTray().pixels[3], 0xFF);
    EXPECT_EQ(HeadlessTray().liveIcons, 1) << "the previous icon is destroyed";
}

TEST_F(TrayIcon, FailuresFallBackToTheProgramIcon)
{
    Leaf("W0/icon", 16, 16, PIXEL);
    struct Row {
        void (*fail)();
        const char* box;
    } rows[] = {
        {HeadlessFailNextIconBuffer, "ICON CreateDIBSection エラー"},
        {HeadlessFailNextIconCreate, "ICON CreateIconIndirect エラー"},
    };
    for (const Row& row : rows) {
        HeadlessClearDialogs();
        // The failure is armed just before the command, so that it hits the icon this command
        // builds. The command still answers 0 and falls back.
        row.fail();
        ASSERT_EQ(Tray({Int(0, 1), Str(2, "icon")}), 0);
        EXPECT_TRUE(HeadlessTray().program);
        // No handle of a layer icon may stay behind when building it failed.
        EXPECT_EQ(g_trayIcon, 0);
        ASSERT_EQ(HeadlessDialogs().size(), 1u);
        EXPECT_EQ(HeadlessDialogs()[0].text, Utf8(row.box));
    }
}

TEST_F(TrayIcon, TooltipLayersRemovalAndPaths)
{
    std::string tip;
    for (int i = 0; i < 100; i++) tip += "あ";  // 200 bytes
    ASSERT_EQ(Tray({Int(0, 1), Str(1, tip)}), 0);
    // The global keeps the whole 200 bytes; only the copy in g_trayIconData is cut.
    EXPECT_EQ(std::string(g_trayTooltip), tip);
    // Each character takes two bytes, so 127 bytes would end inside the 64th; 63 whole characters
    // give 63 * 2 = 126.
    EXPECT_EQ(std::strlen(g_trayIconData.szTip), 126u) << "cut at 127 bytes on a character";
    EXPECT_EQ(HeadlessTray().tooltip, Utf8(tip.substr(0, 126).c_str()));
    // An update without a picture shows the program icon and keeps the tooltip.
    ASSERT_EQ(Tray({Int(0, 1)}), 0);
    EXPECT_EQ(std::strlen(g_trayIconData.szTip), 126u);
    // A missing layer: nothing more (answer 0); a missing folder: 100230 and -1.
    const int updates = HeadlessTray().updates;
    EXPECT_EQ(Tray({Int(0, 1), Str(1, "new"), Str(2, "none")}), 0);
    EXPECT_EQ(HeadlessTray().updates, updates);
    // The same command carried the tooltip "new", yet the old text stands: a missing layer drops
    // the whole command, not just its picture.
    EXPECT_EQ(std::string(g_trayTooltip), tip);
    EXPECT_EQ(Tray({Int(0, 1), Str(2, ":X/icon")}), -1);
    EXPECT_EQ(ScriptWorld::LastError(), 100230);
    ScriptWorld::ClearErrors();
    ASSERT_EQ(Tray({Int(0, 0)}), 0);
    EXPECT_FALSE(HeadlessTray().shown);
    EXPECT_EQ(g_trayIconShown, 0);
    EXPECT_EQ(HeadlessTray().removes, 1);
    ASSERT_EQ(Tray({Int(0, 0)}), 0);
    EXPECT_EQ(HeadlessTray().removes, 1) << "removing nothing does nothing";
}

TEST_F(TrayIcon, MenuClicksAndWindow0Going)
{
    ObjectNode* menu = CreateNode(g_treeRoots[TREE_MENUS], "M0/tray", 0, 1);
    AttachNamedRecord(menu, "tray");
    ObjectNode* open = CreateNode(g_treeRoots[TREE_MENUS], "M0/tray/open", 1, 0);
    // 42 is the number followed through the rest of the test: it is queued as the popup's answer
    // and must end up in g_lastMenuCommand.
    AttachNamedRecord(open, "開く")->commandId = 42;
    ASSERT_EQ(Tray({Int(0, 1), Str(3, "tray")}), 0);
    // Set 2 is the tray's menu. Slot 0 holds its top handle, and slot 1 the menu with the items,
    // here the single child of "M0/tray".
    const int top = g_menuHandles[2][0];
    ASSERT_NE(top, 0);
    std::vector<HeadlessMenuItem> items = HeadlessMenu(g_menuHandles[2][1]);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].text, Utf8("開く"));
    ASSERT_EQ(Tray({Str(3, "none")}), 0);
    EXPECT_EQ(g_menuHandles[2][0], top) << "a missing node keeps the menu";
    // Window 0 hidden to the tray; a right click on the icon shows set 2 and its choice arrives.
    ASSERT_EQ(Window({Int(0, 0), Int(14, 1)}), 0);
    Pump();
    PlatformEvent click;
    click.type = EVENT_TRAY;
    click.window = main->hwnd;
    // The same id that the icon reports in the first test.
    click.key = 123;
    click.button = TRAY_MOUSE_RIGHT_DOWN;
    HeadlessPushEvent(click);
    Pump();
    // The click only leaves the set's number pending; the popup itself comes up in the next frame.
    EXPECT_EQ(g_pendingPopupMenu, 2);
    // Every step is a stub that does nothing except trackPopupMenuSet, which is the real function,
    // so the frame below does little more than show the pending popup.
    g_frameSteps = {.updateInputState = [] {},
                    .runScriptThreads = [](ObjectNode*) -> uint8_t { return 0; },
                    .composeWindowLayers = [](WindowRecord*) { return 0; },
                    .paceFrame = []() -> uint8_t { return 0; },
                    .updateMenuBarAutoShow = [] {},
                    .presentWindow = [](WindowRecord*) { return 0; },
                    .resetLayerDirtyRects = [](ObjectNode*) { return 0; },
                    .trackPopupMenuSet = TrackPopupMenuSet};
    // The answer has to be waiting before RunFrame, because the popup is shown within that frame.
    HeadlessQueuePopupAnswer(42);
    // Cleared to -1 so that the 42 checked below can only come from this popup.
    g_lastMenuCommand = -1;
    RunFrame();
    Pump();
    ASSERT_FALSE(HeadlessPopups().empty());
    EXPECT_TRUE(HeadlessPopups().back().ownWindow) << "hidden window 0 cannot hold the popup";
    EXPECT_NE(HeadlessPopups().back().window, main->hwnd);
    EXPECT_EQ(g_lastMenuCommand, 42);
    // Window 0 going takes the icon away.
    main->closeMode = 2;
    PlatformEvent close;
    close.type = EVENT_CLOSE;
    close.window = main->hwnd;
    HeadlessPushEvent(close);
    Pump();
    EXPECT_FALSE(HeadlessTray().shown);
    EXPECT_EQ(g_trayIconShown, 0);
}

TEST_F(WindowQuery, EverySelector)
{
    WindowRecord* w = Make(1, "問い合わせ", 200, 100);
    ASSERT_EQ(Window({Int(0, 1), Int(2, 100), Int(4, 30), Int(5, 40)}), 0);
    Pump();
    DisplayRect outer{};
    // The expected edges are read back from the window itself instead of being repeated from the
    // move above.
    ASSERT_EQ(WindowGetRect(w->hwnd, &outer), 0);
    struct Row {
        std::vector<int> selectors;
        int64_t expected;
    } rows[] = {
        {{2}, 1},  {{3}, 100}, {{4}, 1},   {{5}, 1},   {{7}, outer.x}, {{8}, outer.y}, {{10}, 200},
        {{11}, 100}, {{12}, 200}, {{13}, 100}, {{14}, 0}, {{15}, 0}, {{16}, 0}, {{17}, 0},
        {{3, 2}, 1},  // 2 first
        {{17, 14}, 0},
    };
    for (const Row& row : rows) {
        std::vector<ArgDef> args;
        // The value passed is 0 and the selector still counts: its presence selects the property.
        for (int s : row.selectors) args.push_back(Int(uint8_t(s), 0));
        // Declared afresh for each row, so that a query that stores nothing leaves -7 instead of
        // the last row's result.
        world.DeclareInt(INT_VAR, {}, -7);
        ASSERT_EQ(Query(1, INT_VAR, args), 0);
        EXPECT_EQ(GetVarElementInt(INT_VAR, 0), row.expected) << row.selectors[0];
    }
    // 16 is tested before 14.
    g_scaledWindow = 1;
    // 14 alone gave 0 in the table, so the 1 comes from 16, which answers for the window number
    // held in g_scaledWindow.
    ASSERT_EQ(Query(1, INT_VAR, {Int(14, 0), Int(16, 0)}), 0);
    EXPECT_EQ(GetVarElementInt(INT_VAR, 0), 1);
    // This is a global, so it is put back before the queries that follow.
    g_scaledWindow = 0;
    // Into a real variable; the title into a text and into an integer (nothing, no report).
    ASSERT_EQ(Query(1, REAL_VAR, {Int(10, 0)}), 0);
    EXPECT_EQ(GetVarElementFloat(REAL_VAR, 0), 200.0);
    ASSERT_EQ(Query(1, TEXT_VAR, {Int(6, 0)}), 0);
    EXPECT_STREQ(GetVarElementString(TEXT_VAR, 0), "問い合わせ");
    world.DeclareInt(INT_VAR, {}, -7);
    ASSERT_EQ(Query(1, INT_VAR, {Int(6, 0)}), 0);
    EXPECT_EQ(GetVarElementInt(INT_VAR, 0), -7);
    EXPECT_EQ(ScriptWorld::LastError(), 0);
    // No selector stores nothing; a number into a text variable is 101140.
    ASSERT_EQ(Query(1, INT_VAR, {}), 0);
    EXPECT_EQ(GetVarElementInt(INT_VAR, 0), -7);
    // The command answers 0 even here; the type mismatch shows only in the last error.
    EXPECT_EQ(Query(1, TEXT_VAR, {Int(3, 0)}), 0);
    EXPECT_EQ(ScriptWorld::LastError(), 101140);
    ScriptWorld::ClearErrors();
    // An element outside the variable is skipped.
    world.DeclareInt(1003, {2}, 5);
    // The instruction is built by hand because the target is an element, index 9 of a variable
    // with two, and not a plain variable number.
    world.SetInstruction({Int(0, 1), {1, 1, 0, ArrayElement(1003, {9})}, Int(3, 0)});
    EXPECT_EQ(CmdWindowQuery(), 0);
    EXPECT_EQ(ScriptWorld::LastError(), 0);
    // Minimised.
    WindowMinimize(w->hwnd);
    Pump();
    ASSERT_EQ(Query(1, INT_VAR, {Int(17, 0)}), 0);
    EXPECT_EQ(GetVarElementInt(INT_VAR, 0), 1);
}

TEST_F(WindowQuery, ClosedWindowGivesZeroOrEmpty)
{
    // None of the start values is zero or empty, so the checks below prove that the query wrote to
    // all three variables.
    world.DeclareInt(INT_VAR, {}, 9);
    world.DeclareFloat(REAL_VAR, {}, 9.5);
    world.DeclareText(TEXT_VAR, {}, "old");
    // Window 2 is not made in this test. Selector 3 into a text variable is error 101140 for an
    // open window, but here it gives "" and no error.
    for (int32_t var : {INT_VAR, REAL_VAR, TEXT_VAR}) ASSERT_EQ(Query(2, var, {Int(3, 0)}), 0);
    EXPECT_EQ(GetVarElementInt(INT_VAR, 0), 0);
    EXPECT_EQ(GetVarElementFloat(REAL_VAR, 0), 0.0);
    EXPECT_STREQ(GetVarElementString(TEXT_VAR, 0), "");
    EXPECT_EQ(ScriptWorld::LastError(), 0);
}

}  // namespace
