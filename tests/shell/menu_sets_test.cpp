// Menus built from the menu tree: the items a node's children become, the limit of a set, the errors of
// a menu path, rebuilds, the popups of sets 1 and 2, and the bar and strip answering the pointer.
#include "tests/shell/screen_mode_test_support.h"

#include "platform/present.h"
#include "platform/text.h"
#include "shell/menu_bar.h"
#include "shell/popup_menu.h"
#include "shell/window_mode.h"

namespace {

// Builds menu trees by hand, has the engine turn them into platform menus, and compares what the
// headless platform then holds, shows or answers. Trees are made first, then attached as the
// window's bar or built as a popup set. The handles are kept per set, with the bar in set 0 and
// the popups in sets 1 and 2, and the outermost menu comes first in each. Presses and popup
// answers go through the event pump, and the chosen command is read from a global that tests
// preset to -1.
std::string Utf8(const char* sjis) { return TextCp932ToUtf8(sjis); }

struct MenuSets : ScreenModeTest {
    void SetUp() override
    {
        ScreenModeTest::SetUp();
        CreateMain();
    }
    // Links a node straight into the tree, without the menu commands and their demand for a text,
    // which is how the table gets items with an empty one. The key decides the place among the
    // siblings.
    ObjectNode* Child(ObjectNode* parent, const char* name, const char* text, bool folder, int64_t key)
    {
        ObjectNode* node = AllocTreeNode(name, std::strlen(name), folder ? 1 : 0);
        InsertChildSorted(parent, node, key);
        AttachNamedRecord(node, text);
        return node;
    }
    // "M0/bar": a folder "ファイル(&F)" holding the table's items.
    void BuildTable()
    {
        ObjectNode* bar = AddMenu("M0/bar/", "bar");
        ObjectNode* file = Child(bar, "file", "ファイル(&F)", true, 1);
        Item(Child(file, "open", "開く(&O)\tCtrl+O", false, 1))->commandId = 0x100000005;
        Child(file, "line", "", false, 2);
        Item(Child(file, "grey", "灰色", false, 3))->enabled = 0;
        Item(Child(file, "check", "印", false, 4))->checked = 1;
        Item(Child(file, "hidden", "隠す", false, 5))->visible = 0;
        Child(file, "empty", "空", true, 6);
        ObjectNode* sepFolder = Child(file, "sepfolder", "", true, 7);
        Child(sepFolder, "inner", "中", false, 1);
        // This folder becomes the third menu of the build, after the bar and the file menu. The
        // childless folder and the one with an empty text above get no menu of their own.
        ObjectNode* more = Child(file, "more", "その他", true, 8);
        Item(Child(more, "deep", "奥", false, 1))->commandId = 70000;
    }
    // A chain of `depth` folders under "M0/deep", the last holding one leaf.
    void BuildChain(int depth)
    {
        // The folder "M0/deep" is a menu too, so a chain of depth folders makes depth + 1 menus.
        ObjectNode* node = AddMenu("M0/deep/", "deep");
        for (int i = 0; i < depth; i++) node = Child(node, "f", "f", true, 1);
        Child(node, "leaf", "leaf", false, 1);
    }
    void RunPopupFrame(int set)
    {
        UseStillFrames(TrackPopupMenuSet);
        // The -1 tells a frame that reported nothing from one that reported 0, the answer of a
        // dismissed popup.
        g_lastMenuCommand = -1;
        g_pendingPopupMenu = uint8_t(set);
        g_pendingPopupPos[0] = 300;
        g_pendingPopupPos[1] = 200;
        RunFrame();
        Pump();
    }
    void Press(int x, int y, EventType type = EVENT_BUTTON_DOWN, int key = 0)
    {
        PlatformEvent ev;
        ev.type = type;
        ev.window = main->hwnd;
        ev.button = 1;
        ev.key = key;
        ev.x = x;
        ev.y = y;
        HeadlessPushEvent(ev);
        // Pumped at once, so the effect of a press can be checked without running a frame.
        Pump();
    }
};

TEST_F(MenuSets, ItemTable)
{
    BuildTable();
    ASSERT_EQ(SetWindowMenuFromNode("M0/bar", main->hwnd), 0);
    ExpectNoReport();
    // Kept in a local because taking the bar away zeroes the handle table, and the old menu is
    // looked up once more at the end.
    int top = g_menuHandles[0][0];
    EXPECT_EQ(Info().menuBar, top);
    EXPECT_EQ(Info().barHeight, 20);
    std::vector<HeadlessMenuItem> bar = HeadlessMenu(top);
    ASSERT_EQ(bar.size(), 1u);
    EXPECT_EQ(bar[0].text, Utf8("ファイル(&F)"));
    EXPECT_EQ(bar[0].submenuId, g_menuHandles[0][1]);
    const std::vector<HeadlessMenuItem>& file = bar[0].submenu;
    struct Row {
        std::string text;
        uint32_t id;
        bool separator, greyed, checked, submenu;
    } rows[] = {
        {Utf8("開く(&O)\tCtrl+O"), 5, false, false, false, false},  // the id's low 32 bits
        {"", 0, true, true, false, false},                          // text "": a greyed separator
        {Utf8("灰色"), 0, false, true, false, false},
        {Utf8("印"), 0, false, false, true, false},
        {Utf8("空"), 0, false, false, false, false},                // a folder without children: an item
        {"", 0, true, true, false, false},                          // "" with children: still a separator
        {Utf8("その他"), 0, false, false, false, true},
    };
    // Eight children less the hidden one leave seven rows.
    ASSERT_EQ(file.size(), std::size(rows)) << "the invisible item is left out";
    for (size_t i = 0; i < file.size(); i++) {
        EXPECT_EQ(file[i].text, rows[i].text) << i;
        EXPECT_EQ(file[i].id, rows[i].id) << i;
        EXPECT_EQ(file[i].separator, rows[i].separator) << i;
        EXPECT_EQ(file[i].greyed, rows[i].greyed) << i;
        EXPECT_EQ(file[i].checked, rows[i].checked) << i;
        EXPECT_EQ(file[i].submenuId != 0, rows[i].submenu) << i;
    }
    EXPECT_EQ(g_menuBuildCount, 3);
    // Handles are numbered in building order: the bar, the file menu, then the submenu of the last
    // row.
    EXPECT_EQ(g_menuHandles[0][2], file[6].submenuId);
    // "" takes the bar away.
    ASSERT_EQ(SetWindowMenuFromNode("", main->hwnd), 0);
    EXPECT_EQ(g_menuHandles[0][0], 0);
    EXPECT_EQ(Info().menuBar, 0);
    EXPECT_EQ(Info().barHeight, 0);
    EXPECT_TRUE(HeadlessMenu(top).empty()) << "destroyed";
}

TEST_F(MenuSets, A127MenuTreeIsAttachedAnd128IsNot)
{
    // 126 nested folders and "M0/deep" make 127 menus, the largest set that is attached.
    BuildChain(126);
    ASSERT_EQ(SetWindowMenuFromNode("M0/deep", main->hwnd), 0);
    EXPECT_NE(g_menuHandles[0][0], 0);
    EXPECT_EQ(g_menuBuildCount, 127);
    EXPECT_EQ(Info().menuBar, g_menuHandles[0][0]);
    ObjectNode* deep = FindNodeByPath(g_treeRoots[TREE_MENUS], "M0/deep", 1);
    // Goes down to the innermost folder, whose first child is the leaf, to hang one more folder
    // beside that leaf.
    ObjectNode* last = deep;
    while (last->firstChild && last->firstChild->isFolder) last = last->firstChild;
    ObjectNode* extra = Child(last, "f2", "f2", true, 2);
    // The new folder needs a child: an empty one would become a plain item and the count would
    // stay at 127.
    Child(extra, "leaf", "leaf", false, 1);
    // One more nested menu: nothing is attached, nothing reported, nothing left of the set.
    ASSERT_EQ(SetWindowMenuFromNode("M0/deep", main->hwnd), 0);
    ExpectNoReport();
    EXPECT_EQ(g_menuHandles[0][0], 0);
    // Every handle is checked, since the build before had filled 127 of them.
    for (int menu : g_menuHandles[0]) EXPECT_EQ(menu, 0);
    EXPECT_EQ(Info().menuBar, 0);
}

TEST_F(MenuSets, PathErrors)
{
    BuildTable();
    // A folder missing within the path and a missing last name are different errors, 100230 here
    // and 101250 below. The first report names the missing part, the second the whole path.
    EXPECT_EQ(SetWindowMenuFromNode("M0/missing/x", main->hwnd), -1);
    EXPECT_EQ(LastReportedCode(CODE_MARKER), 100230);
    EXPECT_NE(LastReportText().find("missing"), std::string::npos);
    EXPECT_EQ(g_quitRequested, 1);
    ClearReports();
    // Cleared together with the reports, so that the second error starts from the same state as
    // the first.
    g_errorShown = 0;
    EXPECT_EQ(SetWindowMenuFromNode("M0/nothing", main->hwnd), -1);
    EXPECT_EQ(LastReportedCode(CODE_MARKER), 101250);
    EXPECT_NE(LastReportText().find("M0/nothing"), std::string::npos);
    EXPECT_EQ(g_quitRequested, 1);
}

TEST_F(MenuSets, RebuildsOutliveTheirNodes)
{
    BuildTable();
    ASSERT_EQ(SetWindowMenuFromNode("M0/bar", main->hwnd), 0);
    // The submenu's handle is kept, since the rebuild clears its place in the table.
    int oldSub = g_menuHandles[0][2];
    // The tree's nodes go; the shown menu keeps its texts.
    ObjectNode* bar = FindNodeByPath(g_treeRoots[TREE_MENUS], "M0/bar", 1);
    ObjectNode* file = bar->firstChild;
    // Children go before their parent, and each node is unlinked before its record and then the
    // node itself are freed. The first child is read anew each time, because unlinking moves the
    // next one up. Two levels are enough for this tree.
    while (ObjectNode* child = file->firstChild) {
        while (ObjectNode* inner = child->firstChild) {
            UnlinkTreeNode(inner);
            delete static_cast<MenuItemRecord*>(inner->payload);
            FreeTreeNode(inner);
        }
        UnlinkTreeNode(child);
        delete static_cast<MenuItemRecord*>(child->payload);
        FreeTreeNode(child);
    }
    std::vector<HeadlessMenuItem> shown = HeadlessMenu(g_menuHandles[0][0]);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].submenu.size(), 7u);
    EXPECT_EQ(shown[0].submenu[0].text, Utf8("開く(&O)\tCtrl+O"));
    // A rebuild with fewer menus clears what the larger build left.
    ASSERT_EQ(SetWindowMenuFromNode("M0/bar", main->hwnd), 0);
    // The file folder has lost its children and is now a plain item of the bar, so only the bar
    // itself is built.
    EXPECT_EQ(g_menuBuildCount, 1);
    EXPECT_EQ(g_menuHandles[0][1], 0);
    EXPECT_EQ(g_menuHandles[0][2], 0);
    EXPECT_TRUE(HeadlessMenu(oldSub).empty());
    EXPECT_EQ(HeadlessMenu(g_menuHandles[0][0]).size(), 1u) << "the folder without children is an item now";
}

