// Text runs on the surface through the fonts module: ink only inside the character cells, in the text
// colour; bold is the plain ink united with itself one pixel right.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "installer/surface.h"
#include "platform/fonts.h"
#include "tests/installer/installer_test_support.h"

namespace {

using Ink = std::set<std::pair<int, int>>;

// The surface exists only once the headless desktop has its size, and the font size and colour are
// set after it. The size 10 by 20 makes a half-width cell 10 pixels wide.
struct TextSurface : RecordingPlatform {
    Surface s;
    TextSurface(int w, int h)
    {
        HeadlessSetDesktop(1920, 1080, 32);
        s.CreateSurface(0, w, h);
        s.SetSurfaceFontSize(10, 20);
        s.SetSurfaceTextColor(0x3366CC);
    }
    Ink Draw(int x, int y, const char* text, int length, int bold)
    {
        // Clearing to zero drops the ink of the previous run, so the returned set belongs to this
        // call alone.
        s.FillSurfaceRect(0, 0, s.width, s.height, 0);
        s.DrawTextRun(x, y, text, length, bold);
        Ink ink;
        for (int py = 0; py < s.height; py++)
            for (int px = 0; px < s.width; px++) {
                // Pixels take three bytes and rows have no padding: at width 80, pixel (7, 9)
                // starts at (9 * 80 + 7) * 3 = 2181.
                const uint8_t* p = s.bits.data() + (size_t(py) * size_t(s.width) + size_t(px)) * 3;
                if (p[0] | p[1] | p[2]) {
                    EXPECT_EQ((std::vector<int>{p[0], p[1], p[2]}), (std::vector<int>{0x33, 0x66, 0xCC}));  // blue, green, red
                    ink.insert({px, py});
                }
            }
        return ink;
    }
};

bool HaveJapaneseFont() { return !FontDefaultFamily().empty(); }

TEST(SurfaceText, GlyphsInkInsideTheirCells)
{
    TextSurface f(80, 40);
    if (!HaveJapaneseFont()) GTEST_SKIP() << "no Japanese font";
    struct Case { const char* text; int length; int cellWidth; };
    const Case cases[] = {{"A", 1, 10}, {"あ", 2, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Ink ink = f.Draw(7, 9, c.text, c.length, 0);
        EXPECT_FALSE(ink.empty());
        for (auto [x, y] : ink) {
            EXPECT_GE(x, 7);
            EXPECT_LT(x, 7 + c.cellWidth);
            EXPECT_GE(y, 9);
            EXPECT_LT(y, 9 + 20);
        }
    }
}

TEST(SurfaceText, BoldIsThePlainInkAndItsShift)
{
    TextSurface f(80, 40);
    if (!HaveJapaneseFont()) GTEST_SKIP() << "no Japanese font";
    Ink plain = f.Draw(5, 5, "Aあ", 3, 0);
    Ink bold = f.Draw(5, 5, "Aあ", 3, 1);
    Ink expected = plain;
    // The loop walks `plain`, not `expected`: a set that received x + 1 while being walked would
    // keep growing ahead of the iterator.
    for (auto [x, y] : plain) expected.insert({x + 1, y});
    EXPECT_EQ(bold, expected);
}

TEST(SurfaceText, RunsAcrossTheEdgesAndEmptySizes)
{
    TextSurface f(30, 12);
    // Six cells from x = -6 reach x = 53 on a surface 30 wide. These three runs check only the
    // colour of whatever stays visible.
    f.Draw(-6, -5, "ABCDEF", 6, 1);
    f.Draw(25, 3, "\x82\xA0\x82\xA0", 4, 1);
    f.Draw(0, 0, "\x82", 1, 1);
    // No ink is expected from a zero width or height, so the test needs no font and never skips.
    f.s.SetSurfaceFontSize(0, 20);
    EXPECT_TRUE(f.Draw(0, 0, "A", 1, 0).empty());
    f.s.SetSurfaceFontSize(10, 0);
    EXPECT_TRUE(f.Draw(0, 0, "A", 1, 0).empty());
}

}  // namespace
