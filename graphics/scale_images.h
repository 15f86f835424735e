// The processor scalers that keep the source's position: nearest neighbour and the two bilinear forms.
// Each turns a rectangle of a 32-bit source image into a target image of another size. The images are
// PixelBuffers (B, G, R, A, stride width x 4, one spare row and 4 spare bytes): a sample's right and lower
// neighbours are read at +4 bytes and +stride, so at the right or bottom edge they fall into the next row
// or the spare row, where the callers' rectangles give them a weight of 0.
//
// Target rows and columns whose source row or column lies outside the source are cleared to 0x00000000;
// the ones between are computed. The nearest and the SIMD bilinear scaler hand their inside rows to the
// render workers (job kinds 11 and 21); the plain bilinear scaler runs on the calling thread. Callers are
// the thread that runs the frames, one at a time.
#pragma once
#include <cstdint>

struct RenderJob;

// Entries of the position tables: one per target row or column; the reductions that sample several
// points per target pixel need up to four times the largest image side.
constexpr int32_t SCALE_TABLE_SIZE = 4 * 8192;

// Rebuilt by every scaler call, read by the workers; 64-bit, as the rectangles reach past 32 bits. Nearest: the source offset of each target row and
// column from the rectangle's top-left. Bilinear: the source row and column (the rectangle's whole-pixel
// origin plus the position's whole part).
extern int64_t g_scaleRowTable[SCALE_TABLE_SIZE];
extern int64_t g_scaleColTable[SCALE_TABLE_SIZE];
// The weights of the bilinear scalers after the contrast curve: per column the horizontal weight, per row
// the vertical one (0..255).
extern uint8_t g_scaleColWeights[SCALE_TABLE_SIZE];
extern uint8_t g_scaleRowWeights[SCALE_TABLE_SIZE];
// Per column the SIMD scaler's two 16-bit weights (256 - G, G), each pair twice: the 8 bytes that weigh a
// pixel and its right neighbour.
extern uint16_t g_scaleColWeightWords[SCALE_TABLE_SIZE][4];

// The contrast curves: T[w] = clamp(trunc(1.25 (w - 128) + 128), 0, 255), built on first use by either
// bilinear scaler; the first steepens the horizontal weights, the second the vertical ones.
extern uint8_t g_contrastCurveH[256];
extern uint8_t g_contrastCurveV[256];
// Builds both curves once; later calls return at once.
void BuildContrastCurves();

// Nearest neighbour: the rectangle (x1, y1)-(x2, y2), inclusive, in source pixels, to dstW x dstH.
void ScaleImageNearest(uint8_t* target, const uint8_t* source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                       int32_t sourceWidth, int32_t sourceHeight, int32_t dstW, int32_t dstH);

// Bilinear: the rectangle (x1c, y1c)-(x2c, y2c) in 1/100 source pixel to (w100 / 100) x (h100 / 100)
// target pixels. The plain form runs on the calling thread; the SIMD form (SSE2) clears the whole target
// and returns when nothing of it lies inside the source, else posts its inside rows to the workers. The
// two can differ by one level in a channel.
void ScaleImageBilinear(uint8_t* target, const uint8_t* source, int32_t x1c, int32_t y1c, int32_t x2c,
                        int32_t y2c, int32_t sourceWidth, int32_t sourceHeight, int32_t w100, int32_t h100);
void ScaleImageBilinearSimd(uint8_t* target, const uint8_t* source, int32_t x1c, int32_t y1c, int32_t x2c,
                            int32_t y2c, int32_t sourceWidth, int32_t sourceHeight, int32_t w100, int32_t h100);
// The bilinear form the settings choose: the SIMD one when the processor has SSE and g_useSseKernels is
// set, else the plain one.
void ScaleImageBilinearChosen(uint8_t* target, const uint8_t* source, int32_t x1c, int32_t y1c, int32_t x2c,
                              int32_t y2c, int32_t sourceWidth, int32_t sourceHeight, int32_t w100,
                              int32_t h100);

// Worker routines for job kinds 11 and 21: the band of target rows in the job record. 0.
int RunNearestScaleJob(const RenderJob& job);
int RunBilinearScaleJob(const RenderJob& job);

// The scalers below take the rectangle (x1, y1)-(x2, y2), inclusive, in source pixels and a target of
// dstW x dstH pixels, and run on the calling thread (the box reduction posts to the workers). Each holds
// g_renderPostLock for its whole call: the tables are shared with the presentation's scalers. A target
// that does not fit the tables is not written.

// Bicubic: 4 x 4 taps of the cubic convolution kernel (a = -1) around each sample, normalised by their
// weight sum. Lanczos-2: 5 x 5 taps weighted by Lanczos2Weight in both directions.
void ScaleBicubic(uint8_t* target, const uint8_t* source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                  int32_t sourceWidth, int32_t sourceHeight, int32_t dstW, int32_t dstH);
void ScaleLanczos2(uint8_t* target, const uint8_t* source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                   int32_t sourceWidth, int32_t sourceHeight, int32_t dstW, int32_t dstH);
// sin(pi x) / (pi x), 1 at 0, with pi = 3.1415926535.
double Sinc(double x);
// 0 for |x| >= 3, else Sinc(x) x Sinc(x / 2).
double Lanczos2Weight(double x);

// The reductions: a target larger than the rectangle in either direction is not written.
// 2 x 2 bilinear supersampling: four bilinear samples per target pixel, averaged; the last inside column
// and the last two inside rows are not written.
void ScaleDownBilinear2x2(uint8_t* target, const uint8_t* source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                          int32_t sourceWidth, int32_t sourceHeight, int32_t dstW, int32_t dstH);
// The area reductions compute a target pixel only when every source pixel it samples lies inside the
// source; the others are cleared. 4 x 4 area: eight samples (four rows, two columns) per target pixel.
void ScaleDownAverage4x4(uint8_t* target, const uint8_t* source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                         int32_t sourceWidth, int32_t sourceHeight, int32_t dstW, int32_t dstH);
// 2 x 2 area: four samples per target pixel, averaged by rounded halving with SSE kernels, else floored.
void ScaleDownAverage2x2(uint8_t* target, const uint8_t* source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                         int32_t sourceWidth, int32_t sourceHeight, int32_t dstW, int32_t dstH);
// Box reduction by f = sourceWidth / dstW in both directions on the render workers (job kind 41): each
// target pixel the mean of the f x f block from (x1 + j f, y1 + i f); a block not wholly inside the
// source, or f = 0, gives 0x00000000. f = 2 goes through the span kernel SPAN_DOWNSCALE_2X2.
void DispatchDownscaleJob(uint8_t* target, const uint8_t* source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                          int32_t sourceWidth, int32_t sourceHeight, int32_t dstW, int32_t dstH);
int RunBoxShrinkJob(const RenderJob& job);
