// The scalers' module state: the position and weight tables, the contrast curves, and the helpers that
// find the inside parts of a target and clear the rest.
#include <cstring>
#include <mutex>

#include "graphics/scale_images.h"
#include "graphics/scale_rows.h"

// Module state and set-up steps shared by the scalers. A scaler fills a position table for each
// axis, finds the run of entries that land inside the source, then clears the rest of the target
// so that only the run needs sampling. For the bilinear path, PlanBilinear chains these steps and
// also passes each raw weight through a contrast curve. The tables are global and each fill
// overwrites the last one, so no second scaling may start while rows still read them; ScaleByTaps
// holds g_renderPostLock for this.
int64_t g_scaleRowTable[SCALE_TABLE_SIZE];
int64_t g_scaleColTable[SCALE_TABLE_SIZE];
uint8_t g_scaleColWeights[SCALE_TABLE_SIZE];
uint8_t g_scaleRowWeights[SCALE_TABLE_SIZE];
uint16_t g_scaleColWeightWords[SCALE_TABLE_SIZE][4];
uint8_t g_contrastCurveH[256];
uint8_t g_contrastCurveV[256];

namespace {

std::once_flag g_contrastCurvesBuilt;

bool Inside(int64_t position, int32_t limit)
{
    return position >= 0 && position < limit;
}

}  // namespace

// 1.25 (w - 128) + 128 = (5 w - 128) / 4; for w <= 25 the value is negative and clamps to 0, so the
// division only ever truncates a non-negative value.
void BuildContrastCurves()
{
    std::call_once(g_contrastCurvesBuilt, [] {
        for (int w = 0; w < 256; w++) {
            int v = 5 * w - 128;
            v = v < 0 ? 0 : v / 4;
            // The upper clamp acts from w = 231 on, where (1155 - 128) / 4 = 256 would wrap to 0
            // in a byte.
            g_contrastCurveH[w] = g_contrastCurveV[w] = uint8_t(v > 255 ? 255 : v);
        }
    });
}

InsideRun FindInsideRun(const int64_t* table, int64_t origin, int32_t count, int32_t limit, int32_t shift)
{
    int32_t first = 0;
    while (first < count && !Inside(origin + (table[first] >> shift), limit)) first++;
    int32_t end = first;
    while (end < count && Inside(origin + (table[end] >> shift), limit)) end++;
    if (first == end) first = end = count;
    return {first, end};
}

void ClearTargetRows(uint8_t* target, int32_t width, int32_t first, int32_t end)
{
    if (end <= first || width <= 0) return;
    std::memset(target + size_t(first) * size_t(width) * 4, 0, size_t(end - first) * size_t(width) * 4);
}

void ClearOutsideRows(uint8_t* target, int32_t width, int32_t height, InsideRun run)
{
    // With an empty run both ends equal height, so this call clears the whole target and the next
    // one nothing.
    ClearTargetRows(target, width, 0, run.first);
    ClearTargetRows(target, width, run.end, height);
}

void ClearOutsideColumns(uint8_t* row, int32_t width, InsideRun run)
{
    if (run.first > 0) std::memset(row, 0, size_t(run.first) * 4);
    if (width > run.end) std::memset(row + size_t(run.end) * 4, 0, size_t(width - run.end) * 4);
}

void FillSubpixelTable(int64_t* table, int32_t count, int64_t extent)
{
    // Dividing before multiplying truncates the step: k = 1, count = 3, extent = 200 gives 21845 x
    // 200 >> 8 = 17066, which is pixel 66 and fraction 170.
    for (int32_t k = 0; k < count; k++) table[k] = ((int64_t(k) * 65536) / count * extent) >> 8;
}

void FillAreaTable(int64_t* table, int32_t count, int64_t extent)
{
    for (int32_t k = 0; k < count; k++) table[k] = int64_t(k) * extent / count;
}

