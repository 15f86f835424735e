// The nearest and bilinear scalers against the per-pixel reference: a patterned 5 x 3 source over a
// table of rectangles (inside, with fractional starts, partly or wholly outside, mirrored) and target
// sizes. Targets start filled with a marker byte, so a pixel that a scaler fails to write shows.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/config.h"
#include "graphics/span_kernels.h"
#include "graphics/scale_images.h"
#include "tests/graphics/scale_reference.h"

namespace {

constexpr int32_t SRC_W = 5, SRC_H = 3;
constexpr uint8_t MARKER = 0xCD;

// Names the first differing byte as target (x, y) and channel.
void ExpectSameImage(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want, int32_t width)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t k = 0; k < got.size(); k++) {
        if (got[k] == want[k]) continue;
        size_t pixel = k / 4;
        ADD_FAILURE() << "pixel (" << pixel % size_t(width) << ", " << pixel / size_t(width) << ") channel " << k % 4
                      << ": got " << int(got[k]) << ", want " << int(want[k]);
        return;
    }
}

const ReferenceBilinear kBilinearCases[] = {
    {0, 0, 400, 200, 500, 300},       // the same size: a copy
    {0, 0, 400, 200, 1100, 700},      // the whole source enlarged, as the presentation asks
    {0, 0, 400, 200, 1920, 1080},     // odd steps in both directions
    {0, 0, 400, 200, 300, 200},       // reduced
    {150, 50, 380, 210, 900, 500},    // fractional start
    {37, 99, 263, 101, 750, 425},     // sizes that are no whole pixels
    {0, 0, 400, 200, 100, 300},       // one target column: the divisor is 100
    {0, 0, 400, 200, 400, 100},       // one target row
    {-250, -120, 400, 200, 800, 600}, // partly left of and above the source
    {-150, -75, 380, 150, 600, 400},  // negative fractional start
    {200, 100, 700, 500, 800, 600},   // partly right of and below the source
    {-300, -300, 700, 500, 900, 700}, // larger than the source on every side
    {600, 0, 900, 200, 400, 300},     // wholly right of the source
    {0, 400, 400, 600, 400, 300},     // wholly below the source
    {400, 200, 0, 0, 700, 500},       // mirrored in both directions
};

class BilinearGolden : public ::testing::TestWithParam<ReferenceBilinear> {};

TEST_P(BilinearGolden, BothFormsMatchTheirReference)
{
    const ReferenceBilinear c = GetParam();
    const std::vector<uint8_t> src = PatternedSource(SRC_W, SRC_H);
    const int32_t dstW = c.w100 / 100, dstH = c.h100 / 100;
    for (bool simd : {false, true}) {
        SCOPED_TRACE(simd ? "SIMD form" : "plain form");
        std::vector<uint8_t> out(size_t(dstW) * size_t(dstH) * 4, MARKER);
        (simd ? ScaleImageBilinearSimd : ScaleImageBilinear)(out.data(), src.data(), c.x1c, c.y1c, c.x2c, c.y2c,
                                                              SRC_W, SRC_H, c.w100, c.h100);
        ExpectSameImage(out, ReferenceScaleBilinear(src, SRC_W, SRC_H, c, simd), dstW);
    }
}

INSTANTIATE_TEST_SUITE_P(Rectangles, BilinearGolden, ::testing::ValuesIn(kBilinearCases));

const ReferenceNearest kNearestCases[] = {
    {0, 0, 4, 2, 5, 3},      // the same size
    {0, 0, 4, 2, 10, 6},     // doubled: each pixel a 2 x 2 block
    {0, 0, 4, 2, 13, 7},     // uneven enlargement
    {0, 0, 4, 2, 2, 2},      // reduced
    {1, 1, 3, 2, 1, 1},      // one target pixel
    {-2, 0, 4, 2, 7, 3},     // starting two columns left of the source
    {0, -1, 4, 2, 5, 8},     // starting one row above the source
    {3, 1, 8, 6, 9, 9},      // reaching past the right and bottom edges
    {6, 0, 9, 2, 4, 3},      // wholly right of the source
    {-3, -3, 7, 5, 11, 9},   // larger than the source on every side
};

class NearestGolden : public ::testing::TestWithParam<ReferenceNearest> {};

