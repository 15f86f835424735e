// Script integer arithmetic: signed 64-bit values that wrap around, computed in unsigned types so that no
// operation is undefined, and the one conversion from floating values to integers.
#pragma once
#include <cstdint>
#include <limits>

inline int64_t WrapAdd(int64_t a, int64_t b) { return int64_t(uint64_t(a) + uint64_t(b)); }
inline int64_t WrapSub(int64_t a, int64_t b) { return int64_t(uint64_t(a) - uint64_t(b)); }
inline int64_t WrapMul(int64_t a, int64_t b) { return int64_t(uint64_t(a) * uint64_t(b)); }
inline int64_t WrapNeg(int64_t a) { return int64_t(0 - uint64_t(a)); }

// Quotient truncated toward zero; b must not be 0. INT64_MIN / -1 gives INT64_MIN (the wrapped result).
inline int64_t WrapDiv(int64_t a, int64_t b)
{
    if (b == -1) return WrapNeg(a);
    return a / b;
}

// Remainder with the dividend's sign; b must not be 0. INT64_MIN % -1 gives 0.
inline int64_t WrapMod(int64_t a, int64_t b)
{
    if (b == -1) return 0;
    return a % b;
}

// A floating value truncated toward zero. NaN and values outside the signed 64-bit range give INT64_MIN,
// the processor's "integer indefinite" answer.
inline int64_t FloatToInt(double v)
{
    // 2^63 is exact as a double; every double below it and at least -2^63 converts without overflow.
    constexpr double LIMIT = 9223372036854775808.0;
    if (!(v < LIMIT && v >= -LIMIT)) return std::numeric_limits<int64_t>::min();
    return int64_t(v);
}
