// The SIMD bilinear scaler: the inside rows go to the render workers (job kind 21), and each worker
// blends a pixel's four channels at once with SSE2. Per channel, with G the column's and B the row's
// weight after the contrast curves: top16 = p00 (256 - G) + p10 G, bottom16 likewise one row down,
// result = min(255, ((top16 (256 - B)) >> 16) + ((bottom16 B) >> 16)). A 16-bit low multiply holds top16
// exactly (at most 255 x 256), an unsigned high multiply is the >> 16, and the saturating pack the min.
#include <cstring>

#include "core/startup.h"
#include "graphics/render_worker.h"
#include "graphics/scale_images.h"
#include "graphics/scale_rows.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

#if defined(__SSE2__)

// Blends one row's inside columns; the upper and lower source rows are one stride apart.
void BlendRowSimd(uint8_t* out, const uint8_t* upper, size_t stride, InsideRun columns, uint16_t b)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i upperWeight = _mm_set1_epi16(short(256 - b));
    const __m128i lowerWeight = _mm_set1_epi16(short(b));
    for (int32_t j = columns.first; j < columns.end; j++) {
        const uint8_t* p = upper + size_t(g_scaleColTable[j]) * 4;
        // Words 0-3 the pixel, 4-7 its right neighbour; the weights (256 - G) x 4 then G x 4.
        __m128i top = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero);
        __m128i bottom = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + stride)), zero);
        __m128i w = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(g_scaleColWeightWords[j]));
        w = _mm_unpacklo_epi16(w, w);
        top = _mm_mullo_epi16(top, w);
        bottom = _mm_mullo_epi16(bottom, w);
        top = _mm_add_epi16(top, _mm_srli_si128(top, 8));
        bottom = _mm_add_epi16(bottom, _mm_srli_si128(bottom, 8));
        __m128i sum = _mm_add_epi16(_mm_mulhi_epu16(top, upperWeight), _mm_mulhi_epu16(bottom, lowerWeight));
        int32_t pixel = _mm_cvtsi128_si32(_mm_packus_epi16(sum, zero));
        std::memcpy(out + size_t(j) * 4, &pixel, 4);
    }
}

#else

void BlendRowSimd(uint8_t* out, const uint8_t* upper, size_t stride, InsideRun columns, uint16_t b)
{
    for (int32_t j = columns.first; j < columns.end; j++) {
        const uint8_t* p0 = upper + size_t(g_scaleColTable[j]) * 4;
        const uint8_t* p1 = p0 + stride;
        uint32_t g = g_scaleColWeights[j];
        for (int c = 0; c < 4; c++) {
            uint32_t top = p0[c] * (256 - g) + p0[c + 4] * g;
            uint32_t bottom = p1[c] * (256 - g) + p1[c + 4] * g;
            uint32_t v = ((top * (256 - b)) >> 16) + ((bottom * b) >> 16);
            out[size_t(j) * 4 + c] = uint8_t(v > 255 ? 255 : v);
        }
    }
}

#endif

}  // namespace

void ScaleImageBilinearSimd(uint8_t* target, const uint8_t* source, int32_t x1c, int32_t y1c, int32_t x2c,
                            int32_t y2c, int32_t sourceWidth, int32_t sourceHeight, int32_t w100, int32_t h100)
{
    std::lock_guard<std::recursive_mutex> lock(g_renderPostLock);
    BilinearPlan plan;
    if (!PlanBilinear(x1c, y1c, x2c, y2c, sourceWidth, sourceHeight, w100, h100, &plan)) return;
    if (plan.rows.first == plan.rows.end || plan.columns.first == plan.columns.end) {
        ClearTargetRows(target, plan.dstW, 0, plan.dstH);
        return;
    }
    ClearOutsideRows(target, plan.dstW, plan.dstH, plan.rows);
    PostRenderJob(MakeScaleJob(JOB_SCALE_BILINEAR, target, source, x1c, y1c, x2c, y2c, sourceWidth, sourceHeight,
                               w100, h100, plan.columns),
                  plan.rows.first, plan.rows.end - plan.rows.first);
}

// The band of target rows in the job record. Each row's source row and weight come from its own
// position; the columns from the tables the dispatcher built.
int RunBilinearScaleJob(const RenderJob& job)
{
    const int32_t dstW = job.targetWidth / 100;
    const size_t stride = size_t(job.sourceWidth) * 4;
    const BilinearAxis axis = MakeBilinearAxis(job.scaleTop, job.scaleBottom, job.targetHeight);
    const InsideRun columns{job.firstColumn, job.endColumn};
    for (int32_t i = job.firstRow; i < job.endRow; i++) {
        uint8_t raw;
        int32_t sourceRow = BilinearSample(axis, i, job.sourceHeight, &raw);
        uint8_t* out = job.targetImage + size_t(i) * size_t(dstW) * 4;
        ClearOutsideColumns(out, dstW, columns);
        BlendRowSimd(out, job.sourceImage + size_t(sourceRow) * stride, stride, columns, g_contrastCurveV[raw]);
    }
    return 0;
}
