// The area reductions on the calling thread: 2 x 2 bilinear supersampling, 4 x 4 and 2 x 2 area
// averaging. Each writes nothing when the target is larger than the rectangle in either direction.
// A target row (column) whose first sample row (column) lies outside the source is cleared; so is an
// averaged pixel any of whose samples lies outside (the samples of the last inside column may lie past
// the row, and those of the last rows past the buffer).
#include <mutex>

#include "core/config.h"
#include "graphics/render_worker.h"
#include "graphics/scale_images.h"
#include "graphics/scale_rows.h"
#include "graphics/span_kernels.h"

namespace {

// A reduction sampling `samples` points per target pixel and side: its tables must hold samples x size
// entries.
bool ReductionFits(int32_t dstW, int32_t dstH, int32_t samples)
{
    return dstW > 0 && dstH > 0 && dstW <= SCALE_TABLE_SIZE / samples && dstH <= SCALE_TABLE_SIZE / samples;
}

// The run of target indices k whose sample origin + (table[k x stride] >> shift) lies inside [0, limit).
InsideRun SampleRun(const int64_t* table, int32_t stride, int64_t origin, int32_t count, int32_t limit,
                    int32_t shift)
{
    auto inside = [&](int32_t k) {
        const int64_t p = origin + (table[size_t(k) * size_t(stride)] >> shift);
        return p >= 0 && p < limit;
    };
    int32_t first = 0;
    while (first < count && !inside(first)) first++;
    int32_t end = first;
    while (end < count && inside(end)) end++;
    if (first == end) first = end = count;
    return {first, end};
}

// The rectangle's sides, in 64 bits.
struct Extent {
    int64_t w, h;
};
Extent RectExtent(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    return {int64_t(x2) - x1 + 1, int64_t(y2) - y1 + 1};
}

// The image the averaging reductions sample: source pixel (x1 + col[k], y1 + row[m]), or none outside.
struct AreaSampler {
    const uint8_t* source;
    int64_t x1, y1;
    int32_t width, height;
    const uint8_t* At(int32_t k, int32_t m) const
    {
        const int64_t x = x1 + g_scaleColTable[k], y = y1 + g_scaleRowTable[m];
        if (x < 0 || y < 0 || x >= width || y >= height) return nullptr;
        return source + (size_t(y) * size_t(width) + size_t(x)) * 4;
    }
};

// Clears the target rows and columns outside the runs; the pixels in between are the caller's.
void ClearOutside(uint8_t* target, int32_t dstW, int32_t dstH, InsideRun columns, InsideRun rows)
{
    ClearOutsideRows(target, dstW, dstH, rows);
    for (int32_t i = rows.first; i < rows.end; i++) ClearOutsideColumns(target + size_t(i) * size_t(dstW) * 4, dstW, columns);
}

void ClearPixel(uint8_t* p) { p[0] = p[1] = p[2] = p[3] = 0; }

// The common start of a reduction taking `samples` points per target pixel and side: checks the sizes,
// fills both tables with `fill`, finds the runs whose first samples lie inside the source (positions
// shifted right by `shift`) and clears the target outside them. False when the reduction writes nothing.
struct ReductionRuns {
    InsideRun columns, rows;
};
bool StartReduction(void (*fill)(int64_t*, int32_t, int64_t), int32_t samples, int32_t shift, uint8_t* target,
                    int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t sourceWidth, int32_t sourceHeight,
                    int32_t dstW, int32_t dstH, ReductionRuns* runs)
{
    const Extent r = RectExtent(x1, y1, x2, y2);
    if (!ReductionFits(dstW, dstH, samples) || r.w < dstW || r.h < dstH) return false;
    fill(g_scaleColTable, samples * dstW, r.w);
    fill(g_scaleRowTable, samples * dstH, r.h);
    runs->columns = SampleRun(g_scaleColTable, samples, x1, dstW, sourceWidth, shift);
    runs->rows = SampleRun(g_scaleRowTable, samples, y1, dstH, sourceHeight, shift);
    ClearOutside(target, dstW, dstH, runs->columns, runs->rows);
    return true;
}

// One bilinear sample of the supersampling at offsets (cx, cy) in 1/256 pixel from the rectangle.
int32_t SuperSample(const uint8_t* source, size_t stride, int64_t x1, int64_t y1, int64_t cx, int64_t cy, int c)
{
    const uint8_t* p00 = source + size_t(y1 + (cy >> 8)) * stride + size_t(x1 + (cx >> 8)) * 4 + c;
    const int32_t f = int32_t(cx & 255), g = int32_t(cy & 255);
    const int32_t a = p00[0] + (((p00[4] - p00[0]) * f) >> 8);
    const int32_t b = p00[stride] + (((p00[stride + 4] - p00[stride]) * f) >> 8);
    return (a + (((b - a) * g) >> 8)) & 255;
}

}  // namespace

