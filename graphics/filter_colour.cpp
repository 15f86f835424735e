// Per-pixel colour filters: brightness, colour balance, threshold, fills, negative, saturation and sepia.
// Every one changes B, G and R alike and copies A, except the fills.
#include <algorithm>
#include <cstring>

#include "graphics/blend_tables.h"
#include "graphics/pixel_filters.h"

namespace {

// The result of a table lookup for each of B, G, R; A copied.
void MapColours(uint8_t* out, const uint8_t* src, const FilterRegion& region, const uint8_t (&table)[3][256])
{
    ForEachRegionPixel(out, src, region, [&](const uint8_t* s, uint8_t* d) {
        d[0] = table[0][s[0]];
        d[1] = table[1][s[1]];
        d[2] = table[2][s[2]];
        d[3] = s[3];
    });
}

// The part of the region's row y of a W-wide image: its first pixel.
uint8_t* RegionRow(uint8_t* image, const FilterRegion& region, int32_t y)
{
    return image + (size_t(y) * size_t(region.width) + size_t(region.x1)) * 4;
}

// (sum) / 3 for every sum of three bytes.
struct ThirdTable {
    uint8_t third[766];
    ThirdTable()
    {
        for (int i = 0; i < 766; ++i) third[i] = uint8_t(i / 3);
    }
};
const ThirdTable g_thirds;

}  // namespace

int AdjustBrightness(uint8_t* out, const uint8_t* src, const FilterRegion& region, int32_t value)
{
    // From 128 up the shared saturating-add table gives min(c + v - 128, 255); an index past its end is 255.
    uint8_t table[3][256];
    const int64_t shift = int64_t(value) - 128;
    for (int c = 0; c < 256; ++c) {
        const int64_t sum = c + shift;
        uint8_t v;
        if (value >= 128)
            v = sum <= 510 ? g_addLut[sum] : 255;
        else
            v = uint8_t(std::max<int64_t>(sum, 0));
        table[0][c] = table[1][c] = table[2][c] = v;
    }
    MapColours(out, src, region, table);
    return 0;
}

int ApplyColorBalance(uint8_t* out, const uint8_t* src, const FilterRegion& region, int32_t value)
{
    // Table 0 is blue (bits 0-7), 1 green (bits 8-15), 2 red (bits 16-23).
    uint8_t table[3][256];
    for (int channel = 0; channel < 3; ++channel) {
        const int32_t k = int32_t((uint32_t(value) >> (8 * channel)) & 0xFF);
        const int32_t up = k >= 128 ? k - 128 : 0, down = k <= 128 ? 128 - k : 0;
        for (int32_t c = 0; c < 256; ++c) {
            const int32_t delta = ((up * (255 - c)) >> 7) - ((down * c) >> 7);
            table[channel][c] = uint8_t(c + delta);
        }
    }
    MapColours(out, src, region, table);
    return 0;
}

int InvertColors(uint8_t* out, const uint8_t* src, const FilterRegion& region)
{
    ForEachRegionPixel(out, src, region, [](const uint8_t* s, uint8_t* d) {
        d[0] = uint8_t(255 - s[0]);
        d[1] = uint8_t(255 - s[1]);
        d[2] = uint8_t(255 - s[2]);
        d[3] = s[3];
    });
    return 0;
}

int ApplySepia(uint8_t* out, const uint8_t* src, const FilterRegion& region, int32_t)
{
    // 20-bit fixed point: the offsets are 44.2, 0.2743 and 17.88 grey levels.
    auto level = [](int64_t scaled) { return uint8_t(std::clamp<int64_t>(scaled >> 20, 0, 255)); };
    ForEachRegionPixel(out, src, region, [&](const uint8_t* s, uint8_t* d) {
        const int64_t l = (117 * int64_t(s[0]) + 601 * int64_t(s[1]) + 306 * int64_t(s[2])) * 1024;
        d[0] = level(l - 46347025);
        d[1] = level(l - 287585);
        d[2] = level(l + 18748416);
        d[3] = s[3];
    });
    return 0;
}

