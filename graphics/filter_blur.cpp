// Neighbourhood filters: the two-pass box blur and the mosaic.
#include <algorithm>

#include "graphics/pixel_filters.h"

namespace {

uint8_t* PixelAt(uint8_t* image, int32_t width, int64_t x, int64_t y)
{
    return image + (size_t(y) * size_t(width) + size_t(x)) * 4;
}
const uint8_t* PixelAt(const uint8_t* image, int32_t width, int64_t x, int64_t y)
{
    return image + (size_t(y) * size_t(width) + size_t(x)) * 4;
}

// sum / pixels, in 32 bits whenever both fit there (the usual case, and much the faster division).
uint8_t Average(uint64_t sum, uint64_t pixels)
{
    return uint8_t((sum | pixels) >> 32 ? sum / pixels : uint32_t(sum) / uint32_t(pixels));
}

// Box averages over windows that slide one pixel at a time, so that their sums are the sums of the
// Part's averages exactly: each output is the window's channel sums divided by its pixel count, truncated.
// Channels is 4 when the alpha byte is averaged too, else 3.

// Along one row of `count` pixels: out[i] averages in[max(i - r, 0) .. min(i + r, count - 1)].
template <int Channels>
void AverageAlongRow(uint8_t* out, const uint8_t* in, int64_t count, int64_t r)
{
    uint64_t sum[4] = {};
    for (int64_t i = 0; i <= std::min(r, count - 1); ++i)
        for (int c = 0; c < Channels; ++c) sum[c] += in[size_t(i) * 4 + size_t(c)];
    for (int64_t i = 0; i < count; ++i) {
        const int64_t lo = std::max<int64_t>(i - r, 0), hi = std::min(i + r, count - 1);
        const uint64_t pixels = uint64_t(hi - lo + 1);
        for (int c = 0; c < Channels; ++c) out[size_t(i) * 4 + size_t(c)] = Average(sum[c], pixels);
        // Step to i + 1: the pixel at i + 1 + r comes in, the one at i - r goes out.
        if (i + 1 + r <= count - 1)
            for (int c = 0; c < Channels; ++c) sum[c] += in[size_t(i + 1 + r) * 4 + size_t(c)];
        if (i - r >= 0)
            for (int c = 0; c < Channels; ++c) sum[c] -= in[size_t(i - r) * 4 + size_t(c)];
    }
}

// Down a strip of `columns` (at most STRIP) neighbouring columns of `rows` rows, `inStride` and
// `outStride` bytes apart: out row k averages in rows max(k - r, 0) .. min(k + r, rows - 1).
constexpr int32_t STRIP = 64;
template <int Channels>
void AverageDownStrip(uint8_t* out, size_t outStride, const uint8_t* in, size_t inStride, int32_t columns,
                      int64_t rows, int64_t r)
{
    uint64_t sum[STRIP][4] = {};
    auto add = [&](int64_t row, bool remove) {
        const uint8_t* p = in + size_t(row) * inStride;
        for (int32_t x = 0; x < columns; ++x, p += 4)
            for (int c = 0; c < Channels; ++c) {
                if (remove)
                    sum[x][c] -= p[c];
                else
                    sum[x][c] += p[c];
            }
    };
    for (int64_t k = 0; k <= std::min(r, rows - 1); ++k) add(k, false);
    for (int64_t k = 0; k < rows; ++k) {
        const int64_t lo = std::max<int64_t>(k - r, 0), hi = std::min(k + r, rows - 1);
        const uint64_t pixels = uint64_t(hi - lo + 1);
        uint8_t* d = out + size_t(k) * outStride;
        for (int32_t x = 0; x < columns; ++x, d += 4)
            for (int c = 0; c < Channels; ++c) d[c] = Average(sum[x][c], pixels);
        if (k + 1 + r <= rows - 1) add(k + 1 + r, false);
        if (k - r >= 0) add(k - r, true);
    }
}

template <int Channels>
void BlurPasses(uint8_t* out, const uint8_t* src, uint8_t* scratch, const FilterRegion& region, int64_t r)
{
    // Along rows into the scratch image at the pixels' own places, then down the columns into the result.
    const size_t stride = size_t(region.width) * 4, outStride = size_t(region.m) * 4;
    for (int32_t y = region.y1; y <= region.y2; ++y)
        AverageAlongRow<Channels>(PixelAt(scratch, region.width, region.x1, y),
                                  PixelAt(src, region.width, region.x1, y),
                                  region.m, r);
    for (int32_t x = 0; x < region.m; x += STRIP)
        AverageDownStrip<Channels>(out + size_t(x) * 4, outStride,
                                   PixelAt(scratch, region.width, int64_t(region.x1) + x, region.y1), stride,
                                   std::min(STRIP, region.m - x), region.n, r);
}

// floor(a / b) for b > 0.
int64_t FloorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    if (a % b != 0 && a < 0) --q;
    return q;
}

