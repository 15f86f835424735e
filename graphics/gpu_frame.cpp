// One GPU present of window 0: the composed frame goes row by row into a system-memory surface, from
// there into the screen texture, which one quad shows fitted to the display.
#include <algorithm>

#include "core/config.h"
#include "graphics/display_state.h"
#include "core/errors.h"
#include "graphics/span_kernels.h"
#include "core/window_record.h"
#include "graphics/gpu_screen.h"
#include "graphics/presentation.h"
#include "core/movie_state.h"

namespace {

int32_t GameWidth() { return g_windowRecords[0] ? g_windowRecords[0]->width : 0; }
int32_t GameHeight() { return g_windowRecords[0] ? g_windowRecords[0]->height : 0; }

// The screen texture and its upload surface, both of g_screenTextureSize. 0, or -1 after a message.
int CreateScreenTexture()
{
    const GpuDriver& gpu = Gpu();
    g_screenTexture = gpu.createTexture(g_d3dDevice, g_screenTextureSize[0], g_screenTextureSize[1], 1, 0,
                                        g_textureFormat, GPU_POOL_DEFAULT);
    if (!g_screenTexture) {
        ShowMessageBoxF(nullptr, "テクスチャを生成できませんでした。");
        return -1;
    }
    if (g_screenUploadSurface) gpu.release(g_screenUploadSurface);
    g_screenUploadSurface = gpu.createSurface(g_d3dDevice, g_screenTextureSize[0], g_screenTextureSize[1],
                                              g_surfaceFormat, GPU_POOL_SYSTEM_MEMORY);
    if (!g_screenUploadSurface) {
        ShowMessageBoxF("エラー", "オフスクリーンサーフェスを生成できませんでした。");
        return -1;
    }
    return 0;
}

// The device needs a reset: it says so, or the window code asked for one.
bool ResetDue()
{
    bool requested = g_deviceResetRequested.exchange(0) != 0;
    return Gpu().deviceState(g_d3dDevice) == GPU_DEVICE_NOT_RESET || requested;
}

// Copies the frame's rows into the locked upload surface: the game area that fits the surface (a game
// larger than the screen texture shows its top-left corner) takes the frame's pixels where the frame
// reaches, 0 elsewhere (a root layer that scripts made smaller than the game).
void CopyFrameRows(const uint8_t* frame, int32_t width, int32_t height, const GpuLockedRect& locked)
{
    int32_t rows = std::min(GameHeight(), g_screenTextureSize[1]);
    int32_t cols = std::min(GameWidth(), g_screenTextureSize[0]);
    int32_t copied = std::clamp(width, 0, cols);
    for (int32_t y = 0; y < rows; y++) {
        uint8_t* row = locked.bits + size_t(y) * size_t(locked.pitch);
        int32_t n = y < height ? copied : 0;
        if (n > 0) SpanKernel<SPAN_COPY>()(row, frame + size_t(y) * size_t(width) * 4, size_t(n) * 4);
        if (n < cols) SpanKernel<SPAN_ZERO>()(row + size_t(n) * 4, size_t(cols - n) * 4);
    }
}

// The frame into the screen texture. A lock that fails leaves the texture as it was; 0, or -1.
int UploadFrame(const uint8_t* frame, int32_t width, int32_t height)
{
    const GpuDriver& gpu = Gpu();
    GpuHandle level = gpu.textureLevel(g_screenTexture, 0);
    if (!level) return -1;
    GpuLockedRect locked;
    bool copied = false;
    if (gpu.lockSurface(g_screenUploadSurface, &locked) != 0) {
        ShowMessageBoxF("エラー", "CTG 転送できませんでした。");
    } else {
        CopyFrameRows(frame, width, height, locked);
        if (gpu.unlockSurface(g_screenUploadSurface) != 0) ShowMessageBoxF("エラー", "CTG 転送できませんでした。");
        else copied = true;
    }
    int result = 0;
    if (copied && gpu.updateSurface(g_d3dDevice, g_screenUploadSurface, level) != 0) {
        ShowMessageBoxF("エラー", "サーフェイス転送できませんでした。");
        result = -1;
    }
    gpu.release(level);
    return result;
}

// The scene: the black back buffer and the quad with the screen texture fitted to the display. 0, or -1.
int DrawScreenQuad()
{
    const GpuDriver& gpu = Gpu();
    GpuHandle device = g_d3dDevice;
    gpu.beginScene(device);
    gpu.clear(device, 0xFF000000u, 1.0f, 0);
    int32_t game[2] = {GameWidth(), GameHeight()};
    int32_t display[2] = {g_displaySize[0], g_displaySize[1]};
    int32_t scaled[2] = {g_scaledSize[0], g_scaledSize[1]};
    if (DrawScreenTexture(ComputeScreenQuad(g_fullScreen || g_scaledWindow, g_fitKind, display, scaled, game,
                                            g_screenTextureSize)) != 0)
        return -1;
    gpu.endScene(device);
    PresentBackBuffer();
    return 0;
}

}  // namespace

int DrawScreenTexture(const ScreenQuad& where)
{
    const GpuDriver& gpu = Gpu();
    GpuHandle device = g_d3dDevice;
    ScreenVertex quad[4] = {};
    BuildScreenQuad(quad, where);
    if (gpu.setTexture(device, 0, g_screenTexture) != 0) return -1;
    gpu.setTextureStageState(device, 0, GPU_STAGE_COLOR_OP, GPU_OP_SELECT_ARG1);
    gpu.setTextureStageState(device, 0, GPU_STAGE_COLOR_ARG1, GPU_ARG_DIFFUSE);
    gpu.setPixelShader(device, 0);
    GpuHandle effect = g_screenEffect;
    if (effect) {
        gpu.effectSetTechnique(effect, "OV_ShaderTest1");
        gpu.effectBegin(effect);
        gpu.effectBeginPass(effect, 0);
        gpu.effectSetTexture(effect, "OV_Texture", g_screenTexture);
        gpu.effectSetFloat2(effect, "OV_TexSize", float(g_screenTextureSize[0]), float(g_screenTextureSize[1]));
        if (g_gpuQualityLevel == 3) gpu.effectSetFloat2(effect, "OV_TexDiffU", 2.0f / g_screenTextureSize[0], 0.0f);
    }
    if (gpu.drawTriangleStrip(device, 2, quad, int32_t(sizeof(ScreenVertex))) != 0) return -1;
    if (effect) {
        gpu.effectEndPass(effect);
        gpu.effectEnd(effect);
    }
    return 0;
}

int PresentFrameGpu(const uint8_t* frame, int32_t width, int32_t height)
{
    if (!g_d3dDevice || !frame) return 0;
    // One reset a present at most: a device that still wants one is seen again at the next frame.
    for (bool resetDone = false;;) {
        if (g_recreateScreenTexture) {
            g_recreateScreenTexture = 0;
            if (CreateScreenTexture() != 0) return -1;
        }
        if (resetDone || !ResetDue()) break;
        if (RecreateDirect3D() != 0) return 0;
        g_recreateScreenTexture = 1;
        resetDone = true;
    }
    if (UploadFrame(frame, width, height) != 0) return -1;
    if (g_moviePlaying) return 0;
    return DrawScreenQuad();
}

int PresentBackBuffer()
{
    if (!g_d3dDevice) return 0;
    if (!g_fullScreen && !g_scaledWindow) {
        GpuRect area{0, 0, g_scaledSize[0], g_scaledSize[1]};
        Gpu().present(g_d3dDevice, &area, &area);
    } else {
        Gpu().present(g_d3dDevice, nullptr, nullptr);
    }
    return 0;
}
