// How a command applies an argument's assignment operator to a property's old value.
#include <algorithm>

#include "core/int_math.h"
#include "script/args.h"

namespace {

// The order fixes the values 0 to 4 that assignOp carries, so inserting an operator in the middle
// would change what existing records do.
enum { OP_ASSIGN, OP_ADD, OP_SUB, OP_MUL, OP_DIV };

int64_t Combine(int32_t op, int64_t old, int64_t v)
{
    switch (op) {
    case OP_ASSIGN: return v;
    case OP_ADD: return WrapAdd(old, v);
    case OP_SUB: return WrapSub(old, v);
    case OP_MUL: return WrapMul(old, v);
    case OP_DIV: return v == 0 ? old : WrapDiv(old, v);
    default: return old;
    }
}

}  // namespace

int64_t ApplyArgOperator(int32_t op, int64_t old, int64_t v) { return Combine(op, old, v); }

int64_t ApplyArgOperatorClamped(int32_t op, int64_t old, int64_t v, int64_t min, int64_t max)
{
    // Returns before the clamp, so a zero divisor leaves even an out-of-range old value alone: 500
    // with max 255 stays 500.
    if (op == OP_DIV && v == 0) return old;
    int64_t result = Combine(op, old, v);
    switch (op) {
    // Only the upper bound applies here: with the range 0 to 255, 250 + 10 gives 255, but 5 + -10
    // gives -5.
    case OP_ADD: return std::min(result, max);
    case OP_SUB: return std::max(result, min);
    case OP_MUL:
    case OP_DIV: return std::max(std::min(result, max), min);
    default: return result;
    }
}

int64_t ApplyArgOperatorClampMin(int32_t op, int64_t old, int64_t v, int64_t min)
{
    if (op == OP_DIV && v == 0) return old;
    int64_t result = Combine(op, old, v);
    if (op == OP_SUB || op == OP_MUL || op == OP_DIV) return std::max(result, min);
    return result;
}
