// Per-pixel references of the tap scalers, the reductions and the rotation, written from their formulas
// and sharing no code or tables with the engine. Each starts from the target's old bytes, so a pixel a
// scaler must leave alone keeps them. Sources are PixelBuffer byte layouts (spare row and 4 bytes).
#pragma once
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace rs {

using Bytes = std::vector<uint8_t>;
// Ten decimals are enough for Rotate: at 90 and 270 degrees the error in the cosine is far below
// 1/65536, so truncation there still gives exactly 0.
constexpr double PI = 3.1415926535;

// Rounds towards minus infinity where C++ division rounds towards zero: FloorDiv(-1, 256) is -1,
// not 0, so an offset just left of or above the image counts as outside. The divisor must be
// positive.
inline int64_t FloorDiv(int64_t v, int64_t d) { return v >= 0 ? v / d : -((-v + d - 1) / d); }

// Both corners are inclusive: x1 = 0, x2 = 7 is eight pixels wide, hence the + 1 wherever a width
// or height is taken from it.
struct Rect {
    int32_t x1, y1, x2, y2;
};

// ((k x 65536) / count x extent) in 1/256 pixel, floored.
inline int64_t SubpixelOffset(int64_t k, int64_t count, int64_t extent)
{
    // The inner division truncates before the multiplication, and the order shows in the result: k
    // = 1, count = 3, extent = 3 gives 21845 * 3 = 65535, then 255, so the sample sits at fraction
    // 255 of pixel 0 and not on pixel 1.
    return FloorDiv((k * 65536 / count) * extent, 256);
}

// The distance is in 1/256 pixel and the weight in 1/256. Distance 0 gives 256, 128 gives 160, 256
// gives 0 and 384 gives -32, the negative lobe. The formula has no cut-off, so callers must stay
// within 512, as Taps does with its taps -1 to 2.
inline int64_t CubicWeight(int64_t distance)
{
    const double x = double(distance) / 256.0;
    const double k = x <= 1 ? 1 - 2 * std::pow(x, 2) + std::pow(x, 3) : 4 - 8 * x + 5 * std::pow(x, 2) - std::pow(x, 3);
    return int64_t(std::trunc(256 * k));
}

// The zero case is the limit of the quotient and avoids 0 / 0.
inline double SincRef(double x) { return x == 0 ? 1.0 : std::sin(PI * x) / (PI * x); }

inline int64_t LanczosWeight(int64_t distance)
{
    const double x = double(distance) / 256.0;
    // The cut starts at three whole pixels, so distances from 512 to 767, which the tap at -2
    // reaches, still count: 640 weighs -5.
    const double l = std::fabs(std::trunc(x)) > 2 ? 0.0 : SincRef(x) * SincRef(x / 2);
    return int64_t(std::trunc(256 * l));
}

// Bicubic (lanczos = false) or Lanczos-2.
inline Bytes Taps(const Bytes& src, int32_t w, int32_t h, Rect r, int32_t dstW, int32_t dstH, Bytes out,
                  bool lanczos)
{
    const int64_t rw = int64_t(r.x2) - r.x1 + 1, rh = int64_t(r.y2) - r.y1 + 1;
    // The cubic reads 4 x 4 pixels, the Lanczos form 5 x 5 with one more tap to the left and
    // above.
    const int lo = lanczos ? -2 : -1, hi = 2;
    for (int32_t i = 0; i < dstH; i++)
        for (int32_t j = 0; j < dstW; j++) {
            const int64_t cx = SubpixelOffset(j, dstW, rw), cy = SubpixelOffset(i, dstH, rh);
            const int64_t sx = r.x1 + FloorDiv(cx, 256), sy = r.y1 + FloorDiv(cy, 256);
            // The fraction is what the floored division leaves, so it lies in 0 to 255 for
            // negative offsets too.
            const int64_t fx = cx - FloorDiv(cx, 256) * 256, fy = cy - FloorDiv(cy, 256) * 256;
            uint8_t* o = &out[(size_t(i) * dstW + j) * 4];
            // Only the base pixel decides this. A target pixel based outside the image becomes
            // zero even if some of its taps would fall inside.
            if (sx < 0 || sy < 0 || sx >= w || sy >= h) {
                for (int c = 0; c < 4; c++) o[c] = 0;
                continue;
            }
            int64_t sum[4] = {}, ws = 0;
            for (int e = lo; e <= hi; e++)
                for (int d = lo; d <= hi; d++) {
                    // The position is one linear byte offset, so a tap past the right edge lands
                    // on the first pixels of the next row: with w = 4, column 4 of row 0 is column
                    // 0 of row 1. Clamping the column here would change the edge pixels.
                    const int64_t off = (sy + e) * w * 4 + (sx + d) * 4;
                    // Taps before the first or after the last image byte are dropped from both
                    // sums, so the remaining weights are normalised among themselves.
                    if (off < 0 || off > int64_t(w) * h * 4 - 1) continue;
                    const int64_t dx = std::llabs(256 * d - fx), dy = std::llabs(256 * e - fy);
                    // The cubic product is brought back to 1/256 with a truncating division, the
                    // Lanczos product keeps its full scale. The division by ws removes the scale
                    // but not the truncation, so the two forms can't share one expression.
                    const int64_t wt = lanczos ? LanczosWeight(dx) * LanczosWeight(dy)
                                               : CubicWeight(dx) * CubicWeight(dy) / 256;
                    for (int c = 0; c < 4; c++) sum[c] += wt * src[size_t(off) + c];
                    ws += wt;
                }
            // Weights can cancel or all be dropped; this keeps the division below defined.
            if (ws == 0) ws = 1;
            for (int c = 0; c < 4; c++) {
                const int64_t v = sum[c] / ws;
                // Negative weights can push the mean past either end of the byte range, so it is
                // clamped before the cast would wrap it.
                o[c] = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
            }
        }
    return out;
}

inline bool InsideImage(int64_t x, int64_t y, int32_t w, int32_t h) { return x >= 0 && y >= 0 && x < w && y < h; }

// The 4 x 4 (samples = 4) or 2 x 2 (samples = 2) area reduction; `rounded`: the SSE form of 2 x 2.
inline Bytes Area(const Bytes& src, int32_t w, int32_t h, Rect r, int32_t dstW, int32_t dstH, Bytes out,
                  int samples, bool rounded)
{
    const int64_t rw = int64_t(r.x2) - r.x1 + 1, rh = int64_t(r.y2) - r.y1 + 1;
    // An enlargement on either axis is not handled here and returns the target's old bytes
    // unchanged.
    if (rw < dstW || rh < dstH) return out;
    // Maps sample k of samples * dstW evenly spaced ones to a source column. With rw = 8, dstW = 2
    // and samples = 4, target column 1 starts at k = 4, which is source column x1 + 4.
    auto col = [&](int64_t k) { return r.x1 + k * rw / (int64_t(samples) * dstW); };
    auto row = [&](int64_t k) { return r.y1 + k * rh / (int64_t(samples) * dstH); };
    // The last target row whose first sample row lies in the image, or -1 if there is none. That
    // row is averaged from its first sample row alone.
    int32_t lastRow = -1;
    for (int32_t i = 0; i < dstH; i++)
        if (row(int64_t(samples) * i) >= 0 && row(int64_t(samples) * i) < h) lastRow = i;
    for (int32_t i = 0; i < dstH; i++)
        for (int32_t j = 0; j < dstW; j++) {
            uint8_t* o = &out[(size_t(i) * dstW + j) * 4];
            // Zeroed first, so each continue below leaves a zero pixel and not the old bytes.
            for (int c = 0; c < 4; c++) o[c] = 0;
            const int64_t y0 = row(int64_t(samples) * i), x0 = col(int64_t(samples) * j);
            if (!InsideImage(x0, y0, w, h)) continue;
            const int rowsUsed = i == lastRow ? 1 : samples;
            // Two columns are read in both forms, samples 0 and 2 of four or 0 and 1 of two. The 4
            // x 4 form therefore sums 4 rows of 2 pixels, which is why it divides by 8.
            const int64_t cols[2] = {x0, col(int64_t(samples) * j + samples / 2)};
            const int64_t colB = samples == 4 ? cols[1] : col(2 * int64_t(j) + 1);
            bool inside = true;
            std::vector<const uint8_t*> p;
            for (int m = 0; m < rowsUsed; m++)
                for (int64_t x : {cols[0], colB}) {
                    const int64_t y = row(int64_t(samples) * i + m);
                    // A single sample outside the image makes the whole target pixel zero; there
                    // is no mean over the remaining ones.
                    if (!InsideImage(x, y, w, h)) inside = false;
                    else p.push_back(&src[(size_t(y) * w + size_t(x)) * 4]);
                }
            if (!inside) continue;
            for (int c = 0; c < 4; c++) {
                int s = 0;
                for (const uint8_t* q : p) s += q[c];
                if (rowsUsed == 1) o[c] = uint8_t(s / 2);
                else if (samples == 4) o[c] = uint8_t(s / 8);
                else if (rounded) {
                    auto avg = [](int a, int b) { return (a + b + 1) / 2; };
                    // Rounding up at each step makes the order matter, and later pixels weigh
                    // more: 100, 0, 0, 0 gives 50, 25, 13, while 0, 0, 0, 100 gives 50. The plain
                    // mean is 25 for both. The samples stand in p row by row, left before right.
                    o[c] = uint8_t(avg(avg(avg(p[0][c], p[1][c]), p[2][c]), p[3][c]));
                } else o[c] = uint8_t(s / 4);
            }
        }
    return out;
}

// 2 x 2 bilinear supersampling.
inline Bytes Super(const Bytes& src, int32_t w, int32_t h, Rect r, int32_t dstW, int32_t dstH, Bytes out)
{
    const int64_t rw = int64_t(r.x2) - r.x1 + 1, rh = int64_t(r.y2) - r.y1 + 1;
    if (rw < dstW || rh < dstH) return out;
    auto cx = [&](int64_t k) { return SubpixelOffset(k, 2 * int64_t(dstW), rw); };
    auto cy = [&](int64_t k) { return SubpixelOffset(k, 2 * int64_t(dstH), rh); };
    // Target columns and rows whose first sample lies in the image. Their count decides below
    // which pixels are computed.
    std::vector<int32_t> insideCols, insideRows;
    for (int32_t j = 0; j < dstW; j++)
        if (r.x1 + FloorDiv(cx(2 * j), 256) >= 0 && r.x1 + FloorDiv(cx(2 * j), 256) < w) insideCols.push_back(j);
    for (int32_t i = 0; i < dstH; i++)
        if (r.y1 + FloorDiv(cy(2 * i), 256) >= 0 && r.y1 + FloorDiv(cy(2 * i), 256) < h) insideRows.push_back(i);
    for (int32_t i = 0; i < dstH; i++)
        for (int32_t j = 0; j < dstW; j++) {
            uint8_t* o = &out[(size_t(i) * dstW + j) * 4];
            bool rowIn = false, colIn = false, rowDone = false, colDone = false;
            // The last two inside rows and the last inside column are not computed. With a 4 x 4
            // target wholly inside, rows 0 and 1 and columns 0 to 2 are written.
            for (size_t n = 0; n < insideRows.size(); n++)
                if (insideRows[n] == i) rowIn = true, rowDone = n + 2 < insideRows.size();
            for (size_t n = 0; n < insideCols.size(); n++)
                if (insideCols[n] == j) colIn = true, colDone = n + 1 < insideCols.size();
            if (!rowIn || !colIn) {
                for (int c = 0; c < 4; c++) o[c] = 0;
                continue;
            }
            // Inside but not computed: the old bytes stay, unlike the outside pixels above, which
            // become zero.
            if (!rowDone || !colDone) continue;
            for (int c = 0; c < 4; c++) {
                int64_t s = 0;
                for (int k = 0; k < 2; k++)
                    for (int m = 0; m < 2; m++) {
                        const int64_t ox = cx(2 * j + k), oy = cy(2 * i + m);
                        const int64_t px = r.x1 + FloorDiv(ox, 256), py = r.y1 + FloorDiv(oy, 256);
                        const int64_t f = ox - FloorDiv(ox, 256) * 256, g = oy - FloorDiv(oy, 256) * 256;
                        const size_t at = size_t((py * w + px) * 4 + c), below = at + size_t(w) * 4;
                        // Floored, so falling edges round down too: from 20 to 15 at f = 128 the
                        // step is -2.5, taken as -3, giving 17.
                        const int64_t a = src[at] + FloorDiv((src[at + 4] - src[at]) * f, 256);
                        const int64_t b = src[below] + FloorDiv((src[below + 4] - src[below]) * f, 256);
                        s += (a + FloorDiv((b - a) * g, 256)) & 255;
                    }
                o[c] = uint8_t(s / 4);
            }
        }
    return out;
}

// The box reduction; `level2`: the 2 x 2 span kernel's rounded means.
inline Bytes Box(const Bytes& src, int32_t w, int32_t h, int32_t x1, int32_t y1, int32_t dstW, int32_t dstH,
                 bool level2)
{
    Bytes out(size_t(dstW) * dstH * 4, 0);
    // One factor from the widths serves both axes; dstH only sets how many rows are made. dstW
    // must not be 0, and a target wider than the image gives factor 0 and an all-zero result.
    const int64_t f = w / dstW;
    if (f == 0) return out;
    for (int32_t i = 0; i < dstH; i++)
        for (int32_t j = 0; j < dstW; j++) {
            const int64_t bx = x1 + j * f, by = y1 + i * f;
            // A box that is not wholly inside stays zero.
            if (bx < 0 || by < 0 || bx + f > w || by + f > h) continue;
            for (int c = 0; c < 4; c++) {
                auto at = [&](int64_t x, int64_t y) { return int64_t(src[size_t((y * w + x) * 4 + c)]); };
                int64_t v;
                if (f == 2 && level2) {
                    // Each column is averaged first, then the two means, each rounded up at a
                    // half. With a single 1 in the lower right pixel this gives 0, 1 and then 1,
                    // where the plain mean gives 0.
                    const int64_t left = (at(bx, by) + at(bx, by + 1) + 1) / 2;
                    const int64_t right = (at(bx + 1, by) + at(bx + 1, by + 1) + 1) / 2;
                    v = (left + right + 1) / 2;
                } else {
                    int64_t s = 0;
                    for (int64_t y = by; y < by + f; y++)
                        for (int64_t x = bx; x < bx + f; x++) s += at(x, y);
                    v = s / (f * f);
                }
                out[(size_t(i) * dstW + j) * 4 + c] = uint8_t(v);
            }
        }
    return out;
}

// The rotation by `angle` of a w x h image into `out` (its old bytes); clear: the clear kernel.
inline Bytes Rotate(const Bytes& src, int32_t w, int32_t h, int32_t angle, Bytes out, bool clear)
{
    int32_t r = angle % 360;
    // The remainder keeps the sign of the angle, so -90 becomes 270 and takes the quarter-turn
    // path.
    if (r < 0) r += 360;
    const size_t n = size_t(w) * h;
    if (r == 0) {
        for (size_t k = 0; k < n * 4; k++) out[k] = src[k];
        return out;
    }
    // A half turn is the pixel order reversed with the channels kept in order, and it covers the
    // full width, unlike the general path below.
    if (r == 180) {
        for (size_t k = 0; k < n; k++)
            for (int c = 0; c < 4; c++) out[k * 4 + c] = src[(n - 1 - k) * 4 + c];
        return out;
    }
    // Sine and cosine in 1/65536, truncated towards zero: 45 degrees gives 46340 for both.
    const int64_t cs = int64_t(std::trunc(65536 * std::cos(r * PI / 180)));
    const int64_t sn = int64_t(std::trunc(65536 * std::sin(r * PI / 180)));
    const int64_t cx = w / 2, cy = h / 2;
    for (int64_t y = 0; y < h; y++) {
        // Maps a target pixel back to its source pixel about (w / 2, h / 2). In a 4 x 4 image at
        // 90 degrees, target (0, 1) reads source (3, 0).
        auto source = [&](int64_t x, int64_t* sx, int64_t* sy) {
            *sx = FloorDiv(cx * 65536 + cs * (x - cx) - sn * (y - cy), 65536);
            *sy = FloorDiv(cy * 65536 + sn * (x - cx) + cs * (y - cy), 65536);
            return InsideImage(*sx, *sy, w, h);
        };
        int64_t first = -1, end = -1, sx, sy;
        // The search stops before the last column, so that column is never copied from the source.
        for (int64_t x = 0; x < w - 1; x++) {
            const bool in = source(x, &sx, &sy);
            if (in && first < 0) first = x;
            // Only the first run of inside pixels in a row is used, as the half-open range from
            // first to end.
            if (!in && first >= 0) {
                end = x;
                break;
            }
        }
        if (first >= 0 && end < 0) end = w - 1;
        for (int64_t x = 0; x < w; x++) {
            uint8_t* o = &out[size_t(y * w + x) * 4];
            if (first >= 0 && x >= first && x < end) {
                source(x, &sx, &sy);
                // Pixels off the run keep their old bytes unless the clear kernel or a quarter
                // turn zeroes them.
                for (int c = 0; c < 4; c++) o[c] = src[size_t(sy * w + sx) * 4 + c];
            } else if (clear || r == 90 || r == 270) {
                for (int c = 0; c < 4; c++) o[c] = 0;
            }
        }
    }
    return out;
}

}  // namespace rs
