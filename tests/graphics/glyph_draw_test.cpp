// The glyph blitters against a per-pixel reference written here from the drawing rules: the fit test, the
// gradient, the mapping of cell rows onto bitmap rows, mono and smooth cells replacing or blended over the
// layer; and the nine blits of an outline.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "graphics/glyph_draw.h"
#include "text_test_support.h"

namespace {

// The slot's glyph bitmap for the size, filled by `fill`.
void SetGlyphBitmap(int size, std::mt19937& rng, int inkPercent)
{
    // Slot 0's bitmap is filled directly instead of through a font, so the ink is arbitrary. It
    // takes one bit per pixel: for size 20 the side is 128 and the buffer 2048 bytes.
    FontSlotObjects& s = g_fontSlotGdi[0];
    s.side = g_glyphBitmapSide[size];
    s.bitmapBytes = size_t(s.side) * size_t(s.side) / 8;
    s.bitmap.reset(new uint8_t[s.bitmapBytes]);
    std::uniform_int_distribution<int> percent(0, 99);
    for (size_t i = 0; i < s.bitmapBytes; i++) {
        // A set bit is blank, so a byte starts blank and loses bits to become ink. The draw runs
        // from 0 to 99, so 0 percent gives no ink and 100 percent gives a full bitmap.
        uint8_t v = 0xFF;
        for (int b = 0; b < 8; b++)
            if (percent(rng) < inkPercent) v = uint8_t(v & ~(1 << b));
        s.bitmap[i] = v;
    }
}

// The leftmost column is the highest bit of its byte, and a clear bit is ink: column 10 is bit
// 0x20 of byte 1. A row that starts past the buffer reads as blank instead of being read.
bool InkAt(int side, const uint8_t* bits, size_t bytes, int64_t row, int col)
{
    const uint64_t offset = uint64_t(row) * uint64_t(side / 8);
    if (offset >= bytes) return false;
    return !(bits[offset + size_t(col / 8)] & (0x80 >> (col % 8)));
}

int Channel(uint32_t c, int k) { return int((c >> (8 * k)) & 0xFF); }

// The colour of row j of a cell: top + (bottom - top) x j / (cell - 1), toward zero, per channel.
uint32_t RefRow(uint32_t top, uint32_t bottom, int cell, int j)
{
    // A bottom colour of all ones means no gradient. It has to be replaced before the channels are
    // split, or the cell would fade to white.
    if (bottom == 0xFFFFFFFFu) bottom = top;
    // With one row the divisor cell - 1 would be 0.
    if (cell == 1) return top & 0xFFFFFF;
    uint32_t out = 0;
    for (int k = 0; k < 3; k++) {
        // The product comes before the division to keep the precision. From 0x10 to 0xF0 over 20
        // rows, row 10 gets 16 + 224 * 10 / 19 = 133. The difference is signed, so a falling
        // gradient works too.
        const int t = Channel(top, k), b = Channel(bottom, k);
        out |= uint32_t((t + (b - t) * j / (cell - 1)) & 0xFF) << (8 * k);
    }
    return out;
}

// One blit done by the rules onto a copy of the layer's pixels.
void RefBlit(std::vector<uint8_t>& px, int width, int height, bool smooth, uint32_t top, uint32_t bottom, int size,
             int cell, int64_t x, int64_t y, int glyphOnly)
{
    const FontSlotObjects& s = g_fontSlotGdi[0];
    // The cell is drawn whole or not at all. The test for size 0 also protects the division below.
    if (size == 0 || y < 0 || x < 0 || y + cell - 1 >= height || x + size - 1 >= width) return;
    // The ratio of cell to size in whole percent. A cell of 1 with size 101 gives 0, which is
    // raised to 1 because the row mapping divides by it.
    int64_t g = int64_t(cell) * 100 / size;
    if (g == 0) g = 1;
    for (int j = 0; j < cell; j++) {
        const uint32_t colour = RefRow(top, bottom, cell, j);
        // A smooth bitmap holds the glyph at four times the size, so its rows advance four times
        // as fast. For size 20 and cell 40 the ratio is 200, and row 39 reads row 19 when mono and
        // starts at row 78 when smooth.
        const int64_t src = smooth ? int64_t(j) * 400 / g : int64_t(j) * 100 / g;
        if (uint64_t(src) * uint64_t(s.side / 8) >= s.bitmapBytes) continue;
        for (int i = 0; i < size; i++) {
            uint8_t* p = px.data() + ((y + j) * width + x + i) * 4;
            if (!smooth) {
                const bool ink = InkAt(s.side, s.bitmap.get(), s.bitmapBytes, src, i);
                // When glyphOnly is 0 a blank pixel is overwritten with opaque black; otherwise it
                // keeps what the layer had.
                if (ink || glyphOnly == 0) {
                    p[0] = ink ? uint8_t(colour) : 0;
                    p[1] = ink ? uint8_t(colour >> 8) : 0;
                    p[2] = ink ? uint8_t(colour >> 16) : 0;
                    p[3] = 255;
                }
                continue;
            }
            // Counts the ink in the 4 x 4 block behind one layer pixel, from 0 to 16. Rows of the
            // block past the bitmap add nothing.
            int n = 0;
            for (int r = 0; r < 4; r++)
                for (int c = 4 * i; c < 4 * i + 4; c++) n += InkAt(s.side, s.bitmap.get(), s.bitmapBytes, src + r, c);
            const int alpha = n == 16 ? 255 : n * 16;
            // Replacing writes the text colour even where the alpha is 0, so blank pixels change
            // too.
            if (glyphOnly == 0) {
                p[0] = uint8_t(colour);
                p[1] = uint8_t(colour >> 8);
                p[2] = uint8_t(colour >> 16);
                p[3] = uint8_t(alpha);
                continue;
            }
            // Adding 1 turns the alpha into a weight of 1 to 256. Over a transparent pixel half
            // coverage gives w = 129 and a2 = 128, so the division by 129 yields the pure text
            // colour. A blank block over alpha 0 also takes the text colour, though its alpha
            // stays 0.
            const int w = alpha + 1, a = p[3];
            const int a2 = (a + w - ((a * w) >> 8) - 1) % 256;
            for (int k = 0; k < 3; k++) {
                const int c = p[k], t = Channel(colour, k);
                p[k] = uint8_t(c + (t - c) * w / (a2 + 1));
            }
            p[3] = uint8_t(a2);
        }
    }
}

std::vector<uint8_t> Pixels(const LayerRecord* r)
{
    return std::vector<uint8_t>(r->pixels.get(), r->pixels.get() + size_t(r->width) * size_t(r->height) * 4);
}

void FillRandom(LayerRecord* r, std::mt19937& rng)
{
    // The alphas are held to both ends of the range, where the rounding of the blend matters most.
    const uint8_t alphas[] = {0, 1, 254, 255};
    std::uniform_int_distribution<int> byte(0, 255), pick(0, 3);
    for (size_t i = 0; i < size_t(r->width) * size_t(r->height); i++) {
        uint8_t* p = r->pixels.get() + i * 4;
        p[0] = uint8_t(byte(rng));
        p[1] = uint8_t(byte(rng));
        p[2] = uint8_t(byte(rng));
        p[3] = alphas[pick(rng)];
    }
}

}  // namespace

