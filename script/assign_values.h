// The values the compound assignment operators give: entries =, +, -, *, /, %, and, or, xor. Integers wrap
// at 64 bits; a divisor of 0 keeps the old value; on floating elements the remainder and the bitwise
// operators work on both sides truncated to integers (a remainder by a divisor that truncates to 0 keeps
// the old value). Any other operator keeps the old value.
#pragma once
#include <cstdint>

#include "core/int_math.h"

inline int64_t AssignedInt(uint8_t op, int64_t old, int64_t v)
{
    switch (op) {
    case 0: return v;
    case 1: return WrapAdd(old, v);
    case 2: return WrapSub(old, v);
    case 3: return WrapMul(old, v);
    case 4: return v == 0 ? old : WrapDiv(old, v);
    case 5: return v == 0 ? old : WrapMod(old, v);
    case 6: return old & v;
    case 7: return old | v;
    case 8: return old ^ v;
    default: return old;
    }
}

inline double AssignedFloat(uint8_t op, double old, double v)
{
    switch (op) {
    case 0: return v;
    case 1: return old + v;
    case 2: return old - v;
    case 3: return old * v;
    case 4: return v == 0.0 ? old : old / v;
    case 5: return FloatToInt(v) == 0 ? old : double(WrapMod(FloatToInt(old), FloatToInt(v)));
    case 6: return double(FloatToInt(old) & FloatToInt(v));
    case 7: return double(FloatToInt(old) | FloatToInt(v));
    case 8: return double(FloatToInt(old) ^ FloatToInt(v));
    default: return old;
    }
}
