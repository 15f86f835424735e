// The OpenGL device for tests: Mesa's software rasteriser (llvmpipe, two threads) on the surfaceless
// EGL platform, installed as the driver, with window 0 open through the presentation fixture; and small
// helpers to upload an image, draw a quad and read a target back.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/gpu_screen.h"
#include "tests/graphics/present_test_support.h"

class GlDeviceFixture : public PresentFixture {
protected:
    void SetUp() override
    {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("LP_NUM_THREADS", "2", 1);
        PresentFixture::SetUp();
        GpuInstallDriver(GpuGlDriver());
        ChooseGpuDrawing(2);
    }
    void TearDown() override
    {
        ResetDevice();
        GpuInstallDriver(nullptr);
        PresentFixture::TearDown();
    }
    // Releases the device and the screen texture: the next InitDirect3D and present start afresh.
    static void ResetDevice()
    {
        ReleaseDirect3D();
        if (g_screenTexture) Gpu().release(g_screenTexture);
        g_screenTexture = 0;
        g_recreateScreenTexture = 1;
        g_deviceCapsPending = 1;
    }
    // Window 0 of w x h (client the same) with the pattern, a screen texture of tw x th, the device made.
    void OpenDevice(int w, int h, int tw, int th, int level)
    {
        g_gpuQualityLevel = level;
        g_screenTextureSize[0] = tw;
        g_screenTextureSize[1] = th;
        Open(0, w, h, w, h);
        HeadlessSetDesktop(w, h, 32);
        ASSERT_EQ(InitDirect3D(), 0) << "no OpenGL device (Mesa's llvmpipe and libEGL are needed)";
    }
    // A texture of w x h holding the B, G, R, A pixels (rows w x 4 bytes).
    static GpuHandle UploadTexture(int w, int h, const std::vector<uint8_t>& pixels, int levels = 1)
    {
        const GpuDriver& gpu = Gpu();
        GpuHandle t = gpu.createTexture(g_d3dDevice, w, h, levels, 0, GPU_FORMAT_A8R8G8B8, GPU_POOL_DEFAULT);
        GpuHandle s = gpu.createSurface(g_d3dDevice, w, h, GPU_FORMAT_A8R8G8B8, GPU_POOL_SYSTEM_MEMORY);
        GpuHandle l = gpu.textureLevel(t, 0);
        GpuLockedRect locked;
        EXPECT_EQ(gpu.lockSurface(s, &locked), 0);
        for (int y = 0; y < h; y++) std::memcpy(locked.bits + size_t(y) * size_t(locked.pitch), &pixels[size_t(y) * w * 4], size_t(w) * 4);
        EXPECT_EQ(gpu.unlockSurface(s), 0);
        EXPECT_EQ(gpu.updateSurface(g_d3dDevice, s, l), 0);
        gpu.release(l);
        gpu.release(s);
        return t;
    }
    // The whole of a w x h surface.
    static std::vector<uint8_t> Read(GpuHandle surface, int w, int h)
    {
        std::vector<uint8_t> out(size_t(w) * size_t(h) * 4, 0xEE);
        EXPECT_EQ(Gpu().readSurface(surface, GpuRect{0, 0, w, h}, out.data(), w * 4), 0);
        return out;
    }
    // Stage 0 hands on the texture's colour and alpha, the later stages are off; blending writes the
    // source as it is.
    static void CopyStates()
    {
        const GpuDriver& gpu = Gpu();
        gpu.setTexture(g_d3dDevice, 1, 0);
        gpu.setTextureStageState(g_d3dDevice, 1, GPU_STAGE_COLOR_OP, GPU_OP_DISABLE);
        gpu.setTextureStageState(g_d3dDevice, 2, GPU_STAGE_COLOR_OP, GPU_OP_DISABLE);
        gpu.setTextureStageState(g_d3dDevice, 0, GPU_STAGE_COLOR_OP, GPU_OP_SELECT_ARG1);
        gpu.setTextureStageState(g_d3dDevice, 0, GPU_STAGE_COLOR_ARG1, GPU_ARG_TEXTURE);
        gpu.setTextureStageState(g_d3dDevice, 0, GPU_STAGE_ALPHA_OP, GPU_OP_SELECT_ARG1);
        gpu.setTextureStageState(g_d3dDevice, 0, GPU_STAGE_ALPHA_ARG1, GPU_ARG_TEXTURE);
        gpu.setRenderState(g_d3dDevice, GPU_RS_SRC_BLEND, GPU_BLEND_ONE);
        gpu.setRenderState(g_d3dDevice, GPU_RS_DEST_BLEND, GPU_BLEND_ZERO);
        gpu.setRenderState(g_d3dDevice, GPU_RS_BLEND_OP, GPU_BLENDOP_ADD);
    }
    // A quad from (x0, y0) to (x1, y1) with the whole texture, coordinate set 0, colour as given.
    static int DrawQuad(float x0, float y0, float x1, float y1, uint32_t colour = 0xFFFFFFFFu)
    {
        ScreenVertex v[4] = {};
        const float c[4][4] = {{x0, y1, 0, 1}, {x1, y1, 1, 1}, {x0, y0, 0, 0}, {x1, y0, 1, 0}};
        for (int i = 0; i < 4; i++) {
            v[i].x = c[i][0];
            v[i].y = c[i][1];
            v[i].rhw = 1;
            v[i].colour = colour;
            v[i].uv[0][0] = c[i][2];
            v[i].uv[0][1] = c[i][3];
        }
        return Gpu().drawTriangleStrip(g_d3dDevice, 2, v, int32_t(sizeof(ScreenVertex)));
    }
    // Random B, G, R, A bytes.
    static std::vector<uint8_t> RandomPixels(int w, int h, uint32_t seed)
    {
        std::vector<uint8_t> p(size_t(w) * size_t(h) * 4);
        for (uint8_t& b : p) {
            seed = seed * 1103515245u + 12345u;
            b = uint8_t(seed >> 16);
        }
        return p;
    }
};
