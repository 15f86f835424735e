// The markup layout through the recording sink: runs, rectangles and results worked out by hand. The box is
// at (10, 20), 100 x 200, with the defaults: characters 10 x 20, line gap 5, hanging on, colour white.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installer/markup_text.h"
#include "tests/support/markup_recorder.h"

namespace {

constexpr uint32_t WHITE = 0xFFFFFF;

// The arguments are in a different order from RecordedRun's fields: advance comes before the sizes
// here, so that a row in the defaults' 10 x 20 can stop after it. A row that changes only the
// colour must still spell out the sizes, bold and italic.
RecordedRun R(int x, int y, std::string bytes, int advance, int cw = 10, int ch = 20, int bold = 1, int italic = 0,
              uint32_t colour = WHITE)
{
    return RecordedRun{x, y, std::move(bytes), cw, ch, advance, bold, italic, colour};
}

// One row of the table. A row that leaves out the last two fields expects result 1 in a box 200
// high; the rows about the bottom edge set both.
struct Case {
    const char* what;
    std::string text;
    std::vector<RecordedRun> runs;
    int result = 1;
    int height = 200;
};

// Sets only the geometry and leaves the sizes, line gap, hanging and colour at TextBox's own
// defaults, which the expected numbers of every row rest on.
TextBox Box(int height)
{
    TextBox box;
    box.x = 10;
    box.y = 20;
    box.width = 100;
    box.height = height;
    return box;
}

// Ten characters of width 10 fill the box's 100 pixels exactly, so whatever follows has to break
// or hang.
const std::string A10(10, 'A');

std::vector<Case> Cases()
{
    // Positions follow from the defaults. The next line is at 20 + 20 + 5 = 45 and the one after
    // at 70; "abc" is 30 wide, so centred it starts at 10 + (100 - 30) / 2 = 45 and right-aligned
    // at 10 + 100 - 30 = 80. Colours are written red first but recorded with red in the low byte,
    // so "ff0000" becomes 0x0000FF. With height 50 the box ends at 70: the line at 45 still fits,
    // the one at 70 does not, and the result is 0.
    std::vector<Case> cases = {
        {"plain", "ABC", {R(10, 20, "ABC", 30)}},
        {"@@ is one @", "x@@y", {R(10, 20, "x@y", 30)}},
        {"@ of no code is text", "@Q", {R(10, 20, "@Q", 20)}},
        {"@! is nothing", "a@!b", {R(10, 20, "ab", 20)}},
        {"colour from the next run", "ab@cff0000cd", {R(10, 20, "ab", 20), R(30, 20, "cd", 20, 10, 20, 1, 0, 0x0000FF)}},
        {"upper-case colour", "@C00FF00x", {R(10, 20, "x", 10, 10, 20, 1, 0, 0x00FF00)}},
        {"colour of any other byte is 0", "@Cz0zz80x", {R(10, 20, "x", 10, 10, 20, 1, 0, 0x800000)}},
        {"centred", "abc@Md", {R(45, 20, "abc", 30), R(10, 45, "d", 10)}},
        {"right-aligned", "abc@rd", {R(80, 20, "abc", 30), R(10, 45, "d", 10)}},
        {"a full line breaks", A10 + "B", {R(10, 20, A10, 100), R(10, 45, "B", 10)}},
        {"no hanging when wider than charWidth", "@W030AAAAAA.", {R(10, 20, "AAAAAA", 90, 15), R(10, 45, ".", 15, 15)}},
        {"a full line before @n", A10 + "@nB", {R(10, 20, A10, 100), R(10, 70, "B", 10)}},
        {"@n fits on a line with room", "AAAAAAAA@nB", {R(10, 20, "AAAAAAAA", 80), R(10, 45, "B", 10)}},
        {"12 pixels on a 20-pixel line", "a@h012b", {R(10, 20, "a", 10), R(20, 27, "b", 10, 10, 12)}},
        {"a size code at the line start", "@s016a", {R(10, 20, "a", 8, 8, 16)}},
        {"12 pixels at the line start", "@h012a", {R(10, 20, "a", 10, 10, 12)}},
        {"@A adds to the line's advance", "a@A010b", {R(10, 20, "a", 10), R(10, 55, "b", 10)}},
        {"@D moves the pen down after the run", "a@D007b", {R(10, 20, "a", 10), R(20, 27, "b", 10)}},
        {"@L indents the following lines", "a@L020b@nc", {R(10, 20, "ab", 20), R(30, 45, "c", 10)}},
        {"@K scales both sizes", "@K150a", {R(10, 20, "a", 15, 15, 30)}},
        {"@K twice truncates", "@K050@K050a", {R(10, 20, "a", 2, 2, 5)}},
        {"@T tabs the next run", "a@T050b", {R(10, 20, "a", 10), R(60, 20, "b", 10)}},
        {"@T000 is no tab", "a@T000b", {R(10, 20, "a", 10), R(20, 20, "b", 10)}},
        {"@T past the right edge frees placement", "@T150@T010" + std::string(15, 'A'), {R(20, 20, std::string(15, 'A'), 150)}},
        {"@X and @Y place freely", "@X050@Y060" + std::string(15, 'A'), {R(50, 60, std::string(15, 'A'), 150)}},
        {"@X places the run before it", "ab@X070c", {R(70, 20, "ab", 20), R(90, 20, "c", 10)}},
        {"@E and @B", "a@Eb@Bc", {R(10, 20, "a", 10), R(20, 20, "b", 10, 10, 20, 0), R(30, 20, "c", 10)}},
        {"@I from the next run, @E ends it", "a@Ib@Ec", {R(10, 20, "a", 10), R(20, 20, "b", 10, 10, 20, 1, 1), R(30, 20, "c", 10, 10, 20, 0)}},
        {"a double-byte character is kept whole", "AAAAAAAAA\xE0\x40", {R(10, 20, "AAAAAAAAA", 90), R(10, 45, "\xE0\x40", 20)}},
        {"a lead byte before the end is one byte", "a\x82", {R(10, 20, "a\x82", 20)}},
        {"an @ before the end is text", "a@", {R(10, 20, "a@", 20)}},
        {"a cut number ends the text", "a@H01", {R(10, 20, "a", 10)}},
        {"a cut colour ends the text", "a@C12", {R(10, 20, "a", 10)}},
        {"a non-digit counts 0", "@Sx3ya", {R(10, 20, "a", 15, 15, 30)}},
        {"lead bytes 0xFD to 0xFF take their trail", "\xFD\x41\xFF\x42z", {R(10, 20, "\xFD\x41\xFF\x42z", 50)}},
        {"the bottom stops the layout", "A@nB@nC", {R(10, 20, "A", 10), R(10, 45, "B", 10)}, 0, 50},
        {"free placement has no bottom", "@Y020A@nB@nC", {R(10, 20, "A", 10), R(10, 45, "B", 10), R(10, 70, "C", 10)}, 1, 50},
    };
    // Each no-break character hangs past the full line.
    const char* noBreak[] = {".", ",", "\"", ")", "\x81\x42", "\x81\x41", "\x81\x76", "\x81\x6A", "\x81\x78",
                             "\x81\x68", "\x81\x74", "\x81\x84", "\x81\x63"};
    // The hanging character joins the first run's bytes, but the expected advance stays 100: it
    // does not count towards the line's width. "B" then starts the next line at 45.
    for (const char* c : noBreak) cases.push_back({"hanging", A10 + c + "B", {R(10, 20, A10 + c, 100), R(10, 45, "B", 10)}});
    // A character that does not hang goes to the next line.
    cases.push_back({"no hanging for other characters", A10 + "\x81\x40", {R(10, 20, A10, 100), R(10, 45, "\x81\x40", 20)}});
    return cases;
}

TEST(MarkupLayout, RunsOfTheTable)
{
    // Each row gets a new recorder and box, so that no runs or settings carry over from the row
    // before.
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.what);
        MarkupRecorder rec;
        TextBox box = Box(c.height);
        EXPECT_EQ(LayoutMarkupText(box, c.text.c_str(), 1, 1, rec.Sink()), c.result);
        EXPECT_EQ(rec.runs, c.runs);
        // Guards against a row whose expected and recorded runs are both empty, which would
        // compare equal and test nothing.
        ASSERT_FALSE(rec.runs.empty());
    }
}