TEST_F(MenuSets, PopupsOfSetsOneAndTwo)
{
    BuildTable();
    ObjectNode* file = FindNodeByPath(g_treeRoots[TREE_MENUS], "M0/bar/file", 1);
    ASSERT_EQ(BuildPopupMenuSet(1, file), 0);
    // The MENUSET wrapper, the file menu and its one submenu make three.
    EXPECT_EQ(g_menuBuildCount, 3);
    std::vector<HeadlessMenuItem> top = HeadlessMenu(g_menuHandles[1][0]);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].text, "MENUSET");
    EXPECT_EQ(top[0].id, 1u);
    EXPECT_EQ(top[0].submenuId, g_menuHandles[1][1]);
    EXPECT_EQ(top[0].submenu.size(), 7u);

    // The answer must be queued before the frame that tracks the popup, or the popup counts as
    // dismissed. The command keeps 70000 - 65536 = 4464.
    HeadlessQueuePopupAnswer(70000);
    RunPopupFrame(1);
    EXPECT_EQ(g_lastMenuCommand, 4464) << "the low 16 bits of 70000";
    EXPECT_EQ(g_pendingPopupMenu, 0);
    std::vector<HeadlessPopupRecord> popups = HeadlessPopups();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].x, 300);
    EXPECT_EQ(popups[0].y, 200);
    EXPECT_EQ(popups[0].items.size(), 7u);

    RunPopupFrame(1);  // nothing queued: dismissed
    EXPECT_EQ(g_lastMenuCommand, 0);
    RunPopupFrame(2);  // never built: nothing shown
    EXPECT_EQ(g_lastMenuCommand, 0);
    ObjectNode* empty = FindNodeByPath(g_treeRoots[TREE_MENUS], "M0/bar/file/empty", 1);
    ASSERT_EQ(BuildPopupMenuSet(2, empty), 0);
    RunPopupFrame(2);  // an empty submenu: nothing shown
    EXPECT_EQ(g_lastMenuCommand, 0);
    // Only the two frames of set 1 showed a popup; the two of set 2 left no record.
    EXPECT_EQ(HeadlessPopups().size(), 2u);
}

