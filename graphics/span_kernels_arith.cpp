// Byte-wise arithmetic: slots 9 to 18. Each byte of the destination is combined with the byte at the same
// position of the source; the alpha bytes are treated like the colours.
#include "graphics/span_kernels_routines.h"

namespace {

template <class Op>
void EachByte(uint8_t* dst, const uint8_t* src, size_t begin, size_t end, Op op)
{
    for (size_t i = begin; i < end; ++i) dst[i] = uint8_t(op(int32_t(dst[i]), int32_t(src[i])));
}

inline int32_t Min(int32_t a, int32_t b)
{
    return a < b ? a : b;
}

inline int32_t Max(int32_t a, int32_t b)
{
    return a > b ? a : b;
}

// The exact screen: s + d - floor(s * d / 255).
inline int32_t Screen(int32_t d, int32_t s)
{
    return s + d - s * d / 255;
}

// The 8-byte steps of the screen kernels with their level's product, then the exact screen on the rest.
template <class Step>
void ScreenWalk(uint8_t* dst, const uint8_t* src, size_t len, Step step)
{
    size_t stepsEnd = len / 8 * 8;
    EachByte(dst, src, 0, stepsEnd, step);
    EachByte(dst, src, stepsEnd, len, Screen);
}

}  // namespace

void AddSpan(uint8_t* dst, const uint8_t* src, size_t len)
{
    EachByte(dst, src, 0, len, [](int32_t d, int32_t s) { return Min(255, d + s); });
}

// The saturated sum of d and the weighted source, over the whole span.
void AddSpanOpacity(uint8_t* dst, const uint8_t* src, int32_t a, size_t len)
{
    EachByte(dst, src, 0, len, [a](int32_t d, int32_t s) { return Min(255, d + ((s * a) >> 8)); });
}

// Source minus destination.
void SubtractSpan(uint8_t* dst, const uint8_t* src, size_t len)
{
    EachByte(dst, src, 0, len, [](int32_t d, int32_t s) { return Max(0, s - d); });
}

// Whole 4-byte groups multiply by s + 1 and drop 8 bits; the last len mod 4 bytes divide by 255.
void MultiplySpan(uint8_t* dst, const uint8_t* src, size_t len)
{
    size_t groupsEnd = len / 4 * 4;
    EachByte(dst, src, 0, groupsEnd, [](int32_t d, int32_t s) { return (d * (s + 1)) >> 8; });
    EachByte(dst, src, groupsEnd, len, [](int32_t d, int32_t s) { return s * d / 255; });
}

void ScreenSpanMmx(uint8_t* dst, const uint8_t* src, size_t len)
{
    ScreenWalk(dst, src, len, [](int32_t d, int32_t s) { return Min(255, s + d - ((d * (s + 1)) >> 8)); });
}

void ScreenSpanSse(uint8_t* dst, const uint8_t* src, size_t len)
{
    ScreenWalk(dst, src, len, [](int32_t d, int32_t s) { return Min(255, s + d - ((d * s) >> 8)); });
}

void ScreenSpanOpacity(uint8_t* dst, const uint8_t* src, int32_t a, size_t len)
{
    EachByte(dst, src, 0, len, [a](int32_t d, int32_t s) { return d + (((Screen(d, s) - d) * a) >> 8); });
}

void LightenSpan(uint8_t* dst, const uint8_t* src, size_t len)
{
    EachByte(dst, src, 0, len, Max);
}

void DarkenSpan(uint8_t* dst, const uint8_t* src, size_t len)
{
    EachByte(dst, src, 0, len, Min);
}

void LinearBurnSpan(uint8_t* dst, const uint8_t* src, size_t len)
{
    EachByte(dst, src, 0, len, [](int32_t d, int32_t s) { return Max(0, d + s - 255); });
}

void LinearLightSpan(uint8_t* dst, const uint8_t* src, size_t len)
{
    EachByte(dst, src, 0, len, [](int32_t d, int32_t s) { return Min(255, Max(0, d + 2 * s - 256)); });
}
