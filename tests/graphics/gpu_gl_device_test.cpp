// The OpenGL device on llvmpipe: uploads and read-backs are exact; pixels are covered as Direct3D 9
// covers them (centres at integer coordinates, left and top edges in, right and bottom out); dead
// handles after a device's release; draws outside a scene fail; the capabilities.
#include <gtest/gtest.h>

#include "tests/graphics/gpu_gl_test_support.h"

namespace {

// Tests the OpenGL device through the driver table that Gpu() returns, without the game's present
// path. The fixture's OpenDevice makes the device behind g_d3dDevice; the tests then bind a
// target, draw inside a scene and compare what Read brings back byte for byte, or check the return
// codes of calls made in the wrong state.
class GlDeviceTest : public GlDeviceFixture {};

TEST_F(GlDeviceTest, UploadAndReadBackAreExactAtOddSizesWithAlpha)
{
    OpenDevice(64, 48, 64, 64, 2);
    const GpuDriver& gpu = Gpu();
    for (auto [w, h] : {std::pair{37, 23}, {1, 1}, {61, 47}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        std::vector<uint8_t> image = RandomPixels(w, h, uint32_t(w * 131 + h));
        GpuHandle texture = UploadTexture(w, h, image);
        GpuHandle target = gpu.createRenderTarget(g_d3dDevice, w, h, GPU_FORMAT_A8R8G8B8);
        ASSERT_NE(target, 0u);
        // Read fills its buffer with 0xEE first, so zeros here must come from the surface itself.
        EXPECT_EQ(Read(target, w, h), std::vector<uint8_t>(size_t(w) * h * 4, 0));  // new targets hold 0
        ASSERT_EQ(gpu.setRenderTarget(g_d3dDevice, 0, target), 0);
        ASSERT_EQ(gpu.beginScene(g_d3dDevice), 0);
        gpu.setTexture(g_d3dDevice, 0, texture);
        // Point sampling takes one texel per pixel; a blend of neighbours could change bytes and
        // break the exact comparison.
        gpu.setSamplerState(g_d3dDevice, 0, GPU_SAMP_MAG_FILTER, GPU_FILTER_POINT);
        gpu.setSamplerState(g_d3dDevice, 0, GPU_SAMP_MIN_FILTER, GPU_FILTER_POINT);
        CopyStates();
        // The half-pixel shift puts pixel centres on texel centres: with w = 37, pixel 0 lies 0.5
        // into the quad, so u = 0.5 / 37, the middle of texel 0.
        ASSERT_EQ(DrawQuad(-0.5f, -0.5f, float(w) - 0.5f, float(h) - 0.5f), 0);
        ASSERT_EQ(gpu.endScene(g_d3dDevice), 0);
        EXPECT_EQ(Read(target, w, h), image);
        // The back buffer is bound again first, so the target is no longer the current one when it
        // is released.
        gpu.setRenderTarget(g_d3dDevice, 0, g_backBufferSurface);
        gpu.release(target);
        gpu.release(texture);
    }
}

TEST_F(GlDeviceTest, CoverageFollowsDirect3DsPixelCentresAndTopLeftRule)
{
    OpenDevice(16, 4, 16, 16, 2);
    const GpuDriver& gpu = Gpu();
    // Column x is covered when x0 <= x < x1: 0.25 to 2.75 covers 1 and 2, while 2.4 to 2.6 holds
    // no integer. Such empty cases have first = 1 and last = 0, which no x satisfies.
    struct Case {
        float x0, x1;
        int first, last;  // covered columns
    } cases[] = {{0, 4, 0, 3}, {-0.5f, 3.5f, 0, 3}, {0.5f, 3.5f, 1, 3}, {0.25f, 2.75f, 1, 2},
                 {1.0f, 1.0f, 1, 0}, {2.0f, 3.0f, 2, 2}, {2.4f, 2.6f, 1, 0}, {5.5f, 9.25f, 6, 9}};
    GpuHandle target = gpu.createRenderTarget(g_d3dDevice, 16, 4, GPU_FORMAT_A8R8G8B8);
    ASSERT_EQ(gpu.setRenderTarget(g_d3dDevice, 0, target), 0);
    // Colour and alpha come from the vertices alone, so no texture is needed and a covered pixel
    // gets alpha 0xFF from 0xFF102030.
    gpu.setTextureStageState(g_d3dDevice, 0, GPU_STAGE_COLOR_OP, GPU_OP_SELECT_ARG1);
    gpu.setTextureStageState(g_d3dDevice, 0, GPU_STAGE_COLOR_ARG1, GPU_ARG_DIFFUSE);
    gpu.setTextureStageState(g_d3dDevice, 0, GPU_STAGE_ALPHA_OP, GPU_OP_SELECT_ARG1);
    gpu.setTextureStageState(g_d3dDevice, 0, GPU_STAGE_ALPHA_ARG1, GPU_ARG_DIFFUSE);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x0) + " to " + std::to_string(c.x1));
        gpu.beginScene(g_d3dDevice);
        // The cases share one target, so the columns of the case before must be wiped.
        gpu.clear(g_d3dDevice, 0, 1, 0);
        // Rows 0 to 4: the top edge is in, the bottom one out, so every row is covered.
        ScreenVertex v[4] = {};
        // Strip order: bottom left, bottom right, top left, top right; two triangles share the
        // middle two corners.
        const float corners[4][2] = {{c.x0, 4}, {c.x1, 4}, {c.x0, 0}, {c.x1, 0}};
        for (int i = 0; i < 4; i++) {
            v[i].x = corners[i][0];
            v[i].y = corners[i][1];
            v[i].rhw = 1;
            v[i].colour = 0xFF102030u;
        }
        ASSERT_EQ(gpu.drawTriangleStrip(g_d3dDevice, 2, v, 84), 0);
        gpu.endScene(g_d3dDevice);
        std::vector<uint8_t> got = Read(target, 16, 4);
        for (int y = 0; y < 4; y++)
            for (int x = 0; x < 16; x++)
                EXPECT_EQ(got[(size_t(y) * 16 + size_t(x)) * 4 + 3] == 0xFF, x >= c.first && x <= c.last)
                    << "at (" << x << ", " << y << ")";
    }
}