TEST_F(MenuSets, TheBarAnswersThePointer)
{
    BuildTable();
    ASSERT_EQ(SetWindowMenuFromNode("M0/bar", main->hwnd), 0);
    g_lastMenuCommand = -1;
    // The bar lies above the client area, so its rows have negative y; it is 20 high and -10 is
    // its middle.
    Press(10, -10);  // the title "ファイル(&F)": its drop-down opens below the bar
    EXPECT_EQ(g_lastMouseButton, 0) << "the bar's press is no press of the game";
    // Down from the top of the drop-down: 2 for its edge, 20 for the first item, 8 for the
    // separator and 10 to the middle of the greyed row.
    Press(40, 2 + 20 + 8 + 10);  // the greyed item, under the separator
    EXPECT_EQ(g_lastMenuCommand, -1);
    // The greyed item left the drop-down open, so this press chooses without opening it again. The
    // y of 12 is the edge of 2 plus half a row.
    Press(40, 12);  // the first item
    EXPECT_EQ(g_lastMenuCommand, 5);
    // Opened again and left by Escape: the next press is the game's.
    Press(10, -10);
    Press(0, 0, EVENT_KEY_DOWN, 0x1B);
    Press(400, 400);
    EXPECT_EQ(g_lastMouseButton, 1);
}

