// Pixel filters: colour, neighbourhood, diffusion, mirror, flip and fill filters over an inclusive region
// of a source layer, writing the result into the source itself or into an output layer.
#pragma once
#include <cstddef>
#include <cstdint>

#include "graphics/layer.h"

struct ObjectNode;

// Filter numbers of ApplyPixelFilter.
enum PixelFilter {
    FILTER_BRIGHTNESS = 1,
    FILTER_BOX_BLUR = 2,
    FILTER_COPY_WITH_ATTRIBUTES = 3,
    FILTER_COPY = 4,
    FILTER_DIFFUSE = 5,
    FILTER_MIRROR = 6,
    FILTER_COLOR_BALANCE = 7,
    FILTER_THRESHOLD = 13,
    FILTER_MOSAIC = 14,
    FILTER_FILL = 15,
    FILTER_NEGATIVE = 18,
    FILTER_SATURATION = 20,
    FILTER_FLIP = 28,
    FILTER_SEPIA = 29
};

// Fill types of FILTER_FILL.
constexpr int32_t FILL_OPAQUE_COLOUR = 1;  // pixel = 0xFF000000 | (value & 0xFFFFFF)
constexpr int32_t FILL_ALPHA_BYTE = 2;     // A = value & 0xFF
constexpr int32_t FILL_PIXEL = 3;          // pixel = value

// Runs one filter over the region (x1, y1)-(x2, y2), inclusive, of the source's image. Layer mode 0
// writes the result into the source (for every filter but threshold and fill the source becomes the
// region's m x n image); 1 or 2 gives it to the output node's layer. 0 on success, also when nothing
// happens: a NULL source, a source without pixels, a filter number outside the table, a fill type
// outside 1..3, a region that is empty, reversed or not inside the source, or a mode of 1 or 2 without an
// output layer. -1 when a buffer cannot be had (104030, fatal), with both layers unchanged.
int ApplyPixelFilter(int32_t filter, ObjectNode* source, ObjectNode* output, int32_t x1, int32_t y1, int32_t x2,
                     int32_t y2, int32_t value, int32_t layerMode, int32_t fillType);

// The region of a filter: inclusive corners inside the source, the source's width W and height H, and
// the region's m columns and n rows. Region results are m x n images in which region pixel (x, y) sits
// at (x - x1, y - y1); threshold and fill work on W x H images.
struct FilterRegion {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int32_t width = 0, height = 0;
    int32_t m = 0, n = 0;
};

// The routines. `out` is the result buffer (an m x n region result), `src` the source's W x H pixels;
// each answers 0, or -1 after 104030 when its scratch buffer cannot be had (out is then partly written).
int AdjustBrightness(uint8_t* out, const uint8_t* src, const FilterRegion& region, int32_t value);
int BoxBlur(uint8_t* out, const uint8_t* src, const FilterRegion& region, int32_t value, uint8_t alphaFlag);
int CopyRegionPixels(uint8_t* out, const uint8_t* src, const FilterRegion& region);
int DiffusePixels(uint8_t* out, const uint8_t* src, const FilterRegion& region, int32_t value);
int MirrorHorizontal(uint8_t* out, const uint8_t* src, const FilterRegion& region);
int ApplyColorBalance(uint8_t* out, const uint8_t* src, const FilterRegion& region, int32_t value);
int ApplyMosaic(uint8_t* out, const uint8_t* src, const FilterRegion& region, int32_t value);
int InvertColors(uint8_t* out, const uint8_t* src, const FilterRegion& region);
int AdjustSaturation(uint8_t* out, const uint8_t* src, const FilterRegion& region, int32_t value);
int FlipVertical(uint8_t* out, const uint8_t* src, const FilterRegion& region);
int ApplySepia(uint8_t* out, const uint8_t* src, const FilterRegion& region, int32_t value);
// Threshold and fill change the region of a W x H image: `out` when given (it already holds a copy of
// the source), else the source's own pixels.
int ThresholdMono(uint8_t* out, uint8_t* src, const FilterRegion& region, int32_t value);
// Sets flagRecord's alpha flag for fill types 2 and 3.
int FillLayerRect(uint8_t* out, uint8_t* src, const FilterRegion& region, int32_t value, LayerRecord* flagRecord,
                  int32_t fillType);

// The diffusion filter's generator: the C standard's sample recurrence next = next x 1103515245 + 12345
// (32 bits), each number (next / 65536) mod 32768. Start-up seeds it with the calendar time; unseeded it
// starts from 1.
void SeedDiffusionRandom(uint32_t seed);
// The next number, 0..32767.
int32_t NextDiffusionRandom();
// Test seam: while set, NextDiffusionRandom answers what next gives instead.
void SetDiffusionRandomSource(int32_t (*next)());

// Calls fn(s, d) for every region pixel s of src and its place d in the m x n result out.
template <class Fn>
void ForEachRegionPixel(uint8_t* out, const uint8_t* src, const FilterRegion& region, Fn fn)
{
    const size_t stride = size_t(region.width) * 4, m = size_t(region.m);
    for (int32_t y = 0; y < region.n; ++y) {
        const uint8_t* s = src + (size_t(region.y1) + size_t(y)) * stride + size_t(region.x1) * 4;
        uint8_t* d = out + size_t(y) * m * 4;
        for (size_t x = 0; x < m; ++x, s += 4, d += 4) fn(s, d);
    }
}