TEST_F(GlDeviceTest, ReleasedDevicesLeaveDeadHandlesAndDrawsNeedAScene)
{
    OpenDevice(8, 8, 16, 16, 2);
    const GpuDriver& gpu = Gpu();
    GpuHandle texture = UploadTexture(2, 2, RandomPixels(2, 2, 7));
    ScreenVertex v[4] = {};
    EXPECT_EQ(gpu.drawTriangleStrip(g_d3dDevice, 2, v, 84), -1);  // outside a scene
    ASSERT_EQ(gpu.beginScene(g_d3dDevice), 0);
    // A second begin is refused but leaves the first scene open, as the next draw shows.
    EXPECT_EQ(gpu.beginScene(g_d3dDevice), -1);
    EXPECT_EQ(gpu.drawTriangleStrip(g_d3dDevice, 2, v, 84), 0);
    EXPECT_EQ(gpu.drawTriangleStrip(g_d3dDevice, 2, v, 80), -1);  // one vertex layout only
    EXPECT_EQ(gpu.endScene(g_d3dDevice), 0);
    // Keeps the handle's value for the calls made after the release.
    GpuHandle device = g_d3dDevice;
    ReleaseDirect3D();
    EXPECT_EQ(gpu.setTexture(device, 0, texture), -1);
    // The texture died with its device, so asking for its level yields the null handle.
    EXPECT_EQ(gpu.textureLevel(texture, 0), 0u);
    gpu.release(texture);  // ignored
    EXPECT_EQ(gpu.beginScene(device), -1);
}

TEST_F(GlDeviceTest, CapsAnswerTheMaximumTextureAndShaderModel3)
{
    OpenDevice(8, 8, 16, 16, 3);
    EXPECT_GE(g_maxTextureSize[0], 2048);
    EXPECT_EQ(g_maxTextureSize[0], g_maxTextureSize[1]);
    EXPECT_NE(std::string(GpuRendererName()), "");
}

}  // namespace