TEST_F(MenuSets, TheStripShowsWhileThePointerIsInItsRows)
{
    BuildTable();
    strcpy(main->menuPath, "M0/bar");
    ASSERT_EQ(SetWindowMenuFromNode(main->menuPath, main->hwnd), 0);
    UpdateMenuBarAutoShow();  // a frame in window mode: no strip
    SetScreenMode(1);
    Pump();
    ASSERT_EQ(Info().stripMenu, g_menuHandles[0][0]);
    // The picture is presented black first, so that a bright pixel in the top row can only come
    // from the strip.
    WindowClearRect(main->hwnd, 0, 0, 1920, 1080);
    WindowPresent(main->hwnd);
    EXPECT_EQ(HeadlessLastFrame(main->hwnd).pixels[0], 0);
    // The pointer is moved in both places, the window's record and the platform's cursor, so that
    // they agree.
    main->mouseY = 5;
    HeadlessSetCursorPosition(100, 5);
    UpdateMenuBarAutoShow();
    EXPECT_TRUE(Info().stripShown);
    HeadlessFrame frame = HeadlessLastFrame(main->hwnd);
    EXPECT_EQ(frame.pixels[0], 0xF0) << "the strip is drawn over the picture's top rows";
    // Row 30 of a picture 1920 wide with 4 bytes a pixel, which lies below the strip.
    EXPECT_EQ(frame.pixels[size_t(30) * 1920 * 4], 0) << "below it the picture";
    main->mouseY = 300;
    HeadlessSetCursorPosition(100, 300);
    UpdateMenuBarAutoShow();
    EXPECT_FALSE(Info().stripShown);
    // Hiding the strip presents the picture again, so its top row is back without another draw by
    // the test.
    EXPECT_EQ(HeadlessLastFrame(main->hwnd).pixels[0], 0);
}

}  // namespace
