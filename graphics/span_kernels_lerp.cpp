// Cross-fades: slot 4 (one span toward another, in place) and slot 8 (two spans into a third).
//
// Both levels give A + (((B - A) * a) >> 8) for every byte, except in the 8-byte steps at a = 128, where
// level 1 adds the halves, (A >> 1) + (B >> 1), and level 2 takes the rounded mean, (A + B + 1) >> 1.
// The level-2 in-place fade first treats single bytes up to an 8-byte destination address; those, like the
// last (len - lead) mod 8 bytes, always follow the formula.
#include "graphics/span_kernels_routines.h"

namespace {

inline uint8_t LerpByte(int32_t from, int32_t to, int32_t a)
{
    return uint8_t(from + (((to - from) * a) >> 8));
}

void LerpBytes(uint8_t* out, const uint8_t* from, const uint8_t* to, int32_t a, size_t begin, size_t end)
{
    for (size_t i = begin; i < end; ++i) out[i] = LerpByte(from[i], to[i], a);
}

void LerpWalk(uint8_t* out, const uint8_t* from, const uint8_t* to, int32_t a, size_t len, size_t lead,
              bool roundedMean)
{
    LerpBytes(out, from, to, a, 0, lead);
    size_t stepsEnd = lead + (len - lead) / 8 * 8;
    if (a != 128) {
        LerpBytes(out, from, to, a, lead, stepsEnd);
    } else if (roundedMean) {
        for (size_t i = lead; i < stepsEnd; ++i) out[i] = uint8_t((from[i] + to[i] + 1) >> 1);
    } else {
        for (size_t i = lead; i < stepsEnd; ++i) out[i] = uint8_t((from[i] >> 1) + (to[i] >> 1));
    }
    LerpBytes(out, from, to, a, stepsEnd, len);
}

}  // namespace

void LerpSpanMmx(uint8_t* dst, const uint8_t* src, int32_t a, size_t len)
{
    LerpWalk(dst, dst, src, a, len, 0, false);
}

void LerpSpanSse(uint8_t* dst, const uint8_t* src, int32_t a, size_t len)
{
    LerpWalk(dst, dst, src, a, len, LeadBytesTo8(dst, len), true);
}

void LerpTwoSpansMmx(uint8_t* out, const uint8_t* a, const uint8_t* b, int32_t weight, size_t len)
{
    LerpWalk(out, a, b, weight, len, 0, false);
}

void LerpTwoSpansSse(uint8_t* out, const uint8_t* a, const uint8_t* b, int32_t weight, size_t len)
{
    LerpWalk(out, a, b, weight, len, 0, true);
}
