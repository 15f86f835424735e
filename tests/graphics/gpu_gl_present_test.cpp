// The GPU present on the OpenGL device against a per-pixel double reference written from the screen
// effects' formulas: the quad's interpolated coordinates, point samples of the clamped texture (0 past
// the frame), the cubic weights at level 3 and the steepened bilinear weights at level 2. Within 1 per
// channel: the device computes in single precision and rounds to 8 bits. Pixels whose texel position
// lies within 0.002 of a texel edge are left out: there single precision may pick the neighbour texel.
// Level 2 at 1:1 equals the frame exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/object_tree.h"
#include "graphics/layer_commands.h"
#include "graphics/presentation.h"
#include "tests/graphics/gpu_effect_reference.h"
#include "tests/graphics/gpu_gl_test_support.h"

namespace {

struct Geometry {
    double x0, y0, qw, qh;
};

class GlPresentTest : public GlDeviceFixture {
protected:
    // Checks every pixel of w x h pixels (4 bytes each, rows w x 4 apart) against the reference of the
    // quad drawn from the root layer's frame; answers the largest difference seen.
    int ComparePixels(int level, const Geometry& q, const uint8_t* pixels, int w, int h)
    {
        const EffectSource source{layer_.pixels.get(), layer_.width, layer_.height, 4, g_screenTextureSize[0],
                                  g_screenTextureSize[1]};
        int worst = 0, checked = 0;
        for (int y = 0; y < h; y++) {
            for (int x = 0; x < w; x++) {
                const uint8_t* got = pixels + (size_t(y) * size_t(w) + size_t(x)) * 4;
                bool inside = x >= q.x0 && x < q.x0 + q.qw && y >= q.y0 && y < q.y0 + q.qh;
                double u = EffectQuadCoordinate(x, q.x0, q.qw), v = EffectQuadCoordinate(y, q.y0, q.qh);
                if (inside && (EffectNearEdge(u, g_screenTextureSize[0]) || EffectNearEdge(v, g_screenTextureSize[1])))
                    continue;
                for (int c = 0; c < 3; c++) {
                    double want = inside ? EffectReference(source, level, u, v, c) : 0;
                    int diff = int(std::lround(std::fabs(got[c] - want)));
                    worst = std::max(worst, diff);
                    if (diff > 1 && checked++ < 5)
                        ADD_FAILURE() << "at (" << x << ", " << y << ") channel " << c << ": " << int(got[c]) << " for " << want;
                }
            }
        }
        return worst;
    }
    // The presented frame against the reference.
    int Compare(int level, const Geometry& q)
    {
        HeadlessFrame f = Frame();
        EXPECT_GT(f.presentCount, 0);
        return ComparePixels(level, q, f.pixels.data(), f.width, f.height);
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

TEST_F(GlPresentTest, CapturesInFullScreenTakeThePictureAsAWindowShowsIt)
{
    // Game 40 x 30 in a texture of 64 x 32 on a display of 100 x 60 at level 3: the back buffer's
    // top-left corner is a bar or a corner of the magnified picture, the capture the game-size picture.
    for (int fit : {1, 2, 3}) {
        SCOPED_TRACE("fit " + std::to_string(fit));
        g_gpuQualityLevel = 3;
        g_screenTextureSize[0] = 64;
        g_screenTextureSize[1] = 32;
        Open(0, 100, 60, 40, 30);
        SetDisplay(100, 60, 100, 60);
        g_fullScreen = 1;
        g_fitKind = fit;
        ASSERT_EQ(InitDirect3D(), 0);
        FillRandom(uint32_t(70 + fit));
        ASSERT_EQ(PresentFrameGpu(layer_.pixels.get(), layer_.width, layer_.height), 0);
        ObjectNode node;
        LayerRecord target;
        node.payload = &target;
        ASSERT_EQ(CaptureScreenToLayer(&node), 0);
        ASSERT_EQ(target.width, 40);
        ASSERT_EQ(target.height, 30);
        EXPECT_LE(ComparePixels(3, {0, 0, 64, 32}, target.pixels.get(), 40, 30), 1);
        HeadlessFrame shown = Frame();
        int differing = 0;
        for (int y = 0; y < 30; y++)
            for (int x = 0; x < 40; x++) {
                const uint8_t* p = target.pixels.get() + (size_t(y) * 40 + size_t(x)) * 4;
                EXPECT_EQ(p[3], 255);
                differing += std::abs(p[0] - At(shown, x, y)[0]) > 1;
            }
        EXPECT_GT(differing, 100);
        node.payload = nullptr;
        ResetDevice();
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