using GlyphDraw = TextTest;

TEST_F(GlyphDraw, BlittersMatchTheReference)
{
    MakeTextLayer(120, 90);
    // The fixed seed gives the same bitmaps and layers on each run with the same library.
    std::mt19937 rng(19);
    struct Case {
        int size, cell;
        uint32_t top, bottom;
    } cases[] = {
        {20, 20, 0x10E080, 0xF02010}, {20, 1, 0x10E080, 0xF02010}, {20, 10, 0xFFFFFF, 0x000000},
        {20, 40, 0x336699, 0xFFFFFFFFu}, {20, 20, 0xABCDEF, 0xFFFFFFFFu}, {101, 1, 0x808080, 0x102030},
        {7, 13, 0x00FF00, 0xFF0000}, {64, 80, 0x123456, 0x654321},
    };
    for (const Case& c : cases)
        for (int smooth = 0; smooth <= 1; smooth++)
            for (int glyphOnly = 0; glyphOnly <= 1; glyphOnly++)
                for (int round = 0; round < 3; round++) {
                    // The three rounds use 0, 40 and 80 percent ink. The positions reach x = 5 and
                    // y = 4, so even the widest cell (101) and the tallest (80) fit in the 120 x
                    // 90 layer.
                    SetGlyphBitmap(c.size, rng, round * 40);
                    FillRandom(text, rng);
                    std::vector<uint8_t> expected = Pixels(text);
                    const int64_t x = 3 + round, y = 2 * round;
                    RefBlit(expected, text->width, text->height, smooth, c.top, c.bottom, c.size, c.cell, x, y,
                            glyphOnly);
                    // Cleared so that the check below sees the blitter itself set it, also in the
                    // round without ink.
                    text->hasAlpha = 0;
                    (smooth ? BlitGlyphSmooth : BlitGlyphMono)(c.top, c.bottom, c.size, c.cell, x, y, glyphOnly,
                                                               textNode);
                    EXPECT_EQ(text->hasAlpha, 1);
                    ASSERT_EQ(Pixels(text), expected) << "size " << c.size << " cell " << c.cell << " smooth "
                                                      << smooth << " glyphOnly " << glyphOnly << " round " << round;
                }
}

