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

// One sliding average along a line of `count` pixels `step` bytes apart: out[i] is the average of the
// pixels from max(i - r, 0) to min(i + r, count - 1), channel by channel for the first `channels` bytes
// (sums divided by the pixel count, truncated). The window moves one pixel at a time, so its sums are
// the sums of the Part's averages exactly.
void SlidingAverage(uint8_t* out, size_t outStep, const uint8_t* in, size_t inStep, int64_t count, int64_t r,
                    int channels)
{
    uint64_t sum[4] = {};
    const int64_t firstHi = std::min(r, count - 1);
    for (int64_t i = 0; i <= firstHi; ++i)
        for (int c = 0; c < channels; ++c) sum[c] += in[size_t(i) * inStep + size_t(c)];
    for (int64_t i = 0; i < count; ++i) {
        const int64_t lo = std::max<int64_t>(i - r, 0), hi = std::min(i + r, count - 1);
        const uint64_t pixels = uint64_t(hi - lo + 1);
        uint8_t* d = out + size_t(i) * outStep;
        for (int c = 0; c < channels; ++c) d[c] = uint8_t(sum[c] / pixels);
        // Step to i + 1: the pixel at i + 1 + r comes in, the one at i - r goes out.
        if (i + 1 + r <= count - 1)
            for (int c = 0; c < channels; ++c) sum[c] += in[size_t(i + 1 + r) * inStep + size_t(c)];
        if (i - r >= 0)
            for (int c = 0; c < channels; ++c) sum[c] -= in[size_t(i - r) * inStep + size_t(c)];
    }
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
    if (!AllocFilterBuffer(scratch, region.width, region.height, FILTER_BUFFER_SCRATCH)) return -1;
    const int64_t r = std::max<int64_t>(value, 1);
    const int channels = alphaFlag ? 4 : 3;
    const size_t stride = size_t(region.width) * 4;
    // Along rows into the scratch image at the pixels' own places.
    for (int32_t y = region.y1; y <= region.y2; ++y)
        SlidingAverage(PixelAt(scratch.get(), region.width, region.x1, y), 4,
                       PixelAt(src, region.width, region.x1, y), 4, region.m, r, channels);
    // Along columns into the result.
    const size_t outStride = size_t(region.m) * 4;
    for (int32_t x = 0; x < region.m; ++x)
        SlidingAverage(out + size_t(x) * 4, outStride, PixelAt(scratch.get(), region.width, region.x1 + x, region.y1),
                       stride, region.n, r, channels);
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
