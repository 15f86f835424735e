// The tile upload: the grid of tile sides, the tile images (the pixel layer's image, padded with the
// neutral transparent value), their mip levels reduced on the render workers, and the transfer of each
// level through a system-memory surface.
#include <algorithm>
#include <cstring>

#include "core/config.h"
#include "core/errors.h"
#include "core/int_math.h"
#include "graphics/gpu_screen.h"
#include "graphics/gpu_tiles.h"
#include "graphics/scale_images.h"
#include "graphics/span_kernels.h"

PasteParams g_pasteParams;
const int32_t g_tileSides[TILE_SIDE_COUNT] = {8192, 4096, 2048, 1024, 512, 256, 128, 64, 32, 16};

namespace {

constexpr int MAX_TILE_LEVELS = 4;

// Scratch buffers kept for the run: the tile image and one per mip level past 0, each grown to the
// bytes its level needs.
struct Scratch {
    PixelBuffer data;
    size_t bytes = 0;
};
Scratch g_tileImage;
Scratch g_levelImages[MAX_TILE_LEVELS - 1];

uint8_t* Grow(Scratch& s, size_t bytes)
{
    if (bytes <= s.bytes) return s.data.get();
    void* grown = std::realloc(s.data.get(), bytes);
    if (!grown) return nullptr;
    s.data.release();
    s.data.reset(static_cast<uint8_t*>(grown));
    s.bytes = bytes;
    return s.data.get();
}

const char* const kTextureFailure =
    "テクスチャを生成できませんでした。\r\nVRAM容量不足の可能性があります。\r\n\r\n※解決方法\r\n"
    "一度ゲームを終了してから[velmorin.exe]を起動して頂き、ゲーム画面の描画方法の項目を【 CPU(バイリニア) 】にセットして\r\n"
    "起動し直していただければ動作いたします。";

// The sides along one axis: -1 when a 32nd tile would be needed (rest: what was left to cover).
int SplitAxis(int32_t extent, int32_t deviceMax, int32_t settingMax, int32_t limit, int32_t sides[TILE_AXIS_LIMIT],
              uint8_t* count, int32_t* rest)
{
    *count = 0;
    for (*rest = extent; *rest > 0;) {
        int32_t side = 8192;
        for (int i = TILE_SIDE_COUNT - 1; i >= 0; i--) {
            if (g_tileSides[i] >= *rest) {
                side = g_tileSides[i];
                break;
            }
        }
        for (int32_t cap : {deviceMax, settingMax, limit})
            if (cap > 0) side = std::min(side, cap);
        sides[(*count)++] = side;
        *rest -= side;
        if (*count == TILE_AXIS_LIMIT) return -1;
    }
    return 0;
}

// The tile's area of the image of width x height (read from the pixel record with its own width as
// stride, inside its image), the rest 0x00808080.
void FillTileImage(uint8_t* tile, int32_t tw, int32_t th, int32_t x0, int32_t y0, const PasteParams& p)
{
    const LayerRecord& source = *p.pixels;
    const uint8_t* pixels = source.pixels.get();
    int32_t cols = pixels ? std::clamp(std::min(source.width, p.width) - x0, 0, tw) : 0;
    int32_t rows = std::min(source.height, p.height);
    for (int32_t y = 0; y < th; y++) {
        uint8_t* row = tile + size_t(y) * size_t(tw) * 4;
        int32_t n = pixels && y0 + y < rows ? cols : 0;
        if (n > 0)
            SpanKernel<SPAN_COPY>()(row, pixels + (size_t(y0 + y) * size_t(source.width) + size_t(x0)) * 4, size_t(n) * 4);
        if (n < tw) SpanKernel<SPAN_FILL_DWORD>()(row + size_t(n) * 4, size_t(tw - n) * 4, 0x00808080u);
    }
}

// One level of a tile texture from its image; failures are shown and the level is skipped.
void TransferLevel(GpuHandle texture, int32_t level, const uint8_t* image, int32_t w, int32_t h)
{
    const GpuDriver& gpu = Gpu();
    GpuHandle target = gpu.textureLevel(texture, level);
    if (!target) return;
    GpuHandle surface = gpu.createSurface(g_d3dDevice, w, h, g_surfaceFormat, GPU_POOL_SYSTEM_MEMORY);
    if (!surface) {
        ShowMessageBoxF("エラー", "オフスクリーンサーフェスを生成できませんでした。");
        gpu.release(target);
        return;
    }
    GpuLockedRect locked;
    bool copied = false;
    if (gpu.lockSurface(surface, &locked) == 0) {
        for (int32_t y = 0; y < h; y++)
            SpanKernel<SPAN_COPY>()(locked.bits + size_t(y) * size_t(locked.pitch), image + size_t(y) * size_t(w) * 4,
                                    size_t(w) * 4);
        copied = gpu.unlockSurface(surface) == 0;
    }
    if (!copied) ShowMessageBoxF("エラー", "サーフェス転送失敗。");
    else gpu.updateSurface(g_d3dDevice, surface, target);
    gpu.release(surface);
    gpu.release(target);
}

// One tile: its image, its texture and every level. 0, or -1 after a message.
int UploadTile(const PasteParams& p, int index, int32_t x0, int32_t y0, int32_t tw, int32_t th, int32_t levels)
{
    uint8_t* image = Grow(g_tileImage, size_t(tw) * size_t(th) * 4);
    if (!image) {
        ShowMessageBoxF("", "メモリ不足エラー.");
        return -1;
    }
    FillTileImage(image, tw, th, x0, y0, p);
    GpuHandle texture = Gpu().createTexture(g_d3dDevice, tw, th, levels, 0, g_textureFormat, GPU_POOL_DEFAULT);
    if (!texture) {
        ShowMessageBoxF("", kTextureFailure);
        return -1;
    }
    p.tiles->tileTextures[index] = texture;
    const uint8_t* level = image;
    for (int32_t k = 0; k < levels; k++) {
        int32_t w = tw >> k, h = th >> k;
        if (k > 0) {
            uint8_t* reduced = Grow(g_levelImages[k - 1], size_t(std::max(w, 1)) * size_t(std::max(h, 1)) * 4);
            if (!reduced) {
                ShowMessageBoxF("", "メモリ不足エラー.");
                return -1;
            }
            int32_t pw = tw >> (k - 1), ph = th >> (k - 1);
            DispatchDownscaleJob(reduced, level, 0, 0, pw - 1, ph - 1, pw, ph, w, h);
            level = reduced;
        }
        if (w > 0 && h > 0) TransferLevel(texture, k, level, w, h);
    }
    return 0;
}

}  // namespace

