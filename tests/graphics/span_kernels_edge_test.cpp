// The span kernels' known edge values, called through the filled table at each level, with the expected
// bytes worked out by hand: where the levels part ways, where a clamp bites, what a weight of 0 or 256
// does, and that a weighted source-over never carries a colour past the source's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "graphics/span_kernels.h"
#include "tests/graphics/span_kernel_test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Rep(size_t n, uint8_t value)
{
    return Bytes(n, value);
}

// B, G, R, A pixels from 0xAARRGGBB words.
Bytes Pixels(std::initializer_list<uint32_t> words)
{
    Bytes bytes;
    for (uint32_t w : words)
        for (int k = 0; k < 4; ++k) bytes.push_back(uint8_t(w >> (8 * k)));
    return bytes;
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes bytes;
    for (const Bytes& p : parts) bytes.insert(bytes.end(), p.begin(), p.end());
    return bytes;
}

struct EdgeRow {
    const char* what;
    int slot;
    std::vector<int> levels;
    size_t dstOffset;  // from an 8-byte address
    Bytes dst, src, extra;
    int64_t weight = 0, opacity = 0;  // a, opacity, fade or fill value; the opacity of SPAN_FADE_OVER_OPACITY
    Bytes expected;                   // the destination after the call; its size is the span's length
    size_t srcStride = 0;             // SPAN_DOWNSCALE_2X2
};

std::string Hex(const Bytes& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (uint8_t b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
        text += ' ';
    }
    return text;
}

// Runs a row through the table filled for `level`; the destination is laid at its offset in an aligned
// arena, and every byte of the old destination past the span must be left as it was.
Bytes RunThroughTable(const EdgeRow& row, int level)
{
    FillSpanKernels(level);
    auto dst = std::make_unique<Arena>(), src = std::make_unique<Arena>(), extra = std::make_unique<Arena>();
    std::copy(row.dst.begin(), row.dst.end(), dst->bytes + row.dstOffset);
    std::copy(row.src.begin(), row.src.end(), src->bytes);
    std::copy(row.extra.begin(), row.extra.end(), extra->bytes);
    ref::Call c;
    c.len = row.slot == SPAN_DOWNSCALE_2X2 ? row.expected.size() / 4 : row.expected.size();
    c.weight = row.weight;
    c.opacity = row.opacity;
    c.srcStride = row.srcStride;
    CallKernel(row.slot, g_spanKernels[row.slot], dst->bytes + row.dstOffset, src->bytes, extra->bytes, c);
    return Bytes(dst->bytes + row.dstOffset, dst->bytes + row.dstOffset + row.dst.size());
}

const std::vector<int> ALL_LEVELS = {1, 2, 3};
const std::vector<int> LEVEL_1 = {1};
const std::vector<int> LEVELS_2_3 = {2, 3};

}  // namespace

