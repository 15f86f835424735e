// Filters that move pixels whole: the region copy, mirror left to right and flip top to bottom.
#include <cstring>

#include "graphics/layer_ops.h"
#include "graphics/pixel_filters.h"

int CopyRegionPixels(uint8_t* out, const uint8_t* src, const FilterRegion& region)
{
    CopyPixelRect(out, src, region.x1, region.y1, region.x2, region.y2, region.width, region.height, region.m);
    return 0;
}

int MirrorHorizontal(uint8_t* out, const uint8_t* src, const FilterRegion& region)
{
    // Result (x - x1, y - y1) = source (W - 1 - x, y): the region of the mirrored layer.
    const size_t stride = size_t(region.width) * 4;
    for (int32_t y = 0; y < region.n; ++y) {
        const uint8_t* s = src + (size_t(region.y1) + size_t(y)) * stride +
                           (size_t(region.width) - 1 - size_t(region.x1)) * 4;
        uint8_t* d = out + size_t(y) * size_t(region.m) * 4;
        for (int32_t x = 0; x < region.m; ++x, s -= 4, d += 4) std::memcpy(d, s, 4);
    }
    return 0;
}

int FlipVertical(uint8_t* out, const uint8_t* src, const FilterRegion& region)
{
    // Result (x - x1, y - y1) = source (x, y1 + y2 - y): the flipped region.
    const size_t stride = size_t(region.width) * 4, row = size_t(region.m) * 4;
    for (int32_t y = 0; y < region.n; ++y)
        std::memcpy(out + size_t(y) * row, src + size_t(region.y2 - y) * stride + size_t(region.x1) * 4, row);
    return 0;
}
