// An independent reference of every span kernel slot at each level, byte by byte, written from the kernels'
// definitions: floors are floor divisions, not shifts, and it shares no code or tables with the engine.
// Where a level-2 kernel treats its first units apart, the reference walks the destination's real address
// unit by unit to find where the 8-byte steps begin.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace ref {

// What one kernel call is given. `dst` holds the destination bytes before the call (for SPAN_LERP3 the
// output, whose old bytes do not matter); `a` is the first source (A of SPAN_LERP3), `b` the second
// source of SPAN_LERP3 or the mask of SPAN_MASK.
struct Call {
    int slot = 0;
    int level = 1;
    uintptr_t dstAddress = 0;
    size_t len = 0;        // bytes; SPAN_DOWNSCALE_2X2: output pixels
    size_t srcStride = 0;  // SPAN_DOWNSCALE_2X2, in pixels
    int64_t weight = 0;    // a, opacity or fade; the fill value of slots 1 and 2
    int64_t opacity = 0;   // SPAN_FADE_OVER_OPACITY
    int64_t progress = 0, vague = 0;
    const int32_t* maskWeights = nullptr;
};

inline int64_t FloorDiv(int64_t x, int64_t y)
{
    int64_t q = x / y;
    return (x % y != 0 && ((x < 0) != (y < 0))) ? q - 1 : q;
}

inline int64_t Clamp(int64_t v, int64_t low, int64_t high)
{
    return v < low ? low : v > high ? high : v;
}

inline uint8_t Low8(int64_t v)
{
    return uint8_t(uint64_t(v) & 255);
}

// Units (bytes or 4-byte pixels) handled singly from `address` until it is a multiple of 8, at most
// `units`.
inline size_t SingleUnitsToAlignment(uintptr_t address, size_t unitBytes, size_t units)
{
    size_t n = 0;
    while (n < units && (address + n * unitBytes) % 8 != 0) ++n;
    return n;
}

// Whether unit i of `units` lies inside the whole steps of `perStep` units that follow `lead` single ones.
inline bool InSteps(size_t i, size_t lead, size_t units, size_t perStep)
{
    return i >= lead && i < lead + (units - lead) / perStep * perStep;
}

inline int64_t Lerp(int64_t from, int64_t to, int64_t a)
{
    return from + FloorDiv((to - from) * a, 256);
}

inline int64_t ExactScreen(int64_t d, int64_t s)
{
    return s + d - FloorDiv(s * d, 255);
}

// Slots 4 and 8: `from` is d or A, `to` is s or B.
inline void LerpSpan(const Call& c, uint8_t* out, const uint8_t* from, const uint8_t* to, bool inPlaceLead)
{
    size_t lead = (inPlaceLead && c.level >= 2) ? SingleUnitsToAlignment(c.dstAddress, 1, c.len) : 0;
    for (size_t i = 0; i < c.len; ++i) {
        int64_t x = from[i], y = to[i], v;
        if (c.weight == 128 && InSteps(i, lead, c.len, 8))
            v = c.level == 1 ? FloorDiv(x, 2) + FloorDiv(y, 2) : FloorDiv(x + y + 1, 2);
        else
            v = Lerp(x, y, c.weight);
        out[i] = Low8(v);
    }
}

// Slots 5 and 6, pixel by pixel.
inline void AlphaSpan(const Call& c, uint8_t* dst, const uint8_t* src)
{
    size_t pixels = c.len / 4;
    size_t lead = c.level >= 2 ? SingleUnitsToAlignment(c.dstAddress, 4, pixels) : 0;
    for (size_t p = 0; p < pixels; ++p) {
        uint8_t* d = dst + 4 * p;
        const uint8_t* s = src + 4 * p;
        int64_t sA = s[3], sR = s[2];
        bool step = InSteps(p, lead, pixels, 2);
        int64_t w = FloorDiv(sA * c.weight, 256);  // slot 6 only
        for (int k = 0; k < 4; ++k) {
            int64_t dv = d[k], sv = s[k];
            if (!step && k == 3) continue;
            int64_t v;
            if (c.slot == 5) {
                if (!step)
                    v = dv + FloorDiv((sv - dv) * (sA + 1), 256);
                else if (c.level == 1)
                    v = Clamp(dv + FloorDiv(sA * FloorDiv(sv - dv, 2), 128), 0, 255);
                else
                    v = std::min<int64_t>(255, FloorDiv(sv * (256 * sA + sR), 65536) +
                                                   FloorDiv(dv * (256 * (255 - sA) + sR), 65536));
            } else if (c.level == 1) {
                v = step ? FloorDiv(sv * (w + 1) + dv * (256 - w), 256)
                         : FloorDiv(dv * (256 - w), 256) + FloorDiv(sv * (w + 1), 256);
            } else {
                v = step ? FloorDiv(sv * w, 256) + FloorDiv(dv * (255 - w), 256)
                         : dv + FloorDiv((sv - dv) * (w + 1), 256);
            }
            d[k] = Low8(v);
        }
    }
}

inline int64_t MaskTowardSource(int64_t d, int64_t s, int64_t w)
{
    return d - FloorDiv((d - s) * w, 256);
}

