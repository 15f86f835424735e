// Layer images: allocation by the PixelBuffer size rule, the neutral transparent pixel, and the frame
// clock restart after a load.
#include <cstdlib>

#include "core/error_codes.h"
#include "core/errors.h"
#include "graphics/layer.h"
#include "platform/system.h"
#include "resource/error_codes.h"

namespace {

// The neutral transparent pixel 0x00808080: B, G, R 0x80, A 0.
constexpr uint8_t NEUTRAL_GREY = 0x80;

void ReportNoPixels(const char* name)
{
    if (name)
        ReportErrorF(ERR_OUT_OF_MEMORY, 1, name);
    else
        ReportError(ERR_NO_MEMORY_TO_LOAD, 1);
}

bool (*g_pixelAllocRefusal)(int32_t width, int32_t height) = nullptr;

}  // namespace

void SetLayerPixelsAllocRefusal(bool (*refuse)(int32_t width, int32_t height)) { g_pixelAllocRefusal = refuse; }

uint8_t* ResizeLayerPixels(PixelBuffer& pixels, int32_t width, int32_t height)
{
    // The size is computed in 64 bits and refused for a negative side: scripts choose these sizes.
    int64_t bytes = PixelBufferBytes(width, height);
    const bool refused = g_pixelAllocRefusal && g_pixelAllocRefusal(width, height);
    void* resized =
        !refused && bytes > 0 && uint64_t(bytes) <= SIZE_MAX ? std::realloc(pixels.get(), size_t(bytes)) : nullptr;
    if (!resized) return nullptr;
    // Images and canvases are read whole every frame they are drawn: large pages spare most of the
    // address translations of a large one.
    MemoryPreferLargePages(resized, size_t(bytes));
    (void)pixels.release();
    pixels.reset(static_cast<uint8_t*>(resized));
    return pixels.get();
}

uint8_t* AllocLayerPixels(PixelBuffer& pixels, int32_t width, int32_t height, const char* name)
{
    if (uint8_t* resized = ResizeLayerPixels(pixels, width, height)) return resized;
    ReportNoPixels(name);
    return nullptr;
}

void NormalizeTransparentPixels(LayerRecord* record)
{
    if (!record || !record->pixels || record->width <= 0 || record->height <= 0) return;
    uint8_t* p = record->pixels.get();
    size_t count = size_t(record->width) * size_t(record->height);
    for (size_t i = 0; i < count; ++i, p += 4) {
        if (p[3] != 0) continue;
        p[0] = p[1] = p[2] = NEUTRAL_GREY;
    }
}

namespace {
void (*g_frameClockReset)() = nullptr;
}

void SetFrameClockReset(void (*reset)()) { g_frameClockReset = reset; }

void ResetFrameClock()
{
    if (g_frameClockReset) g_frameClockReset();
}
