// The cursor command: the three modes, warps from the client origin and the letterbox, the system
// shapes, and cursors made from layers (the picture, its hot spot, the premultiplied bytes, the boxes and
// the release of the old cursor).
#include "tests/shell/system_commands_test_support.h"

#include <cmath>

namespace {

using CursorCommand = SystemCmdTest;

// The rows show when a mode change asks for work: hiding a shown cursor leaves request 2, showing
// a hidden one leaves request 1, and a cursor already in the wanted state leaves 0. Row {0, 0, 1}
// therefore expects no request, though it still disarms the idle timer.
TEST_F(CursorCommand, Modes)
{
    struct Row {
        // The first three columns are the input, the mode and the state before the command; the
        // other five are the state expected after it.
        int64_t mode;
        uint8_t shownBefore, armedBefore;
        uint8_t request, shown, autoHide, armed, cursorMode;
    } rows[] = {
        {0, 1, 1, 2, 0, 0, 0, 0},
        {0, 0, 1, 0, 0, 0, 0, 0},
        {1, 0, 0, 1, 1, 1, 0, 1},
        {1, 0, 1, 0, 0, 1, 1, 1},  // the armed idle timer leaves a hidden cursor hidden
        {2, 0, 1, 1, 1, 0, 0, 2},
        {2, 1, 1, 0, 1, 0, 0, 2},
        {3, 1, 1, 0, 1, 1, 1, 1},  // outside 0 to 2: nothing changes
        {-1, 1, 1, 0, 1, 1, 1, 1},
    };
    // Both passes use the same rows, because only the argument check differs: with it on, a mode
    // outside 0 to 2 fails with 101000, and with it off the command returns 0 and leaves the state
    // alone.
    for (bool checks : {true, false}) {
        Define(checks);
        for (const Row& row : rows) {
            // Mode and auto-hide start at 1 so that the out-of-range rows can tell an untouched
            // value from a written one. The request is zeroed so that none carries over from the
            // row before.
            g_cursorMode = 1;
            g_cursorAutoHide = 1;
            g_cursorShown = row.shownBefore;
            g_cursorRequest = 0;
            main->cursorIdleArmed = row.armedBefore;
            ScriptWorld::ClearErrors();
            int result = Run(CmdMouseCursor, {Int(0, row.mode)});
            if (checks && (row.mode < 0 || row.mode > 2)) {
                EXPECT_EQ(result, -1);
                EXPECT_EQ(ScriptWorld::LastError(), 101000);
                continue;
            }
            ASSERT_EQ(result, 0) << row.mode;
            EXPECT_EQ(g_cursorRequest, row.request) << row.mode;
            EXPECT_EQ(g_cursorShown, row.shown) << row.mode;
            EXPECT_EQ(g_cursorAutoHide, row.autoHide) << row.mode;
            EXPECT_EQ(main->cursorIdleArmed, row.armed) << row.mode;
            EXPECT_EQ(g_cursorMode, row.cursorMode) << row.mode;
        }
    }
    // Argument 0 is left out here, so the idle delay and the three wake-up switches are set
    // without naming a mode. Only the wheel switch gets 1, which would expose a mix-up with the
    // other two.
    ASSERT_EQ(Run(CmdMouseCursor, {Int(1, 700), Int(2, 0), Int(3, 0), Int(4, 1)}), 0);
    EXPECT_EQ(g_cursorIdleDelay, 700u);
    EXPECT_EQ(main->showCursorOnMove, 0);
    EXPECT_EQ(main->showCursorOnClick, 0);
    EXPECT_EQ(main->showCursorOnWheel, 1);
}

// A warp adds the client origin and the letterbox offset to a game coordinate: x 10 lands at ox +
// 240 + 10 and y 20 at oy + 30 + 20. The window record keeps the game coordinate itself, without
// the offsets.
TEST_F(CursorCommand, WarpsFromTheClientOriginAndTheLetterbox)
{
    int ox = 0, oy = 0;
    ASSERT_EQ(WindowGetClientOrigin(main->hwnd, &ox, &oy), 0);
    g_letterboxOffset[0] = 240;
    g_letterboxOffset[1] = 30;
    // This start position is on the desktop, not in the client area, so the y of 6 must survive a
    // command that gives only x.
    HeadlessSetCursorPosition(5, 6);
    ASSERT_EQ(Run(CmdMouseCursor, {Int(5, 10)}), 0);
    EXPECT_EQ(HeadlessCursor().x, ox + 250);
    EXPECT_EQ(HeadlessCursor().y, 6) << "the other coordinate stays";
    EXPECT_EQ(main->mouseX, 10);
    ASSERT_EQ(Run(CmdMouseCursor, {Int(6, 20)}), 0);
    EXPECT_EQ(HeadlessCursor().x, ox + 250);
    EXPECT_EQ(HeadlessCursor().y, oy + 50);
    EXPECT_EQ(main->mouseY, 20);
    ASSERT_EQ(Run(CmdMouseCursor, {Int(5, 1), Int(6, 2)}), 0);
    EXPECT_EQ(HeadlessCursor().x, ox + 241);
    EXPECT_EQ(HeadlessCursor().y, oy + 32);
}

TEST_F(CursorCommand, SystemShapes)
{
    // The loop goes past both ends: 1 to 13 keep their own number, while -1, 0 and 14 all come out
    // as shape 0.
    for (int64_t shape = -1; shape <= 14; shape++) {
        ASSERT_EQ(Run(CmdMouseCursor, {Int(7, shape)}), 0);
        HeadlessWindowCursor c = HeadlessCursorOf(main->hwnd);
        EXPECT_FALSE(c.picture);
        EXPECT_EQ(c.shape, shape >= 1 && shape <= 13 ? shape : 0) << shape;
    }
}

TEST_F(CursorCommand, LayerPictureHotSpotAndPremultiply)
{
    LayerRecord* layer = Leaf("W0/cur", 3, 2, 0);
    const uint32_t pixels[6] = {0xFF102030u, 0x80FF8040u, 0x00FFFFFFu, 0x01FF0000u, 0xFE7F7F7Fu, 0x40000000u};
    for (int i = 0; i < 6; i++) SetPixel(layer, i % 3, i / 3, pixels[i]);
    // The hot spot (5, 9) lies outside the 3 x 2 picture and is pulled back to its last column and
    // row, (2, 1).
    ASSERT_EQ(Run(CmdMouseCursor, {Int(8, 5), Int(9, 9), Str(10, "cur")}), 0);
    HeadlessWindowCursor c = HeadlessCursorOf(main->hwnd);
    ASSERT_TRUE(c.picture);
    EXPECT_EQ(c.width, 3);
    EXPECT_EQ(c.height, 2);
    EXPECT_EQ(c.hotX, 2) << "clamped into the picture";
    EXPECT_EQ(c.hotY, 1);
    ASSERT_EQ(c.pixels.size(), 24u);
    for (int i = 0; i < 6; i++) {
        const double a = double(pixels[i] >> 24);
        for (int ch = 0; ch < 3; ch++) {
            const double colour = double((pixels[i] >> (8 * ch)) & 0xFF);
            // Each colour is scaled by alpha and rounded to nearest. For 0x80FF8040 the alpha is
            // 128, so blue 64 becomes 32, green 128 becomes 64 and red 255 becomes 128. In
            // 0xFE7F7F7F, 127 x 254 / 255 is just above 126.5 and must give 127, which truncation
            // would miss.
            const int expected = int(std::floor(colour * a / 255.0 + 0.5));
            EXPECT_EQ(c.pixels[size_t(i) * 4 + size_t(ch)], expected) << "pixel " << i << " channel " << ch;
        }
        EXPECT_EQ(c.pixels[size_t(i) * 4 + 3], pixels[i] >> 24);
    }
    EXPECT_EQ(g_customCursor, c.cursor);
    EXPECT_TRUE(HeadlessDialogs().empty());
}

TEST_F(CursorCommand, MissingLayersFoldersAndRecords)
{
    // An unknown layer name, and below it a node with no layer record attached, are passed over:
    // result 0, no cursor and no box. Only a missing folder in the path is an error.
    ASSERT_EQ(Run(CmdMouseCursor, {Str(10, "none")}), 0);
    CreateNode(g_treeRoots[TREE_LAYERS], "W0/bare", 0, 0);
    ASSERT_EQ(Run(CmdMouseCursor, {Str(10, "bare")}), 0);
    EXPECT_EQ(HeadlessLiveCursors(), 0);
    EXPECT_TRUE(HeadlessDialogs().empty());
    ScriptWorld::ClearErrors();
    EXPECT_EQ(Run(CmdMouseCursor, {Str(10, "nofolder/x")}), -1);
    EXPECT_EQ(ScriptWorld::LastError(), 100230);
}

TEST_F(CursorCommand, BoxesKeepTheOldCursor)
{
    Leaf("W0/a", 16, 16, 0xFF0000FFu);
    Leaf("W0/b", 8, 8, 0xFF00FF00u);
    Leaf("W0/empty", 0, 0, 0);
    Leaf("W0/large", 300, 2, 0xFF000000u);
    ASSERT_EQ(Run(CmdMouseCursor, {Str(10, "a")}), 0);
    const int first = g_customCursor;
    ASSERT_EQ(Run(CmdMouseCursor, {Str(10, "b")}), 0);
    EXPECT_NE(g_customCursor, first);
    // A count of 1 after two successful commands proves that replacing a cursor does not leak the
    // earlier one.
    EXPECT_EQ(HeadlessLiveCursors(), 1) << "the old cursor is released once the new one shows";
    const int second = g_customCursor;
    struct Row {
        const char* layer;
        bool failCreate;
        const char* box;
    } rows[] = {
        {"a", true, "CURSOR CreateIconIndirect エラー"},
        {"large", false, "CURSOR CreateIconIndirect エラー"},
        {"empty", false, "CURSOR CreateDIBSection エラー"},
    };
    for (const Row& row : rows) {
        HeadlessClearDialogs();
        // Only the first row needs a forced failure; the 300-pixel-wide and the 0 x 0 layers fail
        // by their size, the empty one at an earlier step with its own text.
        if (row.failCreate) HeadlessFailNextCursorCreate();
        ASSERT_EQ(Run(CmdMouseCursor, {Str(10, row.layer)}), 0);
        std::vector<HeadlessDialogRecord> boxes = HeadlessDialogs();
        ASSERT_EQ(boxes.size(), 1u) << row.layer;
        EXPECT_EQ(boxes[0].text, Utf8(row.box));
        EXPECT_FALSE(boxes[0].hasCaption) << "the default caption, no owner";
        EXPECT_EQ(boxes[0].buttons, DIALOG_OK);
        // After a failure the global, the window and the live count must all still agree on the
        // second cursor, so the old one may be released only after its successor exists.
        EXPECT_EQ(g_customCursor, second);
        EXPECT_EQ(HeadlessCursorOf(main->hwnd).cursor, second);
        EXPECT_EQ(HeadlessLiveCursors(), 1);
    }
}

}  // namespace
