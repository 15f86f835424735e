// The shape of window 0 from a layer: its opaque black pixels are holes, row runs of the others are the
// rectangles the platform cuts the client area to.
#include <new>

#include "core/window_record.h"
#include "graphics/layer.h"
#include "platform/window.h"
#include "shell/window_script.h"

std::unique_ptr<ShapeBitmap> g_windowShapeBitmap;
uint8_t* g_windowShapeBits = nullptr;

namespace {

constexpr uint32_t OPAQUE_BLACK = 0xFF000000u;

uint32_t PixelAt(const uint8_t* row, int32_t x)
{
    const uint8_t* p = row + size_t(x) * 4;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The layer's colours with an alpha of 255; NULL when there is nothing to copy or no memory.
std::unique_ptr<ShapeBitmap> CopyShape(const LayerRecord* layer)
{
    if (!layer || !layer->pixels || layer->width <= 0 || layer->height <= 0) return nullptr;
    std::unique_ptr<ShapeBitmap> bitmap(new (std::nothrow) ShapeBitmap);
    if (!bitmap) return nullptr;
    const size_t count = size_t(layer->width) * size_t(layer->height);
    try {
        bitmap->pixels.resize(count * 4);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    bitmap->width = layer->width;
    bitmap->height = layer->height;
    const uint8_t* from = layer->pixels.get();
    uint8_t* to = bitmap->pixels.data();
    for (size_t i = 0; i < count; i++) {
        to[i * 4] = from[i * 4];
        to[i * 4 + 1] = from[i * 4 + 1];
        to[i * 4 + 2] = from[i * 4 + 2];
        to[i * 4 + 3] = 0xFF;
    }
    return bitmap;
}

}  // namespace

std::unique_ptr<WindowRegion> BuildRegionFromBitmap(const ShapeBitmap& bitmap)
{
    if (bitmap.width <= 0 || bitmap.height <= 0 ||
        bitmap.pixels.size() < size_t(bitmap.width) * size_t(bitmap.height) * 4)
        return nullptr;
    auto region = std::make_unique<WindowRegion>();
    region->width = bitmap.width;
    region->height = bitmap.height;
    for (int32_t y = 0; y < bitmap.height; y++) {
        const uint8_t* row = bitmap.pixels.data() + size_t(y) * size_t(bitmap.width) * 4;
        for (int32_t x = 0; x < bitmap.width;) {
            if (PixelAt(row, x) == OPAQUE_BLACK) {
                x++;
                continue;
            }
            int32_t end = x + 1;
            while (end < bitmap.width && PixelAt(row, end) != OPAQUE_BLACK) end++;
            if (region->rects.size() >= size_t(MAX_REGION_RECTS)) return nullptr;
            region->rects.push_back({x, y, end, y + 1});
            x = end;
        }
    }
    return region;
}

void DeleteWindowShapeBitmap()
{
    g_windowShapeBitmap.reset();
    g_windowShapeBits = nullptr;
}

int32_t SetWindowShapeFromLayer(const LayerRecord* layer)
{
    const WindowRecord* main = g_windowRecords[0];
    DeleteWindowShapeBitmap();
    if (!main || !main->hwnd) return -1;
    g_windowShapeBitmap = CopyShape(layer);
    if (!g_windowShapeBitmap) return -1;
    g_windowShapeBits = g_windowShapeBitmap->pixels.data();
    std::unique_ptr<WindowRegion> region = BuildRegionFromBitmap(*g_windowShapeBitmap);
    if (!region) return -1;
    WindowSetShape(main->hwnd, region->rects.data(), int(region->rects.size()));
    return 0;
}

int32_t FlashWindowCaption(int window, uint32_t count, uint32_t timeout)
{
    return window ? WindowFlash(window, count, timeout) : -1;
}