// The last coordinate of the mosaic block that holds `at`, cut at `last`.
int64_t BlockEnd(int64_t at, int64_t line, int64_t f, int64_t last)
{
    const int64_t start = line + FloorDiv(at - line, f) * f;
    return std::min(start + f - 1, last);
}

}  // namespace

int BoxBlur(uint8_t* out, const uint8_t* src, const FilterRegion& region, int32_t value, uint8_t alphaFlag)
{
    PixelBuffer scratch;
    if (!AllocLayerPixels(scratch, region.width, region.height, nullptr)) return -1;  // 104030 reported
    const int64_t r = std::max<int64_t>(value, 1);
    if (alphaFlag)
        BlurPasses<4>(out, src, scratch.get(), region, r);
    else
        BlurPasses<3>(out, src, scratch.get(), region, r);
    if (!alphaFlag)
        ForEachRegionPixel(out, src, region, [](const uint8_t* s, uint8_t* d) { d[3] = s[3]; });
    return 0;
}

int ApplyMosaic(uint8_t* out, const uint8_t* src, const FilterRegion& region, int32_t value)
{
    // Grid lines through (x2 + 1) / 2 and (y2 + 1) / 2 every f pixels; blocks cut at the region's edges.
    const int64_t f = std::max<int64_t>(value, 1);
    const int64_t lineX = (int64_t(region.x2) + 1) / 2, lineY = (int64_t(region.y2) + 1) / 2;
    const size_t outStride = size_t(region.m) * 4;
    for (int64_t top = region.y1; top <= region.y2;) {
        const int64_t bottom = BlockEnd(top, lineY, f, region.y2);
        for (int64_t left = region.x1; left <= region.x2;) {
            const int64_t right = BlockEnd(left, lineX, f, region.x2);
            uint64_t sum[3] = {};
            for (int64_t y = top; y <= bottom; ++y)
                for (int64_t x = left; x <= right; ++x) {
                    const uint8_t* s = PixelAt(src, region.width, x, y);
                    sum[0] += s[0], sum[1] += s[1], sum[2] += s[2];
                }
            const uint64_t pixels = uint64_t(bottom - top + 1) * uint64_t(right - left + 1);
            const uint8_t mean[3] = {uint8_t(sum[0] / pixels), uint8_t(sum[1] / pixels), uint8_t(sum[2] / pixels)};
            for (int64_t y = top; y <= bottom; ++y)
                for (int64_t x = left; x <= right; ++x) {
                    const uint8_t* s = PixelAt(src, region.width, x, y);
                    uint8_t* d = out + size_t(y - region.y1) * outStride + size_t(x - region.x1) * 4;
                    d[0] = mean[0], d[1] = mean[1], d[2] = mean[2], d[3] = s[3];
                }
            left = right + 1;
        }
        top = bottom + 1;
    }
    return 0;
}