TEST_P(NearestGolden, MatchesReference)
{
    const ReferenceNearest c = GetParam();
    const std::vector<uint8_t> src = PatternedSource(SRC_W, SRC_H);
    std::vector<uint8_t> out(size_t(c.dstW) * size_t(c.dstH) * 4, MARKER);
    ScaleImageNearest(out.data(), src.data(), c.x1, c.y1, c.x2, c.y2, SRC_W, SRC_H, c.dstW, c.dstH);
    ExpectSameImage(out, ReferenceScaleNearest(src, SRC_W, SRC_H, c), c.dstW);
}

INSTANTIATE_TEST_SUITE_P(Rectangles, NearestGolden, ::testing::ValuesIn(kNearestCases));

// The SIMD form only when the processor has SSE and the settings allow it; the case is one where the two
// forms differ.
TEST(ScaleBilinear, ChosenFormFollowsProcessorAndSetting)
{
    const std::vector<uint8_t> src = PatternedSource(SRC_W, SRC_H);
    const ReferenceBilinear c{0, 0, 400, 200, 1100, 700};
    const std::vector<uint8_t> plain = ReferenceScaleBilinear(src, SRC_W, SRC_H, c, false);
    const std::vector<uint8_t> simd = ReferenceScaleBilinear(src, SRC_W, SRC_H, c, true);
    ASSERT_NE(plain, simd);
    const struct {
        uint8_t hasSse, useSse;
        bool simd;
    } rows[] = {{1, 1, true}, {1, 0, false}, {0, 1, false}, {0, 0, false}};
    for (const auto& r : rows) {
        g_cpuHasSse = r.hasSse;
        g_useSseKernels = r.useSse;
        std::vector<uint8_t> out(plain.size(), MARKER);
        ScaleImageBilinearChosen(out.data(), src.data(), c.x1c, c.y1c, c.x2c, c.y2c, SRC_W, SRC_H, c.w100, c.h100);
        EXPECT_EQ(out, r.simd ? simd : plain) << int(r.hasSse) << int(r.useSse);
    }
}

// The reference is only as good as its reading of the formulas: a few results stated by hand.
TEST(ScaleNearest, DoublingMakesTwoByTwoBlocksAndClearsColumnsLeftOfTheSource)
{
    const std::vector<uint8_t> src = PatternedSource(SRC_W, SRC_H);
    std::vector<uint8_t> out(8 * 6 * 4, MARKER);
    ScaleImageNearest(out.data(), src.data(), -1, 0, 2, 2, SRC_W, SRC_H, 8, 6);
    for (int32_t y = 0; y < 6; y++)
        for (int32_t x = 0; x < 8; x++) {
            uint32_t got, want = 0;
            std::memcpy(&got, &out[(size_t(y) * 8 + x) * 4], 4);
            if (x >= 2) std::memcpy(&want, &src[(size_t(y / 2) * SRC_W + (x / 2 - 1)) * 4], 4);
            EXPECT_EQ(got, want) << "(" << x << ", " << y << ")";
        }
}

TEST(ScaleBilinear, ContrastCurveEnds)
{
    BuildContrastCurves();
    const struct {
        int w, t;
    } rows[] = {{0, 0}, {26, 0}, {27, 1}, {100, 93}, {127, 126}, {128, 128}, {129, 129}, {229, 254}, {230, 255}, {255, 255}};
    for (const auto& r : rows) {
        EXPECT_EQ(g_contrastCurveH[r.w], r.t) << r.w;
        EXPECT_EQ(g_contrastCurveV[r.w], r.t) << r.w;
    }
}

// A sample a tenth of a pixel past a source pixel has the raw weight 25, which the curve turns into 0:
// the pixel is taken unblended; eight tenths past it (weight 204 -> 223) the blend leans on the next one.
TEST(ScaleBilinear, WeightsNearAPixelTakeItUnblended)
{
    std::vector<uint8_t> src(2 * 4 * 2 + 4, 0);
    for (int c = 0; c < 4; c++) {
        src[c] = 100;
        src[4 + c] = 200;
    }
    for (auto* scale : {ScaleImageBilinear, ScaleImageBilinearSimd}) {
        std::vector<uint8_t> out(4, MARKER);
        scale(out.data(), src.data(), 10, 0, 110, 0, 2, 1, 100, 100);
        EXPECT_EQ(out[0], 100);
        scale(out.data(), src.data(), 80, 0, 180, 0, 2, 1, 100, 100);
        // (100 x 33 + 200 x 223) >> 8 = 187 in both forms (the row weight is 0).
        EXPECT_EQ(out[0], 187);
    }
}

}  // namespace
