// The tap scalers and the reductions against the per-pixel references of resample_reference.h, over
// random sources of several sizes, a table of rectangles (whole, inside, partly outside each side,
// wholly negative, reversed, wider than the source) and targets of 1 x 1, smaller and larger. Targets
// start filled with a marker byte, so a pixel written where it must not be (or not written) shows.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/config.h"
#include "graphics/scale_images.h"
#include "graphics/span_kernels.h"
#include "tests/graphics/resample_reference.h"

namespace {

constexpr uint8_t MARKER = 0xCD;

struct Size {
    int32_t w, h;
};
const Size SOURCES[] = {{1, 1}, {5, 3}, {16, 16}, {64, 64}};

rs::Bytes RandomSource(Size s, uint32_t seed)
{
    std::mt19937 random(seed);
    rs::Bytes bytes(size_t(s.w) * 4 * size_t(s.h + 1) + 4);
    for (uint8_t& b : bytes) b = uint8_t(random());
    return bytes;
}

std::vector<rs::Rect> Rectangles(Size s)
{
    const int32_t w = s.w, h = s.h;
    return {
        {0, 0, w - 1, h - 1},                 // whole
        {w / 4, h / 4, w * 3 / 4, h * 3 / 4}, // inside
        {-2, 0, w - 1, h - 1},                // past the left edge
        {0, 0, w + 2, h - 1},                 // past the right edge
        {0, -2, w - 1, h - 1},                // past the top
        {0, 0, w - 1, h + 2},                 // past the bottom
        {-w - 3, -h - 3, -1, -1},             // wholly negative
        {w - 1, h - 1, 0, 0},                 // reversed
        {-3, -3, w + 3, h + 3},               // wider than the source on every side
    };
}

std::vector<Size> Targets(Size s) { return {{1, 1}, {std::max(1, s.w / 2), std::max(1, s.h / 2)}, {2 * s.w + 1, 2 * s.h + 3}}; }

using Scaler = void (*)(uint8_t*, const uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                        int32_t);
using Reference = std::function<rs::Bytes(const rs::Bytes&, Size, rs::Rect, Size, rs::Bytes)>;

std::string FirstDifference(const rs::Bytes& got, const rs::Bytes& want, int32_t width)
{
    for (size_t k = 0; k < got.size(); k++)
        if (got[k] != want[k])
            return "pixel (" + std::to_string(k / 4 % size_t(width)) + ", " + std::to_string(k / 4 / size_t(width)) +
                   ") channel " + std::to_string(k % 4) + ": got " + std::to_string(got[k]) + ", want " +
                   std::to_string(want[k]);
    return "";
}

void ExpectAllCases(Scaler scaler, const Reference& reference)
{
    uint32_t seed = 1;
    for (Size s : SOURCES) {
        const rs::Bytes src = RandomSource(s, seed++);
        for (rs::Rect r : Rectangles(s))
            for (Size t : Targets(s)) {
                rs::Bytes got(size_t(t.w) * t.h * 4, MARKER);
                const rs::Bytes want = reference(src, s, r, t, got);
                scaler(got.data(), src.data(), r.x1, r.y1, r.x2, r.y2, s.w, s.h, t.w, t.h);
                EXPECT_EQ(FirstDifference(got, want, t.w), "")
                    << "source " << s.w << "x" << s.h << " rect (" << r.x1 << ", " << r.y1 << ")-(" << r.x2 << ", "
                    << r.y2 << ") target " << t.w << "x" << t.h;
            }
    }
}

struct ResampleGolden : ::testing::Test {
    void SetUp() override
    {
        FillSpanKernels(1);
        g_cpuHasSse = 1;
        g_useSseKernels = 0;
    }
};

TEST_F(ResampleGolden, BicubicMatchesItsReference)
{
    ExpectAllCases(ScaleBicubic, [](const rs::Bytes& src, Size s, rs::Rect r, Size t, rs::Bytes out) {
        return rs::Taps(src, s.w, s.h, r, t.w, t.h, std::move(out), false);
    });
}

TEST_F(ResampleGolden, Lanczos2MatchesItsReference)
{
    ExpectAllCases(ScaleLanczos2, [](const rs::Bytes& src, Size s, rs::Rect r, Size t, rs::Bytes out) {
        return rs::Taps(src, s.w, s.h, r, t.w, t.h, std::move(out), true);
    });
}

TEST_F(ResampleGolden, SupersamplingMatchesItsReference)
{
    ExpectAllCases(ScaleDownBilinear2x2, [](const rs::Bytes& src, Size s, rs::Rect r, Size t, rs::Bytes out) {
        return rs::Super(src, s.w, s.h, r, t.w, t.h, std::move(out));
    });
}

TEST_F(ResampleGolden, Area4x4MatchesItsReference)
{
    ExpectAllCases(ScaleDownAverage4x4, [](const rs::Bytes& src, Size s, rs::Rect r, Size t, rs::Bytes out) {
        return rs::Area(src, s.w, s.h, r, t.w, t.h, std::move(out), 4, false);
    });
}

TEST_F(ResampleGolden, Area2x2MatchesItsReferenceWithAndWithoutSse)
{
    for (uint8_t sse : {0, 1}) {
        SCOPED_TRACE(sse ? "SSE kernels" : "plain kernels");
        g_useSseKernels = sse;
        ExpectAllCases(ScaleDownAverage2x2, [sse](const rs::Bytes& src, Size s, rs::Rect r, Size t, rs::Bytes out) {
            return rs::Area(src, s.w, s.h, r, t.w, t.h, std::move(out), 2, sse != 0);
        });
    }
}

// The Part's edge case: a target larger than the region is not written by any reduction.
TEST_F(ResampleGolden, ReductionsAskedToEnlargeWriteNothing)
{
    const rs::Bytes src = RandomSource({4, 4}, 7);
    for (Scaler scaler : {ScaleDownBilinear2x2, ScaleDownAverage4x4, ScaleDownAverage2x2}) {
        rs::Bytes out(8 * 8 * 4, MARKER);
        scaler(out.data(), src.data(), 0, 0, 3, 3, 4, 4, 8, 8);
        EXPECT_EQ(out, rs::Bytes(8 * 8 * 4, MARKER));
    }
}

// Bicubic near the top edge leaves out the taps above row 0 and normalises by the rest: a flat image
// stays flat.
TEST_F(ResampleGolden, TapScalersKeepAFlatImageFlat)
{
    rs::Bytes src(size_t(6) * 4 * 7 + 4, 0);
    for (size_t k = 0; k < size_t(6 * 6); k++) {
        src[k * 4] = 10, src[k * 4 + 1] = 120, src[k * 4 + 2] = 250, src[k * 4 + 3] = 255;
    }
    for (Scaler scaler : {ScaleBicubic, ScaleLanczos2}) {
        rs::Bytes out(size_t(13) * 11 * 4, MARKER);
        scaler(out.data(), src.data(), 0, 0, 5, 5, 6, 6, 13, 11);
        for (size_t k = 0; k < out.size(); k += 4) {
            ASSERT_EQ(out[k], 10) << k / 4;
            ASSERT_EQ(out[k + 1], 120) << k / 4;
            ASSERT_EQ(out[k + 2], 250) << k / 4;
        }
    }
}

}  // namespace