// Slot 7.
inline void MaskSpan(const Call& c, uint8_t* dst, const uint8_t* src, const uint8_t* mask)
{
    size_t pixels = c.len / 4;
    if (c.level == 1 || c.vague == 256) {
        for (size_t p = 0; p < pixels; ++p) {
            int64_t w = c.maskWeights[mask[4 * p]];
            if (w <= 1) continue;
            for (int k = 0; k < 3; ++k) dst[4 * p + k] = Low8(MaskTowardSource(dst[4 * p + k], src[4 * p + k], w));
        }
        return;
    }
    int64_t h = FloorDiv(c.vague, 2);
    for (size_t i = 0; i < pixels * 4; ++i) {
        int64_t d = dst[i], s = src[i], m = mask[i];
        if (i < c.len / 8 * 8) {
            int64_t e = Clamp(m * h + c.progress * (1 + h) - 128 * c.vague, 0, 255) + 1;
            dst[i] = Low8(d + FloorDiv(s * e, 256) - FloorDiv(d * e, 256));
        } else {
            int64_t w = c.maskWeights[m];
            if (w > 1) dst[i] = Low8(MaskTowardSource(d, s, w));
        }
    }
}

// Slots 9 to 18, byte by byte.
inline int64_t ByteOp(const Call& c, size_t i, int64_t d, int64_t s)
{
    switch (c.slot) {
    case 9: return std::min<int64_t>(255, d + s);
    case 10: return std::min<int64_t>(255, d + FloorDiv(s * c.weight, 256));
    case 11: return std::max<int64_t>(0, s - d);
    case 12: return i < c.len / 4 * 4 ? FloorDiv(d * (s + 1), 256) : FloorDiv(s * d, 255);
    case 13:
        if (i >= c.len / 8 * 8) return ExactScreen(d, s);
        return std::min<int64_t>(255, s + d - FloorDiv(d * (c.level == 1 ? s + 1 : s), 256));
    case 14: return Lerp(d, ExactScreen(d, s), c.weight);
    case 15: return std::max(d, s);
    case 16: return std::min(d, s);
    case 17: return std::max<int64_t>(0, d + s - 255);
    case 18: return Clamp(d + 2 * s - 256, 0, 255);
    }
    return d;
}

// Slot 19.
inline void DownscaleSpan(const Call& c, uint8_t* dst, const uint8_t* src)
{
    const uint8_t* lower = src + 4 * c.srcStride;
    for (size_t i = 0; i < c.len; ++i) {
        for (size_t k = 0; k < 4; ++k) {
            int64_t ul = src[8 * i + k], ur = src[8 * i + 4 + k], ll = lower[8 * i + k], lr = lower[8 * i + 4 + k];
            int64_t v;
            if (c.level == 1) {
                v = FloorDiv(ul + ur + ll + lr, 4);
            } else {
                int64_t left = FloorDiv(ul + ll + 1, 2), right = FloorDiv(ur + lr + 1, 2);
                v = FloorDiv(left + right + 1, 2);
            }
            dst[4 * i + k] = Low8(v);
        }
    }
}

// Slots 20 to 23: source over destination, unpremultiplied; the weighted forms keep each colour between
// the destination's and the source's.
inline void OverSpan(const Call& c, uint8_t* dst, const uint8_t* src)
{
    bool fades = c.slot == 22 || c.slot == 23;
    bool weighted = c.slot == 21 || c.slot == 23;
    int64_t fade = c.weight;
    int64_t opacity = c.slot == 23 ? c.opacity : c.weight;
    for (size_t p = 0; p < c.len / 4; ++p) {
        uint8_t* d = dst + 4 * p;
        const uint8_t* s = src + 4 * p;
        if (fades) d[3] = Low8(FloorDiv(d[3] * fade, 256));
        int64_t dA = d[3], sA = s[3];
        int64_t t = FloorDiv(dA * sA, 255);
        int64_t A = weighted ? dA + FloorDiv((sA - t) * opacity, 256) : dA + sA - t;
        d[3] = Low8(A);
        int64_t u = A == 0 ? 0 : FloorDiv(256 * sA, A);
        for (int k = 0; k < 3; ++k) {
            int64_t dv = d[k], sv = s[k];
            if (!weighted) {
                d[k] = Low8(dv + FloorDiv((sv - dv) * u, 256));
            } else {
                int64_t v = dv + FloorDiv((sv - dv) * u * opacity, 65536);
                d[k] = Low8(Clamp(v, std::min(dv, sv), std::max(dv, sv)));
            }
        }
    }
}

// Applies the call to `dst` in place.
inline void Apply(const Call& c, uint8_t* dst, const uint8_t* a, const uint8_t* b)
{
    switch (c.slot) {
    case 0:
        for (size_t i = 0; i < c.len; ++i) dst[i] = 0;
        break;
    case 1:
        for (size_t i = 0; i < c.len; ++i) dst[i] = Low8(c.weight);
        break;
    case 2:
        for (size_t i = 0; i < c.len / 4 * 4; ++i) dst[i] = Low8(int64_t(uint64_t(c.weight) >> (8 * (i % 4))));
        break;
    case 3:
        for (size_t i = 0; i < c.len; ++i) dst[i] = a[i];
        break;
    case 4: LerpSpan(c, dst, dst, a, true); break;
    case 5:
    case 6: AlphaSpan(c, dst, a); break;
    case 7: MaskSpan(c, dst, a, b); break;
    case 8: LerpSpan(c, dst, a, b, false); break;
    case 19: DownscaleSpan(c, dst, a); break;
    case 20:
    case 21:
    case 22:
    case 23: OverSpan(c, dst, a); break;
    default:
        for (size_t i = 0; i < c.len; ++i) dst[i] = Low8(ByteOp(c, i, dst[i], a[i]));
        break;
    }
}

}  // namespace ref
