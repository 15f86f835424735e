// A window record with a platform window and a root layer of chosen pixels, for presentation tests on
// the headless backend.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "core/config.h"
#include "graphics/display_state.h"
#include "core/object_tree.h"
#include "graphics/span_kernels.h"
#include "core/window_record.h"
#include "graphics/layer.h"
#include "platform/gpu_device.h"
#include "platform/window.h"
#include "tests/support/headless.h"

// GPU drawing at the quality level, as the GPU tests take it: linear magnification and minification
// without a mip filter, A8R8G8B8 textures, nearest processor scaling.
inline void ChooseGpuDrawing(int32_t level)
{
    g_useGpu = 1;
    g_gpuQualityLevel = level;
    g_bilinearScaling = 0;
    g_gpuMagFilter = 1;
    g_gpuMinFilter = 1;
    g_gpuMipFilter = 0;
    g_textureFormat = GPU_FORMAT_A8R8G8B8;
}

// The test pattern: B and G follow the position, R is fixed, alpha 0 (the root layer's alpha is ignored).
inline void PatternPixel(uint8_t* p, int x, int y)
{
    p[0] = uint8_t(x * 7 + 1);
    p[1] = uint8_t(y * 11 + 2);
    p[2] = 200;
    p[3] = 0;
}

class PresentFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        SelectSpanKernels();
        node_.payload = &layer_;
    }
    void TearDown() override
    {
        for (WindowRecord*& r : g_windowRecords) r = nullptr;
    }
    // Window `number` with a client area of clientW x clientH and a root layer of w x h at (x, y) holding
    // the pattern, wholly updated and changed; the display state of window mode at the game size.
    void Open(int number, int clientW, int clientH, int w, int h, int64_t x = 0, int64_t y = 0)
    {
        record_.number = number;
        record_.width = w;
        record_.height = h;
        record_.visible = 1;
        record_.rootLayer = &node_;
        record_.hwnd = WindowCreate({"t", 0, 0, clientW, clientH, 0});
        ASSERT_GT(record_.hwnd, 0);
        g_windowRecords[number] = &record_;
        layer_.width = w;
        layer_.height = h;
        layer_.x = x;
        layer_.y = y;
        layer_.visible = 1;
        layer_.changed = 1;
        layer_.pixels.reset(static_cast<uint8_t*>(std::calloc(size_t(PixelBufferBytes(w, h)), 1)));
        for (int py = 0; py < h; py++)
            for (int px = 0; px < w; px++) PatternPixel(Pixel(px, py), px, py);
        Update(0, 0, w - 1, h - 1);
        SetDisplay(clientW, clientH, w, h);
    }
    void SetDisplay(int dw, int dh, int sw, int sh)
    {
        g_displaySize[0] = dw;
        g_displaySize[1] = dh;
        g_scaledSize[0] = sw;
        g_scaledSize[1] = sh;
        ASSERT_EQ(ReallocScreenBuffer(sw, sh), 0);
    }
    void Update(int64_t left, int64_t top, int64_t right, int64_t bottom) { layer_.updateRect = {left, top, right, bottom}; }
    uint8_t* Pixel(int x, int y) { return layer_.pixels.get() + (size_t(y) * size_t(layer_.width) + size_t(x)) * 4; }
    HeadlessFrame Frame() const { return HeadlessLastFrame(record_.hwnd); }
    static const uint8_t* At(const HeadlessFrame& f, int x, int y)
    {
        return &f.pixels[(size_t(y) * size_t(f.width) + size_t(x)) * 4];
    }
    // B, G and R of a presented pixel against a layer pixel's (or black for NULL).
    static void ExpectBgr(const HeadlessFrame& f, int x, int y, const uint8_t* want)
    {
        const uint8_t black[3] = {0, 0, 0};
        if (!want) want = black;
        const uint8_t* got = At(f, x, y);
        EXPECT_TRUE(got[0] == want[0] && got[1] == want[1] && got[2] == want[2])
            << "at (" << x << ", " << y << "): " << int(got[0]) << "," << int(got[1]) << "," << int(got[2])
            << " for " << int(want[0]) << "," << int(want[1]) << "," << int(want[2]);
    }
    // The frame shows the whole layer 1:1 from the window's origin.
    void ExpectLayerShown(const HeadlessFrame& f)
    {
        for (int y = 0; y < layer_.height; y++)
            for (int x = 0; x < layer_.width; x++) ExpectBgr(f, x, y, Pixel(x, y));
    }

    HeadlessPlatform platform_;
    WindowRecord record_;
    ObjectNode node_;
    LayerRecord layer_;
};
