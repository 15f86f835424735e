// The shape of window 0 from a layer: its opaque black pixels are holes, row runs of the others are the
// rectangles the platform cuts the client area to.
#include <cstring>
#include <new>

#include "core/window_record.h"
#include "graphics/layer.h"
#include "platform/window.h"
#include "shell/window_script.h"

std::unique_ptr<ShapeBitmap> g_windowShapeBitmap;
uint8_t* g_windowShapeBits = nullptr;

namespace {

// Opaque black as a pixel's bytes B, G, R, A read in the machine's order.
uint32_t OpaqueBlack()
{
    const uint8_t bytes[4] = {0, 0, 0, 0xFF};
    uint32_t v;
    std::memcpy(&v, bytes, 4);
    return v;
}

uint32_t PixelAt(const uint8_t* row, int32_t x)
{
    uint32_t v;
    std::memcpy(&v, row + size_t(x) * 4, 4);
    return v;
}

// Sixteen pixels are read as four vectors of four; a block is passed over whole while none of its pixels
// ends the run, and the run's last pixels are then found one at a time.
using Pixels4 = uint32_t __attribute__((vector_size(16)));
constexpr int32_t BLOCK = 16;

Pixels4 Load4(const uint8_t* p)
{
    Pixels4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

bool AnyLane(Pixels4 lanes)
{
    uint64_t halves[2];
    std::memcpy(halves, &lanes, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

// The first pixel at or after x whose being opaque black is `black`, or the row's width.
int32_t RunEnd(const uint8_t* row, int32_t x, int32_t width, uint32_t blackValue, bool black)
{
    const Pixels4 k = {blackValue, blackValue, blackValue, blackValue};
    for (; x + BLOCK <= width; x += BLOCK) {
        const uint8_t* p = row + size_t(x) * 4;
        const Pixels4 a = Load4(p), b = Load4(p + 16), c = Load4(p + 32), d = Load4(p + 48);
        const Pixels4 hits = black ? Pixels4((a == k) | (b == k) | (c == k) | (d == k))
                                   : Pixels4((a != k) | (b != k) | (c != k) | (d != k));
        if (AnyLane(hits)) break;
    }
    while (x < width && (PixelAt(row, x) == blackValue) != black) x++;
    return x;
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
    const uint32_t black = OpaqueBlack();
    for (int32_t y = 0; y < bitmap.height; y++) {
        const uint8_t* row = bitmap.pixels.data() + size_t(y) * size_t(bitmap.width) * 4;
        for (int32_t x = RunEnd(row, 0, bitmap.width, black, false); x < bitmap.width;) {
            const int32_t end = RunEnd(row, x + 1, bitmap.width, black, true);
            if (region->rects.size() >= size_t(MAX_REGION_RECTS)) return nullptr;
            region->rects.push_back({x, y, end, y + 1});
            x = RunEnd(row, end, bitmap.width, black, false);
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
