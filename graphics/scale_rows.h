// What the scaler files share: the inside runs of the position tables, clearing the outside parts of a
// target, and the bilinear positions. Internal to graphics/scale_*.cpp.
#pragma once
#include <cstdint>

#include "graphics/render_worker.h"
#include "graphics/scale_images.h"

// The first entry whose source position origin + (table[k] >> shift) lies inside [0, limit), and the end
// of the run of inside entries that starts there; both are count when no entry is inside. The tables are
// monotonic, so the run holds every inside entry. A shift of 8 reads tables in 1/256 pixel.
struct InsideRun {
    int32_t first;
    int32_t end;
};
InsideRun FindInsideRun(const int64_t* table, int64_t origin, int32_t count, int32_t limit, int32_t shift = 0);

// Clears target rows [first, end) of a target `width` pixels wide to 0x00000000.
void ClearTargetRows(uint8_t* target, int32_t width, int32_t first, int32_t end);
// Clears the target rows outside [run.first, run.end) of a target width x height pixels.
void ClearOutsideRows(uint8_t* target, int32_t width, int32_t height, InsideRun run);
// Clears the pixels of one target row outside the columns [run.first, run.end).
void ClearOutsideColumns(uint8_t* row, int32_t width, InsideRun run);

// One axis of a bilinear scaler: the rectangle's start and end in 1/100 pixel and the target size in
// 1/100 pixel.
struct BilinearAxis {
    int64_t origin;    // start / 100: the whole source pixel the positions count from
    int64_t fraction;  // (start mod 100) in 1/256 pixel
    int64_t extent;    // end - start
    int64_t divisor;   // size - 100, or 100 when that is 0
};
BilinearAxis MakeBilinearAxis(int64_t start, int64_t end, int32_t size100);
// The source pixel (origin plus the position's whole part) of target index k, kept to [-1, limit] so that
// it fits a table entry (any value outside [0, limit) means outside), and the raw weight (the position's
// low byte) through `weight`.
int32_t BilinearSample(const BilinearAxis& axis, int32_t k, int32_t limit, uint8_t* weight);

// Fills g_scaleColTable (source columns, origin 0) and g_scaleColWeights for dstW columns, and returns
// the inside run.
InsideRun BuildBilinearColumns(const BilinearAxis& axis, int32_t sourceWidth, int32_t dstW);
// Fills g_scaleRowTable (source rows, origin 0) and g_scaleRowWeights for dstH rows, and returns the
// inside run.
InsideRun BuildBilinearRows(const BilinearAxis& axis, int32_t sourceHeight, int32_t dstH);

// Sub-pixel offsets from a rectangle's start, in 1/256 pixel: table[k] = ((k x 65536) / count x extent) >> 8
// for k = 0 .. count - 1 (64-bit; extent reaches 2^32).
void FillSubpixelTable(int64_t* table, int32_t count, int64_t extent);
// The entries k x extent / count (integer division, 64-bit) for k = 0 .. count - 1: the sample offsets of
// the area reductions.
void FillAreaTable(int64_t* table, int32_t count, int64_t extent);

// Whether a target of w x h pixels fits the position tables; a scaler writes nothing when it does not.
inline bool ScaleTargetFits(int32_t w, int32_t h)
{
    return w > 0 && h > 0 && w <= SCALE_TABLE_SIZE && h <= SCALE_TABLE_SIZE;
}

// A scaling job of `kind` with its words; the post sets the band.
RenderJob MakeScaleJob(int32_t kind, uint8_t* target, const uint8_t* source, int64_t left, int64_t top,
                       int64_t right, int64_t bottom, int32_t sourceWidth, int32_t sourceHeight,
                       int32_t targetWidth, int32_t targetHeight, InsideRun columns);

// A bilinear call's target size in pixels and its inside columns and rows, with the column and row
// tables built. False when the target does not fit the tables: nothing is to be written.
struct BilinearPlan {
    int32_t dstW, dstH;
    InsideRun columns, rows;
};
bool PlanBilinear(int32_t x1c, int32_t y1c, int32_t x2c, int32_t y2c, int32_t sourceWidth, int32_t sourceHeight,
                  int32_t w100, int32_t h100, BilinearPlan* plan);
