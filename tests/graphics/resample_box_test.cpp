// The box reduction against its reference: factors 1, 2 (span kernel levels 1 and 2), 3 and 16 at
// several origins, targets wider than the source (transparent black) and taller than the rows below the
// origin (those rows cleared, nothing read outside: ASan), a large all-white source, and one render
// worker against two.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "graphics/render_worker.h"
#include "graphics/scale_images.h"
#include "graphics/span_kernels.h"
#include "tests/graphics/compositor_test_support.h"
#include "tests/graphics/resample_reference.h"

namespace {

constexpr uint8_t MARKER = 0xCD;

rs::Bytes RandomSource(int32_t w, int32_t h, uint32_t seed)
{
    std::mt19937 random(seed);
    rs::Bytes bytes(size_t(w) * 4 * size_t(h + 1) + 4);
    for (uint8_t& b : bytes) b = uint8_t(random());
    return bytes;
}

struct BoxCase {
    int32_t w, h, x1, y1, dstW, dstH;
};

const BoxCase BOX_CASES[] = {
    {5, 3, 0, 0, 5, 3},      // f = 1: a copy
    {5, 3, 1, 1, 5, 3},      // f = 1 shifted: the blocks past the edges are cleared
    {16, 16, 0, 0, 8, 8},    // f = 2
    {16, 16, 1, 0, 8, 8},    // f = 2, the last block past the right edge
    {16, 16, -2, -2, 8, 8},  // f = 2, negative origin
    {16, 16, 0, 0, 8, 12},   // f = 2, rows past the source's bottom
    {15, 9, 0, 0, 5, 3},     // f = 3
    {15, 9, 3, 2, 5, 3},     // f = 3 shifted
    {64, 64, 0, 0, 4, 4},    // f = 16: 256 pixels a block
    {64, 64, -5, 7, 4, 9},   // f = 16, partly outside on three sides
    {5, 3, 0, 0, 7, 2},      // wider than the source: f = 0
};

TEST(ResampleBox, MatchesTheReferenceAtBothKernelLevels)
{
    for (int level : {1, 2}) {
        FillSpanKernels(level);
        uint32_t seed = 3;
        for (const BoxCase& c : BOX_CASES) {
            const rs::Bytes src = RandomSource(c.w, c.h, seed++);
            rs::Bytes out(size_t(c.dstW) * c.dstH * 4, MARKER);
            DispatchDownscaleJob(out.data(), src.data(), c.x1, c.y1, c.w - 1, c.h - 1, c.w, c.h, c.dstW, c.dstH);
            EXPECT_TRUE(out == rs::Box(src, c.w, c.h, c.x1, c.y1, c.dstW, c.dstH, level == 2))
                << "level " << level << " source " << c.w << "x" << c.h << " at (" << c.x1 << ", " << c.y1
                << ") to " << c.dstW << "x" << c.dstH;
        }
    }
}

// 4200 x 4200 pixels averaged into one: a block sum of 17.6 million x 255 needs 64 bits.
TEST(ResampleBox, AHugeWhiteBlockGives255)
{
    FillSpanKernels(1);
    const int32_t side = 4200;
    rs::Bytes src(size_t(side) * 4 * size_t(side + 1) + 4, 0xFF);
    rs::Bytes out(4, 0);
    DispatchDownscaleJob(out.data(), src.data(), 0, 0, side - 1, side - 1, side, side, 1, 1);
    EXPECT_EQ(out, rs::Bytes(4, 255));
}

class ThreadedBoxOnWorkers : public ::testing::TestWithParam<int32_t> {};

TEST_P(ThreadedBoxOnWorkers, TwoWorkersGiveWhatOneGives)
{
    FillSpanKernels(1);
    const int32_t dstH = GetParam(), w = 48, h = 3 * dstH;
    const rs::Bytes src = RandomSource(w, h, uint32_t(dstH));
    rs::Bytes results[2];
    for (int workers : {1, 2}) {
        TestRenderWorkers running(workers);
        rs::Bytes out(size_t(16) * dstH * 4, MARKER);
        DispatchDownscaleJob(out.data(), src.data(), 0, 0, w - 1, h - 1, w, h, 16, dstH);
        results[workers - 1] = out;
    }
    EXPECT_TRUE(results[0] == results[1]);
    EXPECT_TRUE(results[0] == rs::Box(src, w, h, 0, 0, 16, dstH, false));
}

INSTANTIATE_TEST_SUITE_P(Heights, ThreadedBoxOnWorkers, ::testing::Values(1, 3, 255));

}  // namespace
