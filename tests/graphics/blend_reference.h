// An independent reference of the blend modes, written straight from their formulas in plain signed 64-bit
// arithmetic with explicit floor and truncation. It shares no code and no table with the engine: soft
// light uses integer square roots (q = 16384 - ceil(sqrt(x)) for every q of the formula) in place of the
// engine's floating-point ones.
#pragma once
#include <cstddef>
#include <cstdint>

namespace blendref {

inline int64_t Floor(int64_t x, int64_t y)
{
    int64_t q = x / y;
    return (x % y != 0 && ((x < 0) != (y < 0))) ? q - 1 : q;
}

inline int64_t Trunc(int64_t x, int64_t y)
{
    int64_t q = Floor(x < 0 ? -x : x, y < 0 ? -y : y);
    return ((x < 0) != (y < 0)) ? -q : q;
}

inline int64_t Min(int64_t a, int64_t b) { return a < b ? a : b; }
inline int64_t Max(int64_t a, int64_t b) { return a > b ? a : b; }
inline int64_t Clamp(int64_t v, int64_t lo, int64_t hi) { return Min(hi, Max(lo, v)); }
inline uint8_t Low8(int64_t v) { return uint8_t(uint64_t(v) & 255); }

// The smallest k with k * k >= n.
inline int64_t CeilSqrt(int64_t n)
{
    int64_t lo = 0, hi = 1;
    while (hi * hi < n) hi *= 2;
    while (lo < hi) {  // the answer lies in [lo, hi]
        int64_t mid = (lo + hi) / 2;
        if (mid * mid >= n)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

inline int64_t SoftLight(int64_t s, int64_t d)
{
    // trunc(16384 - sqrt(x)) for a positive result that is not a whole number is 16384 - ceil(sqrt(x)),
    // and for a whole one it is the same; x = (256 - d) * (768 - 8d)^2 is sqrt(256 - d) * (768 - 8d).
    int64_t q1 = 16384 - CeilSqrt(256 - d);
    int64_t v;
    if (s < 128) {
        v = d + Floor((s - 128) * q1, 32768);
    } else if (d <= 32) {
        int64_t c = 768 - 8 * d;
        int64_t q2 = 16384 - CeilSqrt((256 - d) * c * c);
        v = d + Floor((s - 128) * q2, 32768);
    } else {
        v = d + Floor((s - 128) * q1, 65536);
    }
    return Clamp(v, 0, 255);
}

inline int64_t HardLight(int64_t s, int64_t d)
{
    if (s < 128) return Floor(2 * s * d, 255);
    if (s == 128) return d;
    return 2 * s - 257 + Floor(d * (512 - 2 * s), 255);
}

// OP(s, d) of mode 0..18.
inline int64_t Op(int mode, int64_t s, int64_t d)
{
    switch (mode) {
    case 0: return s;
    case 1: return Min(255, s + d);
    case 2: return Max(0, s - d);
    case 3: return Floor(s * d, 255);
    case 4:
        if (d == 0) return s == 0 ? 0 : 255;
        return Min(255, Floor(255 * s, d));
    case 5: return s + d - Floor(s * d, 255);
    case 6: return Max(s, d);
    case 7: return Min(s, d);
    case 8: return s > d ? s - d : d - s;
    case 9: return s + d - 2 * Floor(s * d, 255);
    case 10: return HardLight(d, s);
    case 11: return Min(255, Floor(256 * d, 256 - s));
    case 12: return Max(0, 255 - Floor(256 * (255 - d), s + 1));
    case 13: return Max(0, s + d - 255);
    case 14: return HardLight(s, d);
    case 15: return SoftLight(s, d);
    case 16:
        if (s == 0) return 0;
        if (s < 128) return Max(0, Trunc(255 * (2 * s + d - 255), 2 * s));
        if (s < 255) return Min(255, Floor(255 * d, 510 - 2 * s));
        return 255;
    case 17: return Min(255, Max(0, d + 2 * s - 256));
    case 18: return s < 128 ? Min(d, 2 * s) : Max(d, 2 * s - 255);
    }
    return -1;
}

// d moved toward OP by weight / divisor, rounding down.
inline uint8_t Toward(int mode, int64_t s, int64_t d, int64_t weight, int64_t divisor)
{
    return Low8(d + Floor((Op(mode, s, d) - d) * weight, divisor));
}

// The mask weight of mask value m for progress p, vague v and opacity.
inline int64_t MaskWeight(int64_t m, int64_t p, int64_t v, int64_t opacity)
{
    int64_t w;
    if (v == 256)
        w = m >= 256 - p ? 256 : 0;
    else
        w = Min(255, Floor(m * v, 2) + p * (1 + Floor(v, 2)) - 128 * v) + 1;
    return Floor(w * opacity, 256);
}

enum Table { OPAQUE = 0, ALPHA = 1, MASK = 2, ALPHA_MASK = 3 };

// What one span call is given; dst holds the canvas bytes before the call and receives the result.
struct SpanCall {
    Table table = OPAQUE;
    int mode = 0;
    int column = 0;
    int64_t opacity = 0;
    size_t len = 0;
    const uint8_t* src = nullptr;
    const uint8_t* mask = nullptr;
    const int32_t* weights = nullptr;  // the mask weight of each mask byte value
};

// The general rule of each table and column, with the exceptions that do not go to a span kernel:
// difference below full opacity rounds toward zero, and the normal mode's alpha-mask weight takes sA
// without + 1.
inline void Span(const SpanCall& c, uint8_t* dst)
{
    if (c.table == OPAQUE) {
        for (size_t i = 0; i < c.len; ++i) {
            int64_t s = c.src[i], d = dst[i];
            if (c.column == 1)
                dst[i] = Low8(Op(c.mode, s, d));
            else if (c.mode == 8)
                dst[i] = Low8(d + Trunc((Op(8, s, d) - d) * c.opacity, 256));
            else
                dst[i] = Toward(c.mode, s, d, c.opacity, 256);
        }
        return;
    }
    for (size_t p = 0; p + 4 <= c.len; p += 4) {
        int64_t sA = c.src[p + 3], weight, divisor = 256;
        if (c.table == ALPHA) {
            weight = c.column == 1 ? sA + 1 : Floor(c.opacity * (sA + 1), 256);
        } else {
            int64_t w = c.weights[c.mask[p]];
            if (w <= 1) continue;
            weight = w;
            if (c.table == ALPHA_MASK) {
                weight = w * (c.mode == 0 ? sA : sA + 1);
                divisor = 65536;
            }
        }
        for (size_t k = 0; k < 3; ++k) dst[p + k] = Toward(c.mode, c.src[p + k], dst[p + k], weight, divisor);
    }
}

}  // namespace blendref