TEST(SpanKernelEdges, KnownValuesAtEachLevel)
{
    g_maskWeights[10] = 0;
    g_maskWeights[20] = 1;
    g_maskWeights[30] = 256;
    const Bytes whitePixel = Pixels({0xFFFFFFFF});
    const std::vector<EdgeRow> rows = {
        // A dword fill over 10 bytes writes two whole groups; the last two bytes are spared.
        {"dword fill of 10 bytes", SPAN_FILL_DWORD, ALL_LEVELS, 0, Rep(12, 0xEE), {}, {}, 0x11223344, 0,
         {0x44, 0x33, 0x22, 0x11, 0x44, 0x33, 0x22, 0x11, 0xEE, 0xEE}},
        {"dword fill from an odd address", SPAN_FILL_DWORD, ALL_LEVELS, 3, Rep(8, 0xEE), {}, {}, 0xA1B2C3D4, 0,
         {0xD4, 0xC3, 0xB2, 0xA1, 0xEE, 0xEE, 0xEE}},
        {"byte fill from an odd address", SPAN_FILL_BYTE, ALL_LEVELS, 5, Rep(20, 0), {}, {}, 0x7F, 0, Rep(19, 0x7F)},
        // The cross-fade at a = 128: level 1 adds halves, level 2 takes the rounded mean.
        {"lerp 255 with 255 at 128", SPAN_LERP, LEVEL_1, 0, Rep(8, 255), Rep(8, 255), {}, 128, 0, Rep(8, 254)},
        {"lerp 255 with 255 at 128", SPAN_LERP, LEVELS_2_3, 0, Rep(8, 255), Rep(8, 255), {}, 128, 0, Rep(8, 255)},
        // Bytes before the 8-byte address and after the last step follow the formula: 255 at level 2 only
        // where a step averages.
        {"lerp at 128 around the steps", SPAN_LERP, LEVELS_2_3, 6, Rep(12, 255), Rep(12, 255), {}, 128, 0,
         Join({Rep(2, 255), Rep(8, 255), Rep(2, 255)})},
        {"lerp at 128 around the steps", SPAN_LERP, LEVEL_1, 6, Rep(12, 255), Rep(12, 255), {}, 128, 0,
         Join({Rep(8, 254), Rep(4, 255)})},
        {"lerp at 0 keeps d", SPAN_LERP, ALL_LEVELS, 0, Rep(11, 9), Rep(11, 200), {}, 0, 0, Rep(11, 9)},
        {"lerp at 256 gives s", SPAN_LERP, ALL_LEVELS, 0, Rep(11, 9), Rep(11, 200), {}, 256, 0, Rep(11, 200)},
        {"two-span lerp of 255 and 255 at 128", SPAN_LERP3, LEVEL_1, 0, Rep(8, 0), Rep(8, 255), Rep(8, 255), 128,
         0, Rep(8, 254)},
        {"two-span lerp of 255 and 255 at 128", SPAN_LERP3, LEVELS_2_3, 0, Rep(8, 0), Rep(8, 255), Rep(8, 255),
         128, 0, Rep(8, 255)},
        // Opaque white: 254 in every byte of an 8-byte step, 255 in B, G, R of a single pixel.
        {"opaque white, steps then a trailing pixel", SPAN_ALPHA, LEVELS_2_3, 0, Pixels({0x40302010, 0x40302010, 0x40302010}),
         Join({whitePixel, whitePixel, whitePixel}), {}, 0, 0, Pixels({0xFEFEFEFE, 0xFEFEFEFE, 0x40FFFFFF})},
        {"opaque white, a leading pixel then steps", SPAN_ALPHA, LEVELS_2_3, 4,
         Pixels({0x40302010, 0x40302010, 0x40302010}), Join({whitePixel, whitePixel, whitePixel}), {}, 0, 0,
         Pixels({0x40FFFFFF, 0xFEFEFEFE, 0xFEFEFEFE})},
        {"opaque white at level 1", SPAN_ALPHA, LEVEL_1, 0, Pixels({0x40302010, 0x40302010, 0x40302010}),
         Join({whitePixel, whitePixel, whitePixel}), {}, 0, 0, Pixels({0xFDFDFDFD, 0xFDFDFDFD, 0x40FFFFFF})},
        // Opacity 0: single pixels move by (s - d) >> 8, level-2 steps give (d * 255) >> 8 in all four bytes.
        {"opacity 0, level-2 steps and the trailing pixel", SPAN_ALPHA_OPACITY, LEVELS_2_3, 0,
         Pixels({0x64646464, 0x64646464, 0x64646464, 0x64646464, 0x64646464}),
         Pixels({0xFF323232, 0xFF323232, 0xFF323232, 0xFF323232, 0xFFC8C8C8}), {}, 0, 0,
         Pixels({0x63636363, 0x63636363, 0x63636363, 0x63636363, 0x64646464})},
        {"opacity 0, a leading pixel below the source", SPAN_ALPHA_OPACITY, LEVELS_2_3, 4, Pixels({0x64646464}),
         Pixels({0xFF323232}), {}, 0, 0, Pixels({0x64636363})},
        {"opacity 0 at level 1", SPAN_ALPHA_OPACITY, LEVEL_1, 0, Pixels({0x64646464, 0x64646464, 0x64646464}),
         Pixels({0xFF323232, 0xFF323232, 0xFF323232}), {}, 0, 0, Pixels({0x64646464, 0x64646464, 0x64646464})},
        // Mask weights 0 and 1 leave a pixel alone; 256 copies the source's colours.
        {"mask weights 0, 1 and 256", SPAN_MASK, LEVEL_1, 0, Pixels({0x11223344, 0x11223344, 0x11223344}),
         Pixels({0xAABBCCDD, 0xAABBCCDD, 0xAABBCCDD}), Pixels({0xFFFFFF0A, 0xFFFFFF14, 0x0000001E}), 0, 0,
         Pixels({0x11223344, 0x11223344, 0x11BBCCDD})},
        {"multiply 255 by 255", SPAN_MULTIPLY, ALL_LEVELS, 0, Rep(7, 255), Rep(7, 255), {}, 0, 0, Rep(7, 255)},
        {"screen 255 with 255", SPAN_SCREEN, ALL_LEVELS, 0, Rep(11, 255), Rep(11, 255), {}, 0, 0, Rep(11, 255)},
        // The box over 0, 0, 0, 1: floored at level 1, rounded twice at level 2.
        {"box of 0, 0, 0, 1", SPAN_DOWNSCALE_2X2, LEVEL_1, 0, Rep(4, 0xEE), Join({Rep(12, 0), Rep(4, 1)}), {}, 0,
         0, Rep(4, 0), 2},
        {"box of 0, 0, 0, 1", SPAN_DOWNSCALE_2X2, LEVELS_2_3, 0, Rep(4, 0xEE), Join({Rep(12, 0), Rep(4, 1)}), {},
         0, 0, Rep(4, 1), 2},
        // Source over destination.
        {"transparent source", SPAN_OVER, ALL_LEVELS, 0, Pixels({0x80123456}), Pixels({0x00FFFFFF}), {}, 0, 0,
         Pixels({0x80123456})},
        {"both transparent", SPAN_OVER, ALL_LEVELS, 0, Pixels({0x00808080}), Pixels({0x00102030}), {}, 0, 0,
         Pixels({0x00808080})},
        {"opaque source over anything", SPAN_OVER, ALL_LEVELS, 0, Pixels({0x80123456}), Pixels({0xFF010203}), {}, 0,
         0, Pixels({0xFF010203})},
        {"fade 0 leaves the source pixel", SPAN_FADE_OVER, ALL_LEVELS, 0, Pixels({0xC0123456}),
         Pixels({0x7F405060}), {}, 0, 0, Pixels({0x7F405060})},
        // Opaque black at half opacity over the neutral pixel: the colour stops at the source's 0 instead
        // of wrapping round to white.
        {"opaque black at 128 over neutral", SPAN_OVER_OPACITY, ALL_LEVELS, 0, Pixels({0x00808080}),
         Pixels({0xFF000000}), {}, 128, 0, Pixels({0x7F000000})},
        {"opaque black at 128 over neutral, fade 256", SPAN_FADE_OVER_OPACITY, ALL_LEVELS, 0, Pixels({0x00808080}),
         Pixels({0xFF000000}), {}, 256, 128, Pixels({0x7F000000})},
        {"opaque white at 128 over transparent black", SPAN_OVER_OPACITY, ALL_LEVELS, 0, Pixels({0x00000000}),
         Pixels({0xFFFFFFFF}), {}, 128, 0, Pixels({0x7FFFFFFF})},
    };
    for (const EdgeRow& row : rows) {
        for (int level : row.levels) {
            Bytes got = RunThroughTable(row, level);
            Bytes want = row.expected;
            want.insert(want.end(), row.dst.begin() + long(want.size()), row.dst.end());
            EXPECT_EQ(Hex(got), Hex(want)) << row.what << " (slot " << row.slot << ", level " << level << ")";
        }
    }
}