// Sizes and cells whose four source rows of the last cell row lie past the bitmap: they read as no ink.
TEST_F(GlyphDraw, SmoothRowsPastTheBitmapReadAsNoInk)
{
    MakeTextLayer(300, 300);
    std::mt19937 rng(7);
    struct Pair {
        int size, cell;
    };
    // For size 256 and cell 20 the ratio is 7, so row 19 starts at 19 * 400 / 7 = 1085 and needs
    // rows 1085 to 1088, while the bitmap ends at row 1087.
    std::vector<Pair> pairs = {{256, 20}};
    for (int size = 172; size <= 175; size++) pairs.push_back({size, 12});
    for (int size = 241; size <= 247; size++) pairs.push_back({size, 24});
    for (int size = 251; size <= 255; size++) pairs.push_back({size, 30});
    ASSERT_EQ(pairs.size(), 17u);
    for (const Pair& p : pairs) {
        // With ink everywhere, reduced coverage can come from the missing rows alone: three rows
        // of four leave 12 of 16, an alpha of 192.
        SetGlyphBitmap(p.size, rng, 100);
        FillRandom(text, rng);
        std::vector<uint8_t> expected = Pixels(text);
        RefBlit(expected, 300, 300, true, 0xFFFFFF, 0xFFFFFFFFu, p.size, p.cell, 0, 0, 0);
        BlitGlyphSmooth(0xFFFFFF, 0xFFFFFFFFu, p.size, p.cell, 0, 0, 0, textNode);
        ASSERT_EQ(Pixels(text), expected) << p.size << "/" << p.cell;
    }
}

TEST_F(GlyphDraw, ACellThatDoesNotFitWholeDrawsNothing)
{
    MakeTextLayer(50, 40);
    std::mt19937 rng(3);
    SetGlyphBitmap(20, rng, 50);
    const std::vector<uint8_t> before = Pixels(text);
    // At x = 30 the last column is 49, the layer's last; 31 is one too far. The values near 2 to
    // the 32nd would look like 0 or 1 if cut to 32 bits and would then fit, so the position must
    // be tested at its full width.
    struct Case {
        int64_t x, y;
        bool drawn;
    } cases[] = {
        {30, 20, true},  {31, 20, false}, {30, 21, false}, {-1, 0, false}, {0, -1, false},
        {INT64_MAX, 0, false}, {0, INT64_MAX, false}, {INT64_MIN, 0, false}, {0, INT64_MIN, false},
        {INT64_MAX - 10, INT64_MAX - 10, false}, {int64_t(1) << 32, 0, false}, {0, (int64_t(1) << 32) + 1, false},
        {-(int64_t(1) << 32) + 1, 0, false},
    };
    for (const Case& c : cases)
        for (auto blit : {BlitGlyphMono, BlitGlyphSmooth}) {
            std::memset(text->pixels.get(), 0, before.size());
            blit(0xFFFFFF, 0xFFFFFFFFu, 20, 20, c.x, c.y, 0, textNode);
            EXPECT_EQ(Pixels(text) != before, c.drawn) << c.x << "," << c.y;
        }
    // A size of 0 writes no pixel.
    for (auto blit : {BlitGlyphMono, BlitGlyphSmooth}) {
        std::memset(text->pixels.get(), 0, before.size());
        blit(0xFFFFFF, 0xFFFFFFFFu, 0, 20, 0, 0, 0, textNode);
        EXPECT_EQ(Pixels(text), before);
    }
}

TEST_F(GlyphDraw, AnOffsetDrawsNineBlitsInOrderAndAnswersOneAdvance)
{
    MakeTextLayer(60, 50);
    std::mt19937 rng(5);
    for (int smooth = 0; smooth <= 1; smooth++) {
        FillRandom(text, rng);
        std::vector<uint8_t> expected = Pixels(text);
        // This first call draws at x = 60, just past the right edge, so the layer stays as copied
        // into the reference while the glyph is still rasterized and its advance answered.
        const int32_t single = DrawOutlinedGlyph(SjisCharAt("あ"), 0x204080, 0xFFFFFFFFu, 20, 20, 0, smooth, 0, 60, 0,
                                                 1, textNode);
        // The glyph is now in the slot's bitmap; the reference blits it nine times.
        const int64_t o = 2, x = 10, y = 12;
        // The order is right column, centre, left, from top to bottom in each. The blits overlap
        // and smooth blending depends on what lies below, so another order could give other
        // pixels.
        const int64_t at[9][2] = {{x + o, y - o}, {x + o, y}, {x + o, y + o}, {x, y - o}, {x, y},
                                  {x, y + o},     {x - o, y - o}, {x - o, y}, {x - o, y + o}};
        for (const auto& p : at) RefBlit(expected, 60, 50, smooth, 0x204080, 0xFFFFFFFFu, 20, 20, p[0], p[1], 1);
        const int32_t advance =
            DrawOutlinedGlyph(SjisCharAt("あ"), 0x204080, 0xFFFFFFFFu, 20, 20, 0, smooth, o, x, y, 1, textNode);
        // The advance is that of one glyph: neither the nine blits nor the offset widen it.
        EXPECT_EQ(advance, single);
        EXPECT_EQ(advance, 20) << "fixed pitch, 2-byte character";
        EXPECT_EQ(Pixels(text), expected) << "smooth " << smooth;
    }
    // Offsets at the ends of the 64-bit range do not overflow.
    DrawOutlinedGlyph(SjisCharAt("あ"), 0, 0, 20, 20, 0, 1, INT64_MIN, 5, 5, 0, textNode);
    DrawOutlinedGlyph(SjisCharAt("あ"), 0, 0, 20, 20, 0, 1, INT64_MAX, INT64_MAX, INT64_MIN, 0, textNode);
}