// The samples of a computed pixel lie between its own first ones and the next pixel's, which are
// inside; their right and lower neighbours fall at most into the next row or the spare row.
void ScaleDownBilinear2x2(uint8_t* target, const uint8_t* source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                          int32_t sourceWidth, int32_t sourceHeight, int32_t dstW, int32_t dstH)
{
    std::lock_guard<std::recursive_mutex> lock(g_renderPostLock);
    ReductionRuns runs;
    if (!StartReduction(FillSubpixelTable, 2, 8, target, x1, y1, x2, y2, sourceWidth, sourceHeight, dstW, dstH, &runs))
        return;
    const InsideRun columns = runs.columns, rows = runs.rows;
    const size_t stride = size_t(sourceWidth) * 4;
    for (int32_t i = rows.first; i + 2 < rows.end; i++) {
        uint8_t* out = target + size_t(i) * size_t(dstW) * 4;
        for (int32_t j = columns.first; j + 1 < columns.end; j++)
            for (int c = 0; c < 4; c++) {
                int32_t sum = 0;
                for (int k = 0; k < 2; k++)
                    for (int m = 0; m < 2; m++)
                        sum += SuperSample(source, stride, x1, y1, g_scaleColTable[2 * j + k], g_scaleRowTable[2 * i + m], c);
                out[size_t(j) * 4 + c] = uint8_t(sum >> 2);
            }
    }
}

void ScaleDownAverage4x4(uint8_t* target, const uint8_t* source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                         int32_t sourceWidth, int32_t sourceHeight, int32_t dstW, int32_t dstH)
{
    std::lock_guard<std::recursive_mutex> lock(g_renderPostLock);
    ReductionRuns runs;
    if (!StartReduction(FillAreaTable, 4, 0, target, x1, y1, x2, y2, sourceWidth, sourceHeight, dstW, dstH, &runs))
        return;
    const InsideRun columns = runs.columns, rows = runs.rows;
    const AreaSampler at{source, x1, y1, sourceWidth, sourceHeight};
    for (int32_t i = rows.first; i < rows.end; i++) {
        const int32_t sampleRows = i + 1 < rows.end ? 4 : 1;
        uint8_t* out = target + size_t(i) * size_t(dstW) * 4;
        for (int32_t j = columns.first; j < columns.end; j++) {
            uint8_t* o = out + size_t(j) * 4;
            const uint8_t* p[8];
            bool inside = true;
            for (int m = 0; m < sampleRows; m++)
                for (int k = 0; k < 2; k++) inside = (p[2 * m + k] = at.At(4 * j + 2 * k, 4 * i + m)) && inside;
            if (!inside) {
                ClearPixel(o);
                continue;
            }
            for (int c = 0; c < 4; c++) {
                int32_t sum = 0;
                for (int n = 0; n < 2 * sampleRows; n++) sum += p[n][c];
                o[c] = uint8_t(sampleRows == 4 ? sum >> 3 : sum >> 1);
            }
        }
    }
}

void ScaleDownAverage2x2(uint8_t* target, const uint8_t* source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                         int32_t sourceWidth, int32_t sourceHeight, int32_t dstW, int32_t dstH)
{
    std::lock_guard<std::recursive_mutex> lock(g_renderPostLock);
    ReductionRuns runs;
    if (!StartReduction(FillAreaTable, 2, 0, target, x1, y1, x2, y2, sourceWidth, sourceHeight, dstW, dstH, &runs))
        return;
    const InsideRun columns = runs.columns, rows = runs.rows;
    const AreaSampler at{source, x1, y1, sourceWidth, sourceHeight};
    const bool rounded = g_cpuHasSse && g_useSseKernels;
    auto avg = [](int32_t x, int32_t y) { return (x + y + 1) >> 1; };
    for (int32_t i = rows.first; i < rows.end; i++) {
        const bool last = i + 1 == rows.end;
        uint8_t* out = target + size_t(i) * size_t(dstW) * 4;
        for (int32_t j = columns.first; j < columns.end; j++) {
            uint8_t* o = out + size_t(j) * 4;
            const uint8_t* a = at.At(2 * j, 2 * i);
            const uint8_t* b = at.At(2 * j + 1, 2 * i);
            const uint8_t* cc = last ? a : at.At(2 * j, 2 * i + 1);
            const uint8_t* d = last ? a : at.At(2 * j + 1, 2 * i + 1);
            if (!a || !b || !cc || !d) {
                ClearPixel(o);
                continue;
            }
            for (int c = 0; c < 4; c++) {
                if (last)
                    o[c] = uint8_t((a[c] + b[c]) >> 1);
                else if (rounded)
                    o[c] = uint8_t(avg(avg(avg(a[c], b[c]), cc[c]), d[c]));
                else
                    o[c] = uint8_t((a[c] + b[c] + cc[c] + d[c]) >> 2);
            }
        }
    }
}