// C division and remainder (toward zero), as the start is split into its whole pixel and its fraction.
BilinearAxis MakeBilinearAxis(int64_t start, int64_t end, int32_t size100)
{
    BilinearAxis axis;
    axis.origin = start / 100;
    // A start of 250 splits into origin 2 and fraction 128; a start of -50 gives origin 0 and
    // fraction -128, which the shift in BilinearSample can floor to pixel -1.
    axis.fraction = int64_t(start % 100) * 256 / 100;
    axis.extent = end - start;
    int64_t divisor = int64_t(size100) - 100;
    // Size less one pixel makes the last index land a full extent past the start: extent 300 and
    // size 400 put k = 3 at 768 x 300 / 300 = 768, pixel 3. A one-pixel target would otherwise
    // divide by zero.
    axis.divisor = divisor == 0 ? 100 : divisor;
    return axis;
}

int32_t BilinearSample(const BilinearAxis& axis, int32_t k, int32_t limit, uint8_t* weight)
{
    // The product stays far inside 64 bits: both factors come from 32-bit values.
    int64_t pos = (axis.fraction + 256 * int64_t(k)) * axis.extent / axis.divisor;
    *weight = uint8_t(pos & 255);
    int64_t pixel = axis.origin + (pos >> 8);
    return int32_t(pixel < 0 ? -1 : pixel > limit ? limit : pixel);
}

InsideRun BuildBilinearColumns(const BilinearAxis& axis, int32_t sourceWidth, int32_t dstW)
{
    BuildContrastCurves();
    for (int32_t j = 0; j < dstW; j++) {
        uint8_t raw;
        g_scaleColTable[j] = BilinearSample(axis, j, sourceWidth, &raw);
        uint8_t g = g_contrastCurveH[raw];
        g_scaleColWeights[j] = g;
        uint16_t* words = g_scaleColWeightWords[j];
        // Each pair adds up to 256, a full weight: raw 200 becomes g = 218, giving words 38, 38,
        // 218, 218.
        words[0] = words[1] = uint16_t(256 - g);
        words[2] = words[3] = g;
    }
    return FindInsideRun(g_scaleColTable, 0, dstW, sourceWidth);
}

InsideRun BuildBilinearRows(const BilinearAxis& axis, int32_t sourceHeight, int32_t dstH)
{
    BuildContrastCurves();
    for (int32_t i = 0; i < dstH; i++) {
        uint8_t raw;
        g_scaleRowTable[i] = BilinearSample(axis, i, sourceHeight, &raw);
        g_scaleRowWeights[i] = g_contrastCurveV[raw];
    }
    return FindInsideRun(g_scaleRowTable, 0, dstH, sourceHeight);
}

bool PlanBilinear(int32_t x1c, int32_t y1c, int32_t x2c, int32_t y2c, int32_t sourceWidth, int32_t sourceHeight,
                  int32_t w100, int32_t h100, BilinearPlan* plan)
{
    plan->dstW = w100 / 100;
    plan->dstH = h100 / 100;
    // Must precede the builders, which write dstW and dstH entries without a bounds check; on
    // false the plan's runs stay unset.
    if (!ScaleTargetFits(plan->dstW, plan->dstH)) return false;
    plan->columns = BuildBilinearColumns(MakeBilinearAxis(x1c, x2c, w100), sourceWidth, plan->dstW);
    plan->rows = BuildBilinearRows(MakeBilinearAxis(y1c, y2c, h100), sourceHeight, plan->dstH);
    return true;
}

RenderJob MakeScaleJob(int32_t kind, uint8_t* target, const uint8_t* source, int64_t left, int64_t top,
                       int64_t right, int64_t bottom, int32_t sourceWidth, int32_t sourceHeight,
                       int32_t targetWidth, int32_t targetHeight, InsideRun columns)
{
    RenderJob job;
    job.kind = kind;
    job.firstColumn = columns.first;
    job.endColumn = columns.end;
    job.scaleLeft = left;
    job.scaleTop = top;
    job.scaleRight = right;
    job.scaleBottom = bottom;
    job.sourceWidth = sourceWidth;
    job.sourceHeight = sourceHeight;
    job.targetWidth = targetWidth;
    job.targetHeight = targetHeight;
    job.targetImage = target;
    job.sourceImage = source;
    return job;
}
