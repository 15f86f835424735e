// The GPU present on the OpenGL device against a per-pixel double reference written from the screen
// effects' formulas: the quad's interpolated coordinates, point samples of the clamped texture (0 past
// the frame), the cubic weights at level 3 and the steepened bilinear weights at level 2. Within 1 per
// channel: the device computes in single precision and rounds to 8 bits. Pixels whose texel position
// lies within 0.002 of a texel edge are left out: there single precision may pick the neighbour texel.
// Level 2 at 1:1 equals the frame exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "graphics/presentation.h"
#include "tests/graphics/gpu_gl_test_support.h"

namespace {

struct Geometry {
    double x0, y0, qw, qh;
};

class GlPresentTest : public GlDeviceFixture {
protected:
    // The frame's pixel (clamped into the texture, 0 past the frame), channel c, 0..1.
    double Texel(long tx, long ty, int c) const
    {
        tx = std::clamp<long>(tx, 0, g_screenTextureSize[0] - 1);
        ty = std::clamp<long>(ty, 0, g_screenTextureSize[1] - 1);
        if (tx >= layer_.width || ty >= layer_.height) return 0;
        return layer_.pixels[(size_t(ty) * size_t(layer_.width) + size_t(tx)) * 4 + size_t(c)] / 255.0;
    }
    static void Cubic(double f, double w[4])
    {
        w[0] = -f + 2 * f * f - f * f * f;
        w[1] = 1 - 2 * f * f + f * f * f;
        w[2] = f + f * f - f * f * f;
        w[3] = -f * f + f * f * f;
    }
    // The effect's output for texture coordinate (u, v), channel c, in 0..255 (clamped as 8-bit storage is).
    double Reference(int level, double u, double v, int c) const
    {
        double tw = g_screenTextureSize[0], th = g_screenTextureSize[1];
        double px = u * tw, py = v * th;
        double fx = px - std::floor(px), fy = py - std::floor(py);
        long bx = long(std::floor(px)), by = long(std::floor(py));
        double out = 0;
        if (level == 3) {
            double wu[4], wv[4];
            Cubic(fx, wu);
            Cubic(fy, wv);
            for (int r = 0; r < 4; r++)
                for (int k = 0; k < 4; k++) out += wv[r] * wu[k] * Texel(bx - 1 + k, by - 1 + r, c);
        } else {
            double wx = std::clamp((fx - 0.5) * 1.25 + 0.5, 0.0, 1.0), wy = std::clamp((fy - 0.5) * 1.25 + 0.5, 0.0, 1.0);
            double top = Texel(bx, by, c) * (1 - wx) + Texel(bx + 1, by, c) * wx;
            double bottom = Texel(bx, by + 1, c) * (1 - wx) + Texel(bx + 1, by + 1, c) * wx;
            out = top * (1 - wy) + bottom * wy;
        }
        return std::clamp(out * 255.0, 0.0, 255.0);
    }
    static bool NearEdge(double coordinate, double size)
    {
        double p = coordinate * size, f = p - std::floor(p);
        return f < 0.002 || f > 0.998;
    }
    // Checks every pixel of the presented frame against the reference of the quad; answers the largest
    // difference seen.
    int Compare(int level, const Geometry& q)
    {
        HeadlessFrame f = Frame();
        EXPECT_GT(f.presentCount, 0);
        const double low = double(-0.00001f), high = double(0.99999f);
        int worst = 0, checked = 0;
        for (int y = 0; y < f.height; y++) {
            for (int x = 0; x < f.width; x++) {
                const uint8_t* got = At(f, x, y);
                bool inside = x >= q.x0 && x < q.x0 + q.qw && y >= q.y0 && y < q.y0 + q.qh;
                double u = low + (x - q.x0) / q.qw * (high - low), v = low + (y - q.y0) / q.qh * (high - low);
                if (inside && (NearEdge(u, g_screenTextureSize[0]) || NearEdge(v, g_screenTextureSize[1]))) continue;
                for (int c = 0; c < 3; c++) {
                    double want = inside ? Reference(level, u, v, c) : 0;
                    int diff = int(std::lround(std::fabs(got[c] - want)));
                    worst = std::max(worst, diff);
                    if (diff > 1 && checked++ < 5)
                        ADD_FAILURE() << "at (" << x << ", " << y << ") channel " << c << ": " << int(got[c]) << " for " << want;
                }
            }
        }
        return worst;
    }
    void FillRandom(uint32_t seed)
    {
        std::vector<uint8_t> p = RandomPixels(layer_.width, layer_.height, seed);
        std::memcpy(layer_.pixels.get(), p.data(), p.size());
    }
};

TEST_F(GlPresentTest, LevelTwoAtOneToOneEqualsTheFrame)
{
    OpenDevice(40, 30, 64, 32, 2);
    FillRandom(3);
    ASSERT_EQ(PresentFrameGpu(layer_.pixels.get(), layer_.width, layer_.height), 0);
    EXPECT_EQ(g_useGpu, 1);
    ExpectLayerShown(Frame());
}

TEST_F(GlPresentTest, BothEffectsInAWindowFollowTheirFormulas)
{
    for (int level : {3, 2}) {
        SCOPED_TRACE(level);
        OpenDevice(40, 30, 64, 32, level);
        FillRandom(uint32_t(level));
        ASSERT_EQ(PresentFrameGpu(layer_.pixels.get(), layer_.width, layer_.height), 0);
        EXPECT_LE(Compare(level, {0, 0, 64, 32}), 1);
        ResetDevice();
    }
}

TEST_F(GlPresentTest, FitKindsInFullScreenFollowTheFormulas)
{
    // Game 40 x 30 in a texture of 64 x 32, shown on a display of 100 x 60.
    struct Case {
        int fit;
        Geometry quad;
    } cases[] = {{0, {30, 15, 64, 32}},
                 {1, {0, (60 - 30 * 100 / 40) * 0.5, 64 * 100 / 40.0, 32 * 100 / 40.0}},
                 {2, {(100 - 40 * 60 / 30) * 0.5, 0, 64 * 60 / 30.0, 32 * 60 / 30.0}},
                 {3, {0, 0, 64 * 100 / 40.0, 32 * 60 / 30.0}}};
    for (int level : {3, 2}) {
        for (const Case& c : cases) {
            SCOPED_TRACE("level " + std::to_string(level) + " fit " + std::to_string(c.fit));
            g_gpuQualityLevel = level;
            g_screenTextureSize[0] = 64;
            g_screenTextureSize[1] = 32;
            Open(0, 100, 60, 40, 30);
            SetDisplay(100, 60, 100, 60);
            g_fullScreen = 1;
            g_fitKind = c.fit;
            ASSERT_EQ(InitDirect3D(), 0);
            FillRandom(uint32_t(level * 10 + c.fit));
            ASSERT_EQ(PresentFrameGpu(layer_.pixels.get(), layer_.width, layer_.height), 0);
            EXPECT_LE(Compare(level, c.quad), 1);
            ResetDevice();
        }
    }
}

TEST_F(GlPresentTest, ARootLayerSmallerThanTheGameIsReadWithItsOwnStride)
{
    OpenDevice(40, 30, 64, 32, 2);
    FillRandom(5);
    // The script shrank the root group to 25 x 20: its rows are 25 pixels apart.
    layer_.width = 25;
    layer_.height = 20;
    ASSERT_EQ(PresentFrameGpu(layer_.pixels.get(), layer_.width, layer_.height), 0);
    HeadlessFrame f = Frame();
    for (int y = 0; y < 30; y++)
        for (int x = 0; x < 40; x++) ExpectBgr(f, x, y, x < 25 && y < 20 ? Pixel(x, y) : nullptr);
}

TEST_F(GlPresentTest, AResetRemakesTheDeviceAndThePresentGoesOn)
{
    OpenDevice(40, 30, 64, 32, 2);
    FillRandom(9);
    ASSERT_EQ(PresentFrameGpu(layer_.pixels.get(), layer_.width, layer_.height), 0);
    GpuHandle first = g_d3dDevice;
    const int notReset = GPU_DEVICE_NOT_RESET;
    GpuQueueDeviceStates(&notReset, 1);
    FillRandom(10);
    ASSERT_EQ(PresentFrameGpu(layer_.pixels.get(), layer_.width, layer_.height), 0);
    EXPECT_NE(g_d3dDevice, first);
    EXPECT_EQ(g_useGpu, 1);
    EXPECT_EQ(Frame().presentCount, 2);
    ExpectLayerShown(Frame());
    EXPECT_TRUE(HeadlessDialogs().empty());
}

}  // namespace