// The weighted source-over keeps each colour between the destination's and the source's for every pair of
// alpha bytes, with the result alpha dA + (((sA - floor(dA * sA / 255)) * opacity) >> 8).
TEST(SpanKernelEdges, WeightedOverStaysBetweenDestinationAndSource)
{
    FillSpanKernels(1);
    int reported = 0;
    for (int slot : {SPAN_OVER_OPACITY, SPAN_FADE_OVER_OPACITY}) {
        for (int opacity : {1, 64, 127, 128, 129, 200, 255}) {
            for (int dA = 0; dA < 256; ++dA) {
                for (int sA = 0; sA < 256; ++sA) {
                    uint8_t dst[8] = {0, 255, 128, uint8_t(dA), 255, 0, 1, uint8_t(dA)};
                    const uint8_t src[8] = {255, 0, 0, uint8_t(sA), 0, 255, 254, uint8_t(sA)};
                    ref::Call c;
                    c.len = 8;
                    c.weight = slot == SPAN_FADE_OVER_OPACITY ? 256 : opacity;
                    c.opacity = opacity;
                    CallKernel(slot, g_spanKernels[slot], dst, src, nullptr, c);
                    int alpha = dA + (((sA - dA * sA / 255) * opacity) >> 8);
                    const uint8_t before[8] = {0, 255, 128, 0, 255, 0, 1, 0};
                    bool ok = dst[3] == alpha && dst[7] == alpha;
                    for (int k : {0, 1, 2, 4, 5, 6}) {
                        int low = std::min(before[k], src[k]), high = std::max(before[k], src[k]);
                        ok = ok && dst[k] >= low && dst[k] <= high;
                    }
                    if (!ok && reported++ < 5)
                        ADD_FAILURE() << "slot " << slot << " opacity " << opacity << " dA " << dA << " sA " << sA
                                      << ": " << Hex(Bytes(dst, dst + 8));
                }
            }
        }
    }
}
