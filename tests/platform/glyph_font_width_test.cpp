// A font's half-width advance and italic: the glyphs are scaled across so that a half-width character
// advances the width asked for, and italic slants the outline to the right.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fonts.h"

namespace {

struct Cell {
    std::vector<uint8_t> bits;
    FontBitmap target;
    explicit Cell(int side) : bits(size_t((side + 7) / 8) * size_t(side), 0xFF), target{bits.data(), side, side, (side + 7) / 8} {}
    bool Ink(int x, int y) const { return !(bits[size_t(y) * size_t(target.stride) + size_t(x >> 3)] & (0x80 >> (x & 7))); }
    // The mean column of the ink in rows [from, to).
    double MeanColumn(int from, int to) const
    {
        double sum = 0;
        int n = 0;
        for (int y = from; y < to; y++)
            for (int x = 0; x < target.width; x++)
                if (Ink(x, y)) sum += x, n++;
        return n ? sum / n : -1;
    }
};

TEST(GlyphFontWidth, TheHalfWidthAdvanceIsTheWidth)
{
    std::string family = FontDefaultFamily();
    if (family.empty()) GTEST_SKIP() << "no Japanese family";
    for (int width : {5, 10, 16}) {
        FontDescription d;
        d.family = family;
        d.height = 20;
        d.width = width;
        int font = FontCreate(d);
        ASSERT_NE(font, 0);
        Cell cell(64);
        int advance = FontDrawGlyph(font, "0", cell.target, 0, 0);
        EXPECT_NEAR(advance, width, 1) << width;
        FontDelete(font);
    }
    FontDescription plain;
    plain.family = family;
    plain.height = 20;
    int font = FontCreate(plain);
    Cell cell(64);
    EXPECT_GT(FontDrawGlyph(font, "0", cell.target, 0, 0), 0);  // width 0: the face's own proportions
    FontsClose();
}

TEST(GlyphFontWidth, ItalicSlantsToTheRight)
{
    std::string family = FontDefaultFamily();
    if (family.empty()) GTEST_SKIP() << "no Japanese family";
    double lean[2] = {};
    for (int italic : {0, 1}) {
        FontDescription d;
        d.family = family;
        d.height = 40;
        d.italic = italic != 0;
        int font = FontCreate(d);
        ASSERT_NE(font, 0);
        Cell cell(64);
        FontDrawGlyph(font, "l", cell.target, 10, 0);
        lean[italic] = cell.MeanColumn(0, 16) - cell.MeanColumn(16, 32);
        FontDelete(font);
    }
    EXPECT_GT(lean[1], lean[0] + 1);
    FontsClose();
}

}  // namespace
