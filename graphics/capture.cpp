// Screen capture into a layer: the screen texture (the last presented frame) is drawn at window 0's
// game size through the screen effect into the read-back surface, as a window shows it, and read into
// the layer's new pixels. Without a device, a read-back surface or a presented frame the layer is
// unchanged.
#include "core/window_record.h"
#include "core/config.h"
#include "core/object_tree.h"
#include "graphics/gpu_screen.h"
#include "graphics/gpu_tiles.h"
#include "graphics/layer_commands.h"

namespace {

// The screen texture drawn with the window-mode quad (the picture at game size) into the read-back
// surface; the back buffer is the target again afterwards. 0, or -1.
int DrawScreenIntoCaptureSurface(int32_t gameWidth, int32_t gameHeight)
{
    const GpuDriver& gpu = Gpu();
    if (gpu.setRenderTarget(g_d3dDevice, 0, g_captureSurface) != 0) return -1;
    int result = gpu.beginScene(g_d3dDevice);
    if (result == 0) {
        gpu.clear(g_d3dDevice, 0xFF000000u, 1.0f, 0);
        int32_t game[2] = {gameWidth, gameHeight};
        result = DrawScreenTexture(ComputeScreenQuad(false, 0, game, game, game, g_screenTextureSize));
        gpu.endScene(g_d3dDevice);
    }
    gpu.setRenderTarget(g_d3dDevice, 0, g_backBufferSurface);
    return result;
}

}  // namespace

int CaptureScreenToLayer(ObjectNode* node)
{
    WindowRecord* main = g_windowRecords[0];
    auto* record = node ? static_cast<LayerRecord*>(node->payload) : nullptr;
    if (!g_d3dDevice || !g_backBufferSurface || !g_captureSurface || !g_screenTexture || !main || !record) return 0;
    int32_t w = main->width, h = main->height;
    if (w <= 0 || h <= 0 || DrawScreenIntoCaptureSurface(w, h) != 0) return 0;
    PixelBuffer pixels;
    if (!AllocLayerPixels(pixels, w, h, nullptr)) return 0;  // 104030 reported; the layer keeps its pixels
    MarkLayerDirty(node);  // the old area, which a larger old image covered
    record->pixels = std::move(pixels);
    record->width = w;
    record->height = h;
    MarkLayerDirty(node);
    ReadBackRenderTarget(record->pixels.get(), w, h);
    return 0;
}

void ReadBackRenderTarget(uint8_t* pixels, int32_t width, int32_t height)
{
    if (!g_d3dDevice || !g_captureSurface || !pixels || width <= 0 || height <= 0) return;
    if (Gpu().readSurface(g_captureSurface, GpuRect{0, 0, width, height}, pixels, width * 4) != 0) return;
    // The root layer has alpha 0 where its alpha children were drawn: the capture is opaque.
    for (size_t i = 3; i < size_t(width) * size_t(height) * 4; i += 4) pixels[i] = 255;
}
