// The box reduction on the render workers (job kind 41): the factor f = source width / dstW in both
// directions; each target pixel is the mean of its f x f block, computed with 64-bit sums. A block that
// is not wholly inside the source, and every pixel when f is 0 (a target wider than the source), gives
// 0x00000000. With f = 2 a row is one call of the span kernel SPAN_DOWNSCALE_2X2, whose result follows
// the kernel level.
#include <cstring>
#include <mutex>

#include "graphics/render_worker.h"
#include "graphics/scale_images.h"
#include "graphics/scale_rows.h"
#include "graphics/span_kernels.h"

namespace {

// The target columns whose block [x1 + j f, x1 + j f + f) lies inside [0, width).
InsideRun BlockColumns(int64_t x1, int64_t f, int32_t dstW, int32_t width)
{
    int32_t first = 0;
    while (first < dstW && x1 + first * f < 0) first++;
    int32_t end = first;
    while (end < dstW && x1 + end * f + f <= width) end++;
    if (first == end) first = end = dstW;
    return {first, end};
}

void AverageBlocks(uint8_t* out, const uint8_t* source, int64_t bx, int64_t by, int64_t f, int32_t width,
                   InsideRun columns)
{
    const int64_t area = f * f;
    for (int32_t j = columns.first; j < columns.end; j++) {
        uint64_t sum[4] = {};
        for (int64_t y = by; y < by + f; y++) {
            const uint8_t* p = source + (size_t(y) * size_t(width) + size_t(bx + j * f)) * 4;
            for (int64_t x = 0; x < f; x++, p += 4)
                for (int c = 0; c < 4; c++) sum[c] += p[c];
        }
        for (int c = 0; c < 4; c++) out[size_t(j) * 4 + c] = uint8_t(sum[c] / uint64_t(area));
    }
}

}  // namespace

void DispatchDownscaleJob(uint8_t* target, const uint8_t* source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                          int32_t sourceWidth, int32_t sourceHeight, int32_t dstW, int32_t dstH)
{
    std::lock_guard<std::recursive_mutex> lock(g_renderPostLock);
    if (dstW <= 0 || dstH <= 0) return;
    PostRenderJob(MakeScaleJob(JOB_SHRINK_BOX, target, source, x1, y1, x2, y2, sourceWidth, sourceHeight, dstW, dstH,
                               {0, dstW}),
                  0, dstH);
}

int RunBoxShrinkJob(const RenderJob& job)
{
    const int32_t dstW = job.targetWidth;
    const int64_t f = job.sourceWidth / dstW;
    const InsideRun columns = f > 0 ? BlockColumns(job.scaleLeft, f, dstW, job.sourceWidth) : InsideRun{dstW, dstW};
    for (int32_t i = job.firstRow; i < job.endRow; i++) {
        uint8_t* out = job.targetImage + size_t(i) * size_t(dstW) * 4;
        const int64_t by = job.scaleTop + i * f;
        if (f == 0 || by < 0 || by + f > job.sourceHeight) {
            std::memset(out, 0, size_t(dstW) * 4);
            continue;
        }
        ClearOutsideColumns(out, dstW, columns);
        if (columns.first == columns.end) continue;
        if (f == 2) {
            const uint8_t* row = job.sourceImage +
                                 (size_t(by) * size_t(job.sourceWidth) + size_t(job.scaleLeft + 2 * columns.first)) * 4;
            SpanKernel<SPAN_DOWNSCALE_2X2>()(out + size_t(columns.first) * 4, row, size_t(job.sourceWidth),
                                             size_t(columns.end - columns.first));
        } else {
            AverageBlocks(out, job.sourceImage, job.scaleLeft, by, f, job.sourceWidth, columns);
        }
    }
    return 0;
}
