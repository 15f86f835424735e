// The tap scalers: bicubic (4 x 4 taps, cubic convolution kernel) and Lanczos-2 (5 x 5 taps). Both place
// each target pixel's sample at 1/256-pixel offsets from the rectangle's top-left, weigh the taps around
// it and divide by the weight sum. A tap whose byte offset from the image's start falls outside the image
// is left out; one left or right of a row's ends is read from the neighbouring row.
#include <cmath>
#include <mutex>

#include "graphics/render_worker.h"
#include "graphics/scale_images.h"
#include "graphics/scale_rows.h"

namespace {

constexpr double PI = 3.1415926535;

// Per fraction f (0..255), the horizontal or vertical weight of each tap; bicubic taps d = -1..2 hold
// K[|256 d - f|], Lanczos taps d = -2..2 trunc(256 Lanczos2Weight(|256 d - f| / 256)).
struct TapWeights {
    int32_t firstTap;    // -1 or -2
    int32_t taps;        // 4 or 5
    bool halveProduct;   // bicubic: a tap's weight is (wx x wy) / 256, truncated toward zero
    int32_t w[256][5];
};

TapWeights g_bicubicWeights;
TapWeights g_lanczosWeights;
std::once_flag g_weightsBuilt;

// k(x) = 1 - 2x^2 + x^3 (x <= 1), 4 - 8x + 5x^2 - x^3 (1 < x <= 2).
double CubicKernel(double x)
{
    return x <= 1 ? 1 - 2 * x * x + x * x * x : 4 - 8 * x + 5 * x * x - x * x * x;
}

void BuildTapWeights()
{
    std::call_once(g_weightsBuilt, [] {
        int32_t kernel[513];
        for (int i = 0; i <= 512; i++) kernel[i] = int32_t(std::trunc(256 * CubicKernel(i / 256.0)));
        g_bicubicWeights.firstTap = -1;
        g_bicubicWeights.taps = 4;
        g_bicubicWeights.halveProduct = true;
        g_lanczosWeights.firstTap = -2;
        g_lanczosWeights.taps = 5;
        g_lanczosWeights.halveProduct = false;
        for (int f = 0; f < 256; f++) {
            for (int d = -1; d <= 2; d++) g_bicubicWeights.w[f][d + 1] = kernel[std::abs(256 * d - f)];
            for (int d = -2; d <= 2; d++)
                g_lanczosWeights.w[f][d + 2] =
                    int32_t(std::trunc(256 * Lanczos2Weight(std::fabs(256.0 * d - f) / 256.0)));
        }
    });
}

// One target pixel from the taps around source (sx, sy) at fractions (fx, fy).
void FilterPixel(uint8_t* out, const uint8_t* source, int64_t sx, int64_t sy, int32_t fx, int32_t fy,
                 int64_t width, int64_t imageBytes, const TapWeights& weights)
{
    int64_t sum[4] = {}, weightSum = 0;
    for (int32_t e = 0; e < weights.taps; e++) {
        const int64_t row = sy + weights.firstTap + e;
        for (int32_t d = 0; d < weights.taps; d++) {
            const int64_t offset = row * width * 4 + (sx + weights.firstTap + d) * 4;
            if (offset < 0 || offset > imageBytes - 1) continue;
            int64_t w = int64_t(weights.w[fx][d]) * weights.w[fy][e];
            if (weights.halveProduct) w /= 256;
            const uint8_t* p = source + offset;
            for (int c = 0; c < 4; c++) sum[c] += w * p[c];
            weightSum += w;
        }
    }
    if (weightSum == 0) weightSum = 1;
    for (int c = 0; c < 4; c++) {
        const int64_t v = sum[c] / weightSum;
        out[c] = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
    }
}

void ScaleByTaps(uint8_t* target, const uint8_t* source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                 int32_t sourceWidth, int32_t sourceHeight, int32_t dstW, int32_t dstH, const TapWeights& weights)
{
    std::lock_guard<std::recursive_mutex> lock(g_renderPostLock);
    if (!ScaleTargetFits(dstW, dstH)) return;
    FillSubpixelTable(g_scaleColTable, dstW, int64_t(x2) - x1 + 1);
    FillSubpixelTable(g_scaleRowTable, dstH, int64_t(y2) - y1 + 1);
    const InsideRun columns = FindInsideRun(g_scaleColTable, x1, dstW, sourceWidth, 8);
    const InsideRun rows = FindInsideRun(g_scaleRowTable, y1, dstH, sourceHeight, 8);
    ClearOutsideRows(target, dstW, dstH, rows);
    const int64_t imageBytes = int64_t(sourceWidth) * sourceHeight * 4;
    for (int32_t i = rows.first; i < rows.end; i++) {
        uint8_t* out = target + size_t(i) * size_t(dstW) * 4;
        ClearOutsideColumns(out, dstW, columns);
        const int64_t cy = g_scaleRowTable[i];
        for (int32_t j = columns.first; j < columns.end; j++) {
            const int64_t cx = g_scaleColTable[j];
            FilterPixel(out + size_t(j) * 4, source, x1 + (cx >> 8), y1 + (cy >> 8), int32_t(cx & 255),
                        int32_t(cy & 255), sourceWidth, imageBytes, weights);
        }
    }
}

}  // namespace

double Sinc(double x)
{
    if (x == 0) return 1;
    return std::sin(PI * x) / (PI * x);
}

double Lanczos2Weight(double x)
{
    if (std::fabs(std::trunc(x)) > 2) return 0;
    return Sinc(x) * Sinc(x / 2);
}

void ScaleBicubic(uint8_t* target, const uint8_t* source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                  int32_t sourceWidth, int32_t sourceHeight, int32_t dstW, int32_t dstH)
{
    BuildTapWeights();
    ScaleByTaps(target, source, x1, y1, x2, y2, sourceWidth, sourceHeight, dstW, dstH, g_bicubicWeights);
}

void ScaleLanczos2(uint8_t* target, const uint8_t* source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                   int32_t sourceWidth, int32_t sourceHeight, int32_t dstW, int32_t dstH)
{
    BuildTapWeights();
    ScaleByTaps(target, source, x1, y1, x2, y2, sourceWidth, sourceHeight, dstW, dstH, g_lanczosWeights);
}