TEST(MarkupLayout, RestoreAndPresentRectangles)
{
    // Both rectangles are wider than the box's 100 pixels, and hanging adds 10 more, the width of
    // one default character, so that a character past the right edge is covered too.
    for (int hanging : {0, 1}) {
        MarkupRecorder rec;
        TextBox box = Box(200);
        box.SetTextBoxHanging(hanging);
        LayoutMarkupText(box, "x", 1, 1, rec.Sink());
        EXPECT_TRUE(rec.restored);
        // The restored width is 104 without hanging and 114 with it; the presented width below is
        // one less, 103 and 113.
        EXPECT_EQ(rec.restore, (RecordedRect{10, 20, 104 + 10 * hanging, 200}));
        EXPECT_EQ(rec.present, (RecordedRect{10, 20, 103 + 10 * hanging, 200}));
        MarkupRecorder plain;
        // With both switches 0 nothing is restored and the run is not bold, but the rectangle is
        // still presented.
        LayoutMarkupText(box, "x", 0, 0, plain.Sink());
        EXPECT_FALSE(plain.restored);
        EXPECT_TRUE(plain.presented);
        // at() throws when no run was recorded, so the test fails there instead of reading past
        // the end.
        EXPECT_EQ(plain.runs.at(0).bold, 0);
    }
}