int AdjustSaturation(uint8_t* out, const uint8_t* src, const FilterRegion& region, int32_t value)
{
    // scaled[d + 255] = (d x s) >> 7 for the difference d of a channel and the grey level.
    const bool toward = value < 128;
    const int64_t s = toward ? 128 - int64_t(value) : int64_t(value) - 128;
    int64_t scaled[511];
    for (int64_t d = -255; d <= 255; ++d) scaled[d + 255] = (d * s) >> 7;

    if (toward) {
        ForEachRegionPixel(out, src, region, [&](const uint8_t* p, uint8_t* q) {
            const int64_t g = g_thirds.third[p[0] + p[1] + p[2]];
            for (int i = 0; i < 3; ++i) q[i] = uint8_t(p[i] + scaled[g - p[i] + 255]);
            q[3] = p[3];
        });
        return 0;
    }
    ForEachRegionPixel(out, src, region, [&](const uint8_t* p, uint8_t* q) {
        const int64_t g = g_thirds.third[p[0] + p[1] + p[2]];
        // The gain is limited so that no channel leaves 0..255 (divisions truncate toward zero).
        int64_t t = s;
        for (int i = 0; i < 3; ++i) {
            const int64_t c = p[i];
            if (c + scaled[c - g + 255] > 255) t = std::min(t, ((255 - c) * 128) / (c - g));
        }
        for (int i = 0; i < 3; ++i) {
            const int64_t c = p[i];
            if (c + scaled[c - g + 255] < 0) t = std::min(t, (-c * 128) / (c - g));
        }
        for (int i = 0; i < 3; ++i) {
            const int64_t c = p[i];
            q[i] = uint8_t(c + (((c - g) * t) >> 7));
        }
        q[3] = p[3];
    });
    return 0;
}

int ThresholdMono(uint8_t* out, uint8_t* src, const FilterRegion& region, int32_t value)
{
    uint8_t* target = out ? out : src;
    const int64_t limit = 3 * int64_t(value);
    for (int32_t y = region.y1; y <= region.y2; ++y) {
        const uint8_t* s = RegionRow(src, region, y);
        uint8_t* d = RegionRow(target, region, y);
        for (int32_t x = 0; x < region.m; ++x, s += 4, d += 4) {
            const uint8_t level = int64_t(s[0]) + s[1] + s[2] >= limit ? 255 : 0;
            d[0] = d[1] = d[2] = level;
            d[3] = s[3];
        }
    }
    return 0;
}

int FillLayerRect(uint8_t* out, uint8_t* src, const FilterRegion& region, int32_t value, LayerRecord* flagRecord,
                  int32_t fillType)
{
    uint8_t* target = out ? out : src;
    const uint32_t pixel =
        fillType == FILL_OPAQUE_COLOUR ? 0xFF000000u | (uint32_t(value) & 0xFFFFFFu) : uint32_t(value);
    const uint8_t alpha = uint8_t(uint32_t(value) & 0xFF);
    for (int32_t y = region.y1; y <= region.y2; ++y) {
        uint8_t* d = RegionRow(target, region, y);
        for (int32_t x = 0; x < region.m; ++x, d += 4) {
            if (fillType == FILL_ALPHA_BYTE)
                d[3] = alpha;
            else
                std::memcpy(d, &pixel, 4);
        }
    }
    if (flagRecord && (fillType == FILL_ALPHA_BYTE || fillType == FILL_PIXEL)) {
        const uint8_t filledAlpha = fillType == FILL_ALPHA_BYTE ? alpha : uint8_t(pixel >> 24);
        const bool partial = region.m < region.width || region.n < region.height;
        flagRecord->hasAlpha = filledAlpha != 255 || partial ? 1 : 0;
    }
    return 0;
}
