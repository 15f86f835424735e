// The fonts module: the Japanese user-interface face, measuring, drawing coverage, and walking UTF-8.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fonts.h"
#include "font_test_support.h"

// Gives the tests their suite name and inherits the teardown that closes the fonts. Face numbers
// therefore do not carry over, and a test asks for its face anew.
class Fonts : public FontsTest {};

namespace {

// A blank drawing surface with one byte of coverage per pixel, rows stored without gaps.
struct Coverage {
    int width, height;
    std::vector<uint8_t> pixels;
    Coverage(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h), 0) {}
    // The target points into this object's pixels, so it must not outlive it. The last value is
    // the row length, here equal to the width.
    FontCoverage Target() { return {pixels.data(), width, height, width}; }
    int Ink() const
    {
        int n = 0;
        for (uint8_t p : pixels) n += p > 0;
        return n;
    }
};

}  // namespace

TEST_F(Fonts, FindsAJapaneseUserInterfaceFace)
{
    int face = JapaneseFace();
    if (face == 0) GTEST_SKIP() << "fontconfig finds no face with Japanese glyphs";
    EXPECT_FALSE(FontFacePath(face).empty());
    EXPECT_EQ(FontUiFace(), face) << "the face is looked up once and kept";
    FontMetrics m{};
    ASSERT_EQ(FontGetMetrics(face, 12, &m), 0);
    EXPECT_GT(m.ascent, 6);
    EXPECT_GE(m.lineHeight, m.ascent + m.descent);
    // A full-width character is wider than a narrow Latin one in any Japanese face.
    EXPECT_GT(FontAdvance(face, 12, 0x7D42), FontAdvance(face, 12, 'i'));
}

TEST_F(Fonts, DrawnJapaneseTextStaysInsideItsBoxAndDiffersByText)
{
    int face = JapaneseFace();
    if (face == 0) GTEST_SKIP() << "fontconfig finds no face with Japanese glyphs";
    FontMetrics m{};
    ASSERT_EQ(FontGetMetrics(face, 16, &m), 0);
    // Puts the top of the text at row 5. The margin on the left and above lets stray ink land
    // inside the bitmap, where the loop below can find it, instead of being cut off.
    const int x = 5, baseline = 5 + m.ascent;
    Coverage a(120, 40), b(120, 40);
    int advance = FontDraw(face, 16, U8(u8"終了"), a.Target(), x, baseline);
    FontDraw(face, 16, U8(u8"中止"), b.Target(), x, baseline);
    EXPECT_EQ(advance, FontMeasure(face, 16, U8(u8"終了")));
    EXPECT_GT(a.Ink(), 20);
    EXPECT_NE(a.pixels, b.pixels) << "two texts drawn alike: the glyphs are missing";
    for (int y = 0; y < a.height; y++)
        for (int col = 0; col < a.width; col++) {
            if (a.pixels[size_t(y * a.width + col)] == 0) continue;
            // One pixel of slack, since smoothed edges may spill slightly over the nominal box.
            EXPECT_GE(col, x - 1);
            EXPECT_LE(col, x + advance);
            EXPECT_GE(y, baseline - m.ascent - 1);
            EXPECT_LE(y, baseline + m.descent);
        }
}

TEST_F(Fonts, DrawingTwiceKeepsTheCoverageAndCutsAtTheEdges)
{
    int face = JapaneseFace();
    if (face == 0) GTEST_SKIP() << "fontconfig finds no face with Japanese glyphs";
    Coverage once(60, 20), twice(60, 20);
    FontDraw(face, 14, U8(u8"エラー"), once.Target(), 3, 14);
    FontDraw(face, 14, U8(u8"エラー"), twice.Target(), 3, 14);
    FontDraw(face, 14, U8(u8"エラー"), twice.Target(), 3, 14);
    EXPECT_EQ(once.pixels, twice.pixels) << "coverage must not add up where texts overlap";

    // Half outside on every side: only the part inside is drawn.
    Coverage small(8, 8);
    // At x = -6 the text starts left of the bitmap, and baseline 10 lies below its last row, 7, so
    // glyphs are cut on several sides.
    FontDraw(face, 14, U8(u8"エラー"), small.Target(), -6, 10);
    EXPECT_GT(small.Ink(), 0);
}

TEST_F(Fonts, NoFaceDrawsAndMeasuresNothing)
{
    Coverage c(10, 10);
    FontMetrics m{};
    EXPECT_EQ(FontGetMetrics(0, 12, &m), -1);
    EXPECT_EQ(FontMeasure(0, 12, "abc"), 0);
    // No face has been opened in this test, so 99 is as invalid as 0, the value for no face.
    EXPECT_EQ(FontDraw(99, 12, "abc", c.Target(), 0, 8), 0);
    EXPECT_EQ(c.Ink(), 0);
    EXPECT_EQ(FontOpenFile("/nonexistent/font.ttf", 0), 0);
    EXPECT_EQ(FontFacePath(0), "");
}

TEST_F(Fonts, AFileOpensOnceAndReopensAfterClose)
{
    int face = JapaneseFace();
    if (face == 0) GTEST_SKIP() << "fontconfig finds no face with Japanese glyphs";
    std::string path = FontFacePath(face);
    // Not compared with face: a font file can be a collection, and the interface face need not be
    // its index 0. Only two openings with the same index must agree.
    int opened = FontOpenFile(path, 0);
    EXPECT_NE(opened, 0);
    EXPECT_EQ(FontOpenFile(path, 0), opened) << "the same face is not opened twice";
    FontsClose();
    // Closing invalidates the earlier numbers, so the face is looked up afresh; the path was
    // copied beforehand to compare with.
    int again = FontUiFace();
    ASSERT_NE(again, 0);
    EXPECT_EQ(FontFacePath(again), path);
    EXPECT_GT(FontMeasure(again, 12, U8(u8"終了")), 0);
}

TEST_F(Fonts, NextCodepointDecodesAndReplacesBadBytes)
{
    // A bad byte gives one U+FFFD and decoding resumes at the very next byte, so ED A0 80 yields
    // three. In the valid four-byte case, F0 9F 98 80 combines 0x1F000 and 0x600 into 0x1F600.
    struct Case {
        std::string bytes;
        std::vector<uint32_t> codepoints;
    } cases[] = {
        {"A", {'A'}},
        {U8(u8"é終"), {0xE9, 0x7D42}},
        {"\xF0\x9F\x98\x80", {0x1F600}},
        {"\xE7\xB5", {0xFFFD, 0xFFFD}},             // cut short
        {"\x80" "A", {0xFFFD, 'A'}},                // a lone continuation byte
        {"\xC0\xAF", {0xFFFD, 0xFFFD}},             // overlong '/'
        {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}}, // a surrogate
        {"\xE7" "AB", {0xFFFD, 'A', 'B'}},          // a lead byte without its continuation
        {"\x83\x47", {0xFFFD, 'G'}},                // Shift-JIS is not UTF-8
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> got;
        // The loop has no step of its own: the call moves pos forward, and must do so even on a
        // bad byte or the loop would not end.
        for (size_t pos = 0; pos < c.bytes.size();) got.push_back(FontNextCodepoint(c.bytes, pos));
        EXPECT_EQ(got, c.codepoints) << "bytes of length " << c.bytes.size();
    }
}
