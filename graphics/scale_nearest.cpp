// Nearest-neighbour scaling: 16.16 steps from the rectangle's top-left, one table entry per target row
// and column; the inside rows go to the render workers (job kind 11).
#include <cstring>

#include "core/startup.h"
#include "graphics/render_worker.h"
#include "graphics/scale_images.h"
#include "graphics/scale_rows.h"

namespace {

// table[k] = (k * step) >> 16, step = (extent << 16) / count, the products accumulated from 0 in 64
// bits: extent reaches 2^32, and k * step stays below extent << 16.
void FillNearestTable(int64_t* table, int32_t count, int64_t extent)
{
    const int64_t step = (extent * 65536) / count;
    int64_t acc = 0;
    for (int32_t k = 0; k < count; k++, acc += step) table[k] = acc >> 16;
}

}  // namespace

void ScaleImageNearest(uint8_t* target, const uint8_t* source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                       int32_t sourceWidth, int32_t sourceHeight, int32_t dstW, int32_t dstH)
{
    std::lock_guard<std::recursive_mutex> lock(g_renderPostLock);
    if (!ScaleTargetFits(dstW, dstH)) return;
    FillNearestTable(g_scaleColTable, dstW, int64_t(x2) - x1 + 1);
    FillNearestTable(g_scaleRowTable, dstH, int64_t(y2) - y1 + 1);
    InsideRun columns = FindInsideRun(g_scaleColTable, x1, dstW, sourceWidth);
    InsideRun rows = FindInsideRun(g_scaleRowTable, y1, dstH, sourceHeight);
    ClearOutsideRows(target, dstW, dstH, rows);
    if (rows.end == rows.first) return;
    PostRenderJob(MakeScaleJob(JOB_SCALE_NEAREST, target, source, x1, y1, x2, y2, sourceWidth, sourceHeight, dstW,
                               dstH, columns),
                  rows.first, rows.end - rows.first);
}

// The band of target rows in the job record: the columns outside are cleared, the others copied.
int RunNearestScaleJob(const RenderJob& job)
{
    const size_t sourceStride = size_t(job.sourceWidth) * 4;
    const InsideRun columns{job.firstColumn, job.endColumn};
    for (int32_t i = job.firstRow; i < job.endRow; i++) {
        uint8_t* out = job.targetImage + size_t(i) * size_t(job.targetWidth) * 4;
        ClearOutsideColumns(out, job.targetWidth, columns);
        const uint8_t* in = job.sourceImage + size_t(job.scaleTop + g_scaleRowTable[i]) * sourceStride;
        for (int32_t j = columns.first; j < columns.end; j++)
            std::memcpy(out + size_t(j) * 4, in + size_t(job.scaleLeft + g_scaleColTable[j]) * 4, 4);
    }
    return 0;
}
