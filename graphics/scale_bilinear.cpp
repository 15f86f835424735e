// The plain bilinear scaler, on the calling thread: each byte is blended along the row by the column's
// weight G and then between the two rows by the row's weight B, both steepened by the contrast curves:
// top = (p00 (256 - G) + p10 G) >> 8, bottom likewise one row down, result = (top (256 - B) + bottom B) >> 8.
#include "core/config.h"
#include "graphics/render_worker.h"
#include "graphics/span_kernels.h"
#include "graphics/scale_images.h"
#include "graphics/scale_rows.h"

namespace {

void BlendBilinearRow(uint8_t* out, const uint8_t* upper, const uint8_t* lower, InsideRun columns,
                      uint32_t b)
{
    for (int32_t j = columns.first; j < columns.end; j++) {
        const uint8_t* p0 = upper + size_t(g_scaleColTable[j]) * 4;
        const uint8_t* p1 = lower + size_t(g_scaleColTable[j]) * 4;
        uint32_t g = g_scaleColWeights[j];
        uint8_t* o = out + size_t(j) * 4;
        for (int c = 0; c < 4; c++) {
            uint32_t top = (p0[c] * (256 - g) + p0[c + 4] * g) >> 8;
            uint32_t bottom = (p1[c] * (256 - g) + p1[c + 4] * g) >> 8;
            o[c] = uint8_t((top * (256 - b) + bottom * b) >> 8);
        }
    }
}

}  // namespace

void ScaleImageBilinear(uint8_t* target, const uint8_t* source, int32_t x1c, int32_t y1c, int32_t x2c,
                        int32_t y2c, int32_t sourceWidth, int32_t sourceHeight, int32_t w100, int32_t h100)
{
    std::lock_guard<std::recursive_mutex> lock(g_renderPostLock);
    BilinearPlan plan;
    if (!PlanBilinear(x1c, y1c, x2c, y2c, sourceWidth, sourceHeight, w100, h100, &plan)) return;
    ClearOutsideRows(target, plan.dstW, plan.dstH, plan.rows);
    const size_t sourceStride = size_t(sourceWidth) * 4;
    for (int32_t i = plan.rows.first; i < plan.rows.end; i++) {
        uint8_t* out = target + size_t(i) * size_t(plan.dstW) * 4;
        ClearOutsideColumns(out, plan.dstW, plan.columns);
        const uint8_t* upper = source + size_t(g_scaleRowTable[i]) * sourceStride;
        BlendBilinearRow(out, upper, upper + sourceStride, plan.columns, g_scaleRowWeights[i]);
    }
}

void ScaleImageBilinearChosen(uint8_t* target, const uint8_t* source, int32_t x1c, int32_t y1c, int32_t x2c,
                              int32_t y2c, int32_t sourceWidth, int32_t sourceHeight, int32_t w100,
                              int32_t h100)
{
    if (g_cpuHasSse && g_useSseKernels)
        ScaleImageBilinearSimd(target, source, x1c, y1c, x2c, y2c, sourceWidth, sourceHeight, w100, h100);
    else
        ScaleImageBilinear(target, source, x1c, y1c, x2c, y2c, sourceWidth, sourceHeight, w100, h100);
}