// A character width of 0 never breaks a line: runs fill their buffer, are drawn and go on at the pen.
TEST(MarkupLayout, ARunThatFillsItsBufferGoesOn)
{
    // 2000 characters of width 0 never reach the right edge, so only the size of the run buffer
    // can split them.
    std::string text = "@W000" + std::string(2000, 'A');
    MarkupRecorder rec;
    TextBox box = Box(200);
    EXPECT_EQ(LayoutMarkupText(box, text.c_str(), 1, 1, rec.Sink()), 1);
    size_t total = 0;
    for (const RecordedRun& run : rec.runs) {
        // A run must stay strictly below the buffer size, even when the text goes on after it.
        EXPECT_LT(run.bytes.size(), size_t(MARKUP_RUN_SIZE));
        // Characters without width do not move the pen, so each continued run starts at the box's
        // left edge again.
        EXPECT_EQ(run.x, 10);
        total += run.bytes.size();
    }
    // The sum shows that no byte is lost or doubled where one run ends and the next begins.
    EXPECT_EQ(total, 2000u);
}

// Repeated scaling stays within the size limit.
TEST(MarkupLayout, SizesStayWithinTheLimit)
{
    std::string text;
    // Each code multiplies both sizes by 9.99: the width goes 10, 99, 989 and would be 9880 at the
    // third step, past 8192. Twenty steps without a limit would leave the range of int.
    for (int i = 0; i < 20; i++) text += "@K999";
    text += "a";
    MarkupRecorder rec;
    TextBox box = Box(200);
    LayoutMarkupText(box, text.c_str(), 1, 1, rec.Sink());
    // One character far larger than the box is still laid out as a run; the check also has to come
    // before runs[0] is read.
    ASSERT_EQ(rec.runs.size(), 1u);
    EXPECT_EQ(rec.runs[0].charWidth, 8192);
    EXPECT_EQ(rec.runs[0].charHeight, 8192);
}

}  // namespace