int ReleaseTileTextures(LayerRecord* record)
{
    if (!record) return 0;
    for (GpuHandle& texture : record->tileTextures) {
        if (texture) Gpu().release(texture);
        texture = 0;
    }
    return 0;
}

int UploadTextureTiles()
{
    PasteParams p = g_pasteParams;
    g_pasteParams = PasteParams{};
    if (!p.tiles || !p.pixels) return 0;
    LayerRecord& r = *p.tiles;
    ReleaseTileTextures(&r);
    if (!g_d3dDevice) return 0;  // processor drawing: no device to hold tiles
    int32_t rest = 0;
    if (SplitAxis(p.width, g_maxTextureSize[0], g_maxTextureSizeSetting[0], p.tileLimitX, r.tileWidth, &r.tilesX, &rest)) {
        ShowMessageBoxF(nullptr, "TXNUM Overflow Error.");
        return -1;
    }
    if (SplitAxis(p.height, g_maxTextureSize[1], g_maxTextureSizeSetting[1], p.tileLimitY, r.tileHeight, &r.tilesY, &rest)) {
        ShowMessageBoxF("", "TYNUM Overflow Error. SX = %d, SY = %d, mRest = %d", p.width, p.height, rest);
        return -1;
    }
    // A layer holds 256 tile textures: a larger grid is refused like a row too many.
    if (int(r.tilesX) * int(r.tilesY) > LAYER_TILE_SLOTS) {
        ShowMessageBoxF(nullptr, "TXNUM Overflow Error.");
        return -1;
    }
    int32_t levels = !g_mipmapTileTextures ? 1 : p.mipSelector >= 1 && p.mipSelector <= 7 ? 4 : 2;
    for (int j = 0, y0 = 0; j < r.tilesY; y0 += r.tileHeight[j++]) {
        for (int i = 0, x0 = 0; i < r.tilesX; x0 += r.tileWidth[i++]) {
            if (UploadTile(p, j * r.tilesX + i, x0, y0, r.tileWidth[i], r.tileHeight[j], levels) != 0) {
                ReleaseTileTextures(&r);  // what was made goes again
                return -1;
            }
        }
    }
    r.width = p.width;
    r.height = p.height;
    r.spriteX = FloatToInt(p.spriteX);
    r.spriteY = FloatToInt(p.spriteY);
    r.mipSelector = p.mipSelector;
    r.tileLimitX = p.tileLimitX;
    r.tileLimitY = p.tileLimitY;
    return 0;
}
