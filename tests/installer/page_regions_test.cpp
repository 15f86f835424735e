/*
 * Checks where the pages put their clickable regions and what they draw, against numbers written
 * out by hand. Each case builds its own PageWorld, sets the controller's fields directly (page
 * number, mode, boxes, counters), draws, and then reads back the region table, the recorded box
 * texts and draw calls, or the pixels. Because nothing runs a real installation, the fields must
 * be set before the draw call that uses them. The shared lists at the top describe the menus and
 * options of pages 40 and 50, so several layout cases can build on them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "installer/markup_text.h"
#include "installer/page_actions.h"
#include "tests/support/markup_recorder.h"
#include "tests/installer/page_fixture.h"

namespace {

// A region's rectangle and the regions the arrow keys lead to from it. {15, 23, 43, 129, 19, 50,
// 45, 16, 16} is item 15: left goes to 50, right to 45, up and down both to 16.
struct ExpectedRegion {
    int id, x, y, w, h, left, right, up, down;
};

// One layout case. `prepare` changes the controller after the page is chosen and before its kind
// is asked for, so it can change the kind as well as the positions.
struct RegionCase {
    const char* name;
    int page;
    std::function<void(SetupController&)> prepare;
    int kind;
    std::vector<ExpectedRegion> regions;  // with 91, exactly the regions defined
};

// No neighbour in that direction.
constexpr int N = -1;
// The entry for the Esc key: an empty rectangle without neighbours, present on a page of any kind.
const ExpectedRegion ESC = {91, 0, 0, 0, 0, N, N, N, N};

// Takes `a` by value and returns the extended copy, so the shared lists stay unchanged. The order
// of the rows does not matter, as they are looked up by id.
std::vector<ExpectedRegion> With(std::vector<ExpectedRegion> a, const std::vector<ExpectedRegion>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The menus of the pages: x 23, y top + 27 + 21 i, 129 x 19.
const std::vector<ExpectedRegion> MENU_40 = {{15, 23, 43, 129, 19, 50, 45, 16, 16}, {16, 23, 64, 129, 19, 50, 45, 15, 15}};
// The same menu beside a plain text pane: with no regions in the pane, left and right lead
// nowhere.
const std::vector<ExpectedRegion> MENU_40_TEXT = {{15, 23, 43, 129, 19, N, N, 16, 16}, {16, 23, 64, 129, 19, N, N, 15, 15}};
// A lone item has no up or down neighbour; left goes round to the components at 75 and right to
// the presets at 60.
const std::vector<ExpectedRegion> MENU_50 = {{15, 23, 43, 129, 19, 75, 60, N, N}};
// Each option has two choices side by side, ids 45 + k and 50 + k, 115 pixels apart; the next
// option lies 69 pixels lower (50, then 119). Left and right run through menu, first choice and
// second choice in a ring.
const std::vector<ExpectedRegion> OPTIONS_40 = {{45, 211, 50, 100, 19, 15, 50, 46, 46}, {50, 326, 50, 100, 19, 45, 15, 51, 51},
                                                {46, 211, 119, 100, 19, 15, 51, 45, 45}, {51, 326, 119, 100, 19, 46, 15, 50, 50}};

// The kind follows from the page's content and the mode: 0 for a text pane, 1 for options, 2 for
// an install block, 3 for a run in progress. Page 40 counts as text once its last option is
// PATHSILENT, and its menu then loses the side neighbours.
TEST(PageRegions, LayoutByViewKind)
{
    const std::vector<RegionCase> cases = {
        {"four items, a text pane", 10, [](SetupController&) {}, 0,
         {ESC, {15, 23, 43, 129, 19, N, N, 18, 16}, {16, 23, 64, 129, 19, N, N, 15, 17},
          {17, 23, 85, 129, 19, N, N, 16, 18}, {18, 23, 106, 129, 19, N, N, 17, 15}}},
        {"one option below a divide", 20, [](SetupController&) {}, 1,
         {ESC, {15, 23, 43, 129, 19, 50, 45, 18, 16}, {16, 23, 64, 129, 19, 50, 45, 15, 17},
          {17, 23, 85, 129, 19, 50, 45, 16, 18}, {18, 23, 106, 129, 19, 50, 45, 17, 15},
          {45, 211, 170, 100, 19, 15, 50, N, N}, {50, 326, 170, 100, 19, 45, 15, N, N}}},
        {"two options", 40, [](SetupController&) {}, 1, With(With({ESC}, MENU_40), OPTIONS_40)},
        {"the pane 40 lower", 40, [](SetupController& s) { s.paneBox.top += 40; }, 1,
         With(With({ESC}, MENU_40),
              {{45, 211, 90, 100, 19, 15, 50, 46, 46}, {50, 326, 90, 100, 19, 45, 15, 51, 51},
               {46, 211, 159, 100, 19, 15, 51, 45, 45}, {51, 326, 159, 100, 19, 46, 15, 50, 50}})},
        {"a last PATHSILENT option", 40,
         [](SetupController& s) { s.pages[2].options->options[1].kind = OPTION_PATHSILENT; }, 0,
         With({ESC}, MENU_40_TEXT)},
        {"an option part without options", 40, [](SetupController& s) { s.pages[2].options->lastOption = -1; }, 1,
         With({ESC}, MENU_40)},
        {"seven options", 40,
         [](SetupController& s) {
             // Of the seven options five get regions: the first choices use 45 to 49 and the
             // second 50 to 54, so a sixth row would run into the second column's ids. Row 5
             // stands at 50 + 4 x 69 = 326 and wraps to row 1.
             PaneBlock& b = *s.pages[2].options;
             for (int k = 2; k < 7; k++) b.options[k] = b.options[0];
             // The index of the last option, not a count: 6 means seven options, and -1 in the
             // case above means none.
             b.lastOption = 6;
         },
         1,
         With(With({ESC}, MENU_40),
              {{45, 211, 50, 100, 19, 15, 50, 49, 46}, {46, 211, 119, 100, 19, 15, 51, 45, 47},
               {47, 211, 188, 100, 19, 15, 52, 46, 48}, {48, 211, 257, 100, 19, 15, 53, 47, 49},
               {49, 211, 326, 100, 19, 15, 54, 48, 45}, {50, 326, 50, 100, 19, 45, 15, 54, 51},
               {51, 326, 119, 100, 19, 46, 15, 50, 52}, {52, 326, 188, 100, 19, 47, 15, 51, 53},
               {53, 326, 257, 100, 19, 48, 15, 52, 54}, {54, 326, 326, 100, 19, 49, 15, 53, 50}})},
        {"an install block, one item", 50, [](SetupController&) {}, 2,
         With(With({ESC}, MENU_50),
              {{60, 219, 67, 155, 19, 15, 75, 61, 61}, {61, 219, 105, 155, 19, 15, 75, 60, 60},
               {75, 446, 67, 155, 19, 60, 15, 77, 76}, {76, 446, 105, 155, 19, 60, 15, 75, 77},
               {77, 446, 143, 155, 19, 60, 15, 76, 75}})},
        {"reduce", 50, [](SetupController& s) { s.reduce = 1; }, 2,
         With(With({ESC}, MENU_50),
              {{60, 219, 67, 155, 19, 15, 75, 61, 61}, {61, 219, 86, 155, 19, 15, 75, 60, 60},
               {75, 446, 67, 155, 19, 60, 15, 77, 76}, {76, 446, 86, 155, 19, 60, 15, 75, 77},
               {77, 446, 105, 155, 19, 60, 15, 76, 75}})},
        {"presetOnly", 50, [](SetupController& s) { s.presetOnly = 1; }, 2,
         With(With({ESC}, MENU_50), {{60, 219, 67, 155, 19, 15, 15, 61, 61}, {61, 219, 105, 155, 19, 15, 15, 60, 60}})},
        {"a run in progress", 10, [](SetupController& s) { s.mode = MODE_COPY_NEXT; }, 3, {ESC}},
    };
    for (const RegionCase& c : cases) {
        SCOPED_TRACE(c.name);
        PageWorld world;
        ASSERT_TRUE(world.Open(PAGES_SCRIPT));
        SetupController& s = *world;
        // Written straight into the first history slot, so the page is displayed without any jump
        // to it.
        s.history[0] = c.page;
        c.prepare(s);
        EXPECT_EQ(GetPageViewKind(s), c.kind);
        // The count below is exact, so the table starts empty and gets its Esc entry before
        // DrawPage adds the page's own regions.
        s.regions.ClearRegions();
        RegisterEscapeRegion(s);
        EXPECT_EQ(DrawPage(s), 1);
        // The number of used entries matches the list, and each listed id is checked as used
        // below; together this rules out a region the case does not name.
        int defined = 0;
        for (int id = 0; id < MAX_REGIONS; id++) defined += s.regions.used[id];
        EXPECT_EQ(defined, int(c.regions.size()));
        for (const ExpectedRegion& r : c.regions) {
            SCOPED_TRACE(r.id);
            ASSERT_TRUE(s.regions.used[r.id]);
            int x, y, w, h;
            s.regions.GetRegionRect(r.id, &x, &y, &w, &h);
            EXPECT_EQ(std::vector<int>({x, y, w, h}), std::vector<int>({r.x, r.y, r.w, r.h}));
            EXPECT_EQ(std::vector<int>({s.regions.left[r.id], s.regions.right[r.id], s.regions.up[r.id], s.regions.down[r.id]}),
                      std::vector<int>({r.left, r.right, r.up, r.down}));
            // Esc is the one region here with a key of its own; the others hold -1.
            EXPECT_EQ(s.regions.keys[r.id], r.id == 91 ? 27 : -1);
            EXPECT_EQ(s.regions.groups[r.id], 1);
        }
    }
}

// A page titled `title` whose menu holds `labels`, in the default boxes or in boxes of its own.
std::u8string MenuPageScript(const std::u8string& title, const std::vector<std::u8string>& labels, bool ownBoxes)
{
    // Builds a complete small script, since PAGES_SCRIPT has fixed titles and labels. The items
    // are all #EXIT because their labels are measured and none is activated.
    std::u8string script = u8"#START \"セットアップ\" \"bg\"\n";
    // The four numbers are left, top, right and bottom, so this menu box runs from x 40 to 184,
    // 144 pixels wide.
    if (ownBoxes) script += u8"#SETPOS MENU 40 60 184 420\n#SETPOS PANE 260 28 618 340\n#SETPOS HELP 260 356 618 438\n";
    script += u8"#INIT 10 11\n#APPLICATION \"app\"\n#EXEFILE \"game\"\n#INFOFILE \"game.inf\"\n";
    script += u8"#PAGE 10 \"" + title + u8"\"\n#MENU\n";
    for (const std::u8string& label : labels) script += u8"#EXIT \"" + label + u8"\" \"help\"\n";
    script += u8"#ENDMENU\n#PANE\n#DISP \"text\"\n#ENDPANE\n#ENDPAGE\n#END\n";
    return script;
}

// The runs the menu box drew, laid out again from its recorded text, handed in order to the title and then
// to each item (" " and its label) by their bytes: runs[0] the title's, runs[1 + i] item i's.
std::vector<std::vector<RecordedRun>> MenuRunsByPiece(const PageWorld& world, const SetupController& s)
{
    // The menu is recorded as one text for the whole box, which does not say where each item
    // landed. Laying that text out again gives positioned runs, and matching their bytes against
    // the known pieces shows which run belongs to which item.
    const InstallPage& page = s.pages[0];
    int x, y, w, h;
    // The position serves twice: it places the new box and finds the recorded text, which is
    // looked up by its corner.
    MenuTextBox(s, &x, &y, &w, &h);
    TextBox box;
    box.x = x, box.y = y, box.width = w, box.height = h;
    // The lines break in the same places only if this box has the size and settings the menu was
    // drawn with.
    box.SetTextBoxHanging(1);
    MarkupRecorder recorder;
    LayoutMarkupText(box, world.LastBoxAt(x, y).c_str(), 1, 0, recorder.Sink());
    std::vector<std::string> pieces = {page.title};
    // lastItem is an index, hence the `<=`; the title already stands at 0, so item i becomes piece
    // 1 + i.
    for (int i = 0; i <= page.lastItem; i++) pieces.push_back(std::string(" ") + page.items[i].label);
    std::vector<std::vector<RecordedRun>> out(pieces.size());
    size_t piece = 0;
    std::string bytes;
    for (const RecordedRun& run : recorder.runs) {
        // Whatever was drawn after the last item belongs to no piece and is left out.
        if (piece >= pieces.size()) break;
        out[piece].push_back(run);
        bytes += run.bytes;
        // Runs gather until they spell the whole piece, then the next one begins. This needs the
        // runs in drawing order and no run that spans two pieces; on a mismatch `piece` stops
        // advancing and the check after the loop reports it.
        if (bytes == pieces[piece]) piece++, bytes.clear();
    }
    EXPECT_EQ(piece, pieces.size()) << "every item of the menu was drawn";
    return out;
}

// Compares rows alone, as half-open ranges: for a region at y 43 with height 19, a run starting at
// 62 just touches it and does not count.
bool RowsOverlap(const RecordedRun& run, int y, int h) { return run.y < y + h && run.y + run.charHeight > y; }

// A title or a label that wraps moves the items below it: each item's region covers the rows its runs
// were drawn in and none of another item's, so a click on a drawn label chooses that label.
TEST(PageRegions, MenuRegionsFollowWrappedTitlesAndLabels)
{
    struct Case {
        const char* name;
        std::u8string title;
        std::vector<std::u8string> labels;
        // How many lines the title must take, so a case that no longer wraps fails instead of
        // passing without testing anything.
        int titleLines;
    };
    const std::vector<Case> cases = {
        {"a title of one line", u8"メニュー", {u8"削除", u8"終了"}, 1},
        {"a title of two lines", u8"アンインストール", {u8"削除", u8"終了"}, 2},
        {"a title of three lines", u8"アンインストールを始めますか確認", {u8"削除", u8"終了"}, 3},
        {"a wrapped label", u8"メニュー", {u8"ゲームを削除してから終了", u8"削除", u8"終了"}, 1},
    };
    for (bool ownBoxes : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (ownBoxes ? ", boxes of the script's own" : ", default boxes"));
            PageWorld world;
            ASSERT_TRUE(world.Open(MenuPageScript(c.title, c.labels, ownBoxes)));
            SetupController& s = *world;
            // Makes sure the script's own boxes took effect; otherwise this round would repeat the
            // one with the default boxes.
            if (ownBoxes) {
                ASSERT_EQ(s.menuBox.left, 40);
            }
            ShowPage(s, 10);
            std::vector<std::vector<RecordedRun>> runs = MenuRunsByPiece(world, s);
            ASSERT_EQ(runs.size(), c.labels.size() + 1);
            // Runs of one line share their y, so the number of different values is the number of
            // lines.
            std::set<int> titleRows;
            for (const RecordedRun& run : runs[0]) titleRows.insert(run.y);
            EXPECT_EQ(int(titleRows.size()), c.titleLines) << "the title's lines";
            for (size_t i = 0; i < c.labels.size(); i++) {
                SCOPED_TRACE("item " + std::to_string(i));
                int x, y, w, h;
                s.regions.GetRegionRect(REGION_MENU + int(i), &x, &y, &w, &h);
                for (const RecordedRun& run : runs[1 + i]) {
                    EXPECT_GE(run.y, y);
                    EXPECT_LE(run.y + run.charHeight, y + h);
                    // The space before a label must lie in the item's rows, but it is not part of
                    // the label that is clicked.
                    if (run.bytes == " ") continue;
                    // The middle of the run, the point a user would aim at; with a wrapped label
                    // each of its lines is tried.
                    int cx = run.x + run.advance / 2, cy = run.y + run.charHeight / 2;
                    EXPECT_EQ(s.regions.HitTestRegions(0, -1, cx, cy), REGION_MENU + int(i)) << "a click on the label";
                }
                // Piece 0 is included, so an item may not reach into the rows of a wrapped title
                // above it either.
                for (size_t k = 0; k < runs.size(); k++) {
                    if (k == 1 + i) continue;
                    for (const RecordedRun& run : runs[k]) EXPECT_FALSE(RowsOverlap(run, y, h)) << "a run of piece " << k;
                }
            }
        }
}

TEST(PageRegions, NoDisplayedPageCannotBeDrawn)
{
    PageWorld world;
    ASSERT_TRUE(world.Open(PAGES_SCRIPT));
    SetupController& s = *world;
    s.history[0] = 99;  // no page has it
    EXPECT_EQ(GetPageViewKind(s), -1);
    EXPECT_EQ(DrawPage(s), 0);
    s.history[0] = 10;
    // A page without a title counts as not displayed, even though its number is the one in the
    // history.
    s.pages[0].title[0] = '\0';
    EXPECT_EQ(GetPageViewKind(s), -1);
    // The kinds run from 0 to 3, so the values just outside on both sides are refused.
    EXPECT_EQ(LayoutPaneRegions(s, 4), 0);
    EXPECT_EQ(LayoutPaneRegions(s, -1), 0);
}

// What RedrawForCursor draws for a move from the old hover to the new one.
TEST(PageRegions, RedrawForCursorByRange)
{
    struct Move {
        int page, from, to;
        // The draws expected after the entry for RedrawForCursor itself, in order.
        std::vector<std::string> draws;
    };
    // The part that holds the old region is drawn first, then the part of the new one, each
    // followed by the help line; -1 adds nothing. So 15 to 16 draws the menu twice, and 15 to 45
    // the menu and then the pane. For 91 the help line is enough, while an id outside the known
    // ranges, such as 5, redraws the whole page.
    const std::vector<Move> moves = {
        {10, -1, 15, {"DrawMenu", "DrawHelpLine"}},
        {10, 15, -1, {"DrawMenu", "DrawHelpLine"}},
        {10, 15, 16, {"DrawMenu", "DrawHelpLine", "DrawMenu", "DrawHelpLine"}},
        {20, 15, 45, {"DrawMenu", "DrawHelpLine", "DrawPane", "DrawPaneText", "DrawOptionList", "DrawHelpLine"}},
        {20, 45, 15,
         {"DrawMenu", "DrawHelpLine", "DrawPane", "DrawPaneText", "DrawOptionList", "DrawHelpLine", "DrawMenu",
          "DrawHelpLine"}},
        {50, -1, 60, {"DrawPresetList", "DrawHelpLine"}},
        {50, -1, 76, {"DrawComponentList", "DrawHelpLine"}},
        {10, 91, -1, {"DrawHelpLine"}},
        {10, 5, -1, {"DrawPage", "DrawMenu", "DrawHelpLine", "DrawPane", "DrawPaneText", "DrawHelpLine", "DrawHelpLine"}},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(std::to_string(m.from) + " to " + std::to_string(m.to));
        PageWorld world;
        ASSERT_TRUE(world.Open(PAGES_SCRIPT));
        ShowPage(*world, m.page);
        // Both hovers are set after ShowPage, so the move under test is the one RedrawForCursor
        // finds.
        world->previousHover = m.from;
        world->hoverRegion = m.to;
        // ShowPage draws too, and its entries would otherwise come before those of the move.
        g_recordedDraws.clear();
        RedrawForCursor(*world);
        std::vector<std::string> draws(g_recordedDraws.begin() + 1, g_recordedDraws.end());
        EXPECT_EQ(g_recordedDraws.front(), "RedrawForCursor");
        EXPECT_EQ(draws, m.draws);
    }
}

TEST(PageRegions, BarColours)
{
    struct Row {
        int percent;
        Colour install, file, uninstall;
    };
    // Packs red into the lowest byte: rgb(255, 0, 3) is 0x0300FF.
    auto rgb = [](int r, int g, int b) { return Colour(r | g << 8 | b << 16); };
    // The fading channel loses 3 for each percent: 255 - 3 x 84 = 3, and at 85 it reaches 0, where
    // it stays up to 100. In the file bar this is blue, in the uninstall bar red; the install bar
    // keeps one colour.
    const Row rows[] = {{0, rgb(0, 0, 255), rgb(255, 0, 255), rgb(255, 255, 0)},
                        {84, rgb(0, 0, 255), rgb(255, 0, 3), rgb(3, 255, 0)},
                        {85, rgb(0, 0, 255), rgb(255, 0, 0), rgb(0, 255, 0)},
                        {100, rgb(0, 0, 255), rgb(255, 0, 0), rgb(0, 255, 0)}};
    for (const Row& r : rows) {
        EXPECT_EQ(ComputeBarColor(r.percent, BAR_INSTALL), r.install) << r.percent;
        EXPECT_EQ(ComputeBarColor(r.percent, BAR_FILE), r.file) << r.percent;
        EXPECT_EQ(ComputeBarColor(r.percent, BAR_UNINSTALL), r.uninstall) << r.percent;
    }
}

// The composed picture: the background with the menu, pane and help boxes shaded by the window colour,
// channel by channel (a x b / 31); in mode 16 the menu box stays unshaded.
TEST(PageRegions, ShadingOfTheComposedPicture)
{
    for (int mode : {int(MODE_MENU_MODE), int(MODE_RUN_FAILED)}) {
        SCOPED_TRACE(mode);
        PageWorld world;
        ASSERT_TRUE(world.Open(PAGES_SCRIPT));
        SetupController& s = *world;
        // Picture 3 is the background and picture 0 the composed result, so the pattern has to be
        // in place before ShowPage composes.
        Picture& background = s.pictures[3];
        // Multiplying the index scatters its bits, and the mask keeps 15 of them, so all three
        // channels vary from pixel to pixel and a swapped or shifted channel shows up.
        for (size_t i = 0; i < background.pixels.size(); i++) background.pixels[i] = uint16_t(i * 2654435761u >> 17 & 0x7FFF);
        s.mode = mode;
        s.windowColor = 0x204080;  // red 0x80, green 0x40, blue 0x20: five-bit 16, 8, 4
        ShowPage(s, 10);
        // In the order red, green, blue, the same as `ch` below.
        const int factor[3] = {16, 8, 4};
        // Right and bottom are outside the box, so a shading one pixel too wide or too high counts
        // as wrong.
        auto inside = [](const BoxRect& b, int x, int y) { return x >= b.left && x < b.right && y >= b.top && y < b.bottom; };
        int wrong = 0;
        for (int y = 0; y < 480; y++)
            for (int x = 0; x < 640; x++) {
                uint16_t w = background.pixels[size_t(y) * 640 + size_t(x)];
                bool shaded = inside(s.paneBox, x, y) || inside(s.helpBox, x, y) ||
                              (mode != MODE_RUN_FAILED && inside(s.menuBox, x, y));
                int ch[3] = {w >> 10 & 31, w >> 5 & 31, w & 31};
                uint16_t expected = 0;
                // Puts the word together from red down to blue, five bits each. The division drops
                // the remainder: a green of 10 with factor 8 gives 80 / 31 = 2.
                for (int c = 0; c < 3; c++) expected = uint16_t(expected << 5 | (shaded ? ch[c] * factor[c] / 31 : ch[c]));
                // The counter moves on a mismatch alone; the first three are reported by position
                // and the rest are just counted.
                if (s.pictures[0].pixels[size_t(y) * 640 + size_t(x)] != expected && wrong++ < 3)
                    ADD_FAILURE() << x << "," << y;
            }
        EXPECT_EQ(wrong, 0);
    }
}

// The progress texts of both runs at 0, 45 and 100 %.
TEST(PageRegions, ProgressTexts)
{
    struct Row {
        // lastFile is an index, so the text shows one more: 2 appears as 3 files and 99 as 100.
        // currentFile is printed as it is, the number of files done, while the name is that of the
        // file being worked on.
        int uninstalling, percent, kbDone, totalKb, currentFile, lastFile, filePercent;
        const char* file;
        std::string text;
    };
    // A name loses its folders and is padded on the left to 12 columns; a longer one, as in the
    // second row, is printed whole.
    const std::vector<Row> rows = {
        {0, 0, 0, 1234, 0, 2, 0, "\\src\\data\\a.dat",
         "@cff5500▼インストール済みファイル▼@n@cffffff　        0 /     1234 KByte　　　　  　  0%@n@n@n@n@n@n@n@cff00ff@n"
         "@cffffff　　　     0 /      3 個　        a.dat 　  0%@n@c00ccff▲コピー中ファイル▲@n"},
        {0, 45, 555, 1234, 1, 2, 100, "\\src\\data\\averyverylongname.dat",
         "@cff5500▼インストール済みファイル▼@n@cffffff　      555 /     1234 KByte　　　　  　 45%@n@n@n@n@n@n@n@cff00ff@n"
         "@cffffff　　　     1 /      3 個　 averyverylongname.dat 　100%@n@c00ccff▲コピー中ファイル▲@n"},
        {0, 100, 1234, 1234, 3, 2, 100, "",
         "@cff5500▼インストール済みファイル▼@n@cffffff　     1234 /     1234 KByte　　　　  　100%@n@n@n@n@n@n@n@cff00ff@n"
         "@cffffff　　　     3 /      3 個　              　100%@n@c00ccff▲コピー中ファイル▲@n"},
        {1, 0, 0, 0, 0, 9, 0, "\\home\\g\\save.sd", "@cffcc00@n▼削除中ファイル▼@n@cffffff　    0 /    10 個　　     save.sd"},
        {1, 45, 0, 0, 45, 99, 0, "\\home\\g\\x", "@cffcc00@n▼削除中ファイル▼@n@cffffff　   45 /   100 個　　           x"},
        {1, 100, 0, 0, 100, 99, 0, "", "@cffcc00@n▼削除中ファイル▼@n@cffffff　  100 /   100 個　　            "},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        PageWorld world;
        ASSERT_TRUE(world.Open(PAGES_SCRIPT));
        SetupController& s = *world;
        s.uninstalling = r.uninstalling;
        s.percentDone = uint32_t(r.percent);
        s.kbDone = uint32_t(r.kbDone);
        s.totalKb = uint32_t(r.totalKb);
        s.currentFile = r.currentFile;
        s.lastFile = r.lastFile;
        s.filePercent = uint32_t(r.filePercent);
        // At the end of a run currentFile is one past the last file, 3 with lastFile 2, so there
        // is no entry to fill and the text shows a blank name.
        if (r.currentFile <= r.lastFile) CopyText(s.copyList[r.currentFile], r.file);
        DrawProgressPanel(s);
        ASSERT_TRUE(s.progressPage.paneText);
        EXPECT_EQ(std::string(s.progressPage.paneText->text), r.text);
        // The whole-run bar: 4 pixels a percent from the pane's left + 20, in the frame presented.
        HeadlessFrame frame = HeadlessLastFrame(world.window);
        // The pixel lookup below counts on rows of 640, so another width stops the test first.
        ASSERT_EQ(frame.width, 640);
        // Four bytes a pixel, blue first: channel 0 is blue, 1 green, 2 red.
        auto channel = [&](int x, int y, int c) { return int(frame.pixels[size_t(y * 640 + x) * 4 + size_t(c)]); };
        // `past` lies just beyond the bar's end: at 45 % the bar is 180 pixels long and the point
        // is 181 from its start. At 0 % it is one pixel from the start and must be black already.
        const int y = s.paneBox.top + 110, x = s.paneBox.left + 20, past = x + 4 * r.percent + 1;
        if (r.percent > 0) {
            // The channel tested is the one that stays at 255 for the whole run, so the fading red
            // of the uninstall bar does not matter.
            EXPECT_EQ(channel(x, y, r.uninstalling ? 1 : 0), 255);  // green, else blue
        }
        // The OR is 0 only when all three channels are.
        EXPECT_EQ(channel(past, y, 0) | channel(past, y, 1) | channel(past, y, 2), 0);  // the black panel
    }
}

}  // namespace
