// The expression machine's numeric operators on two numbers, in integer and in floating context: the one
// place their rules live, for the item loop and for the decoded programs.
#pragma once
#include <cstdint>

#include "core/int_math.h"

// The binary operators on numbers, by their opcode byte.
enum ExprBinaryOp : uint8_t {
    EXPR_ADD, EXPR_SUB, EXPR_MUL, EXPR_DIV, EXPR_MOD, EXPR_AND, EXPR_OR, EXPR_XOR,
    EXPR_EQUAL, EXPR_NOT_EQUAL, EXPR_GREATER, EXPR_LESS, EXPR_GREATER_EQUAL, EXPR_LESS_EQUAL,
    EXPR_BOTH, EXPR_EITHER, EXPR_NOT_BINARY
};

constexpr ExprBinaryOp ExprBinaryOpOf(uint8_t opcode)
{
    switch (opcode) {
    case '+': return EXPR_ADD;
    case '-': return EXPR_SUB;
    case '*': return EXPR_MUL;
    case '/': return EXPR_DIV;
    case '%': return EXPR_MOD;
    case 'A': return EXPR_AND;
    case 'O': return EXPR_OR;
    case '^': return EXPR_XOR;
    case '=': return EXPR_EQUAL;
    case '!': return EXPR_NOT_EQUAL;
    case '>': return EXPR_GREATER;
    case '<': return EXPR_LESS;
    case 'Z': return EXPR_GREATER_EQUAL;
    case 'S': return EXPR_LESS_EQUAL;
    case '&': return EXPR_BOTH;
    case '|': return EXPR_EITHER;
    default: return EXPR_NOT_BINARY;
    }
}

// Integer context: integers wrap at 64 bits, a divisor of 0 gives 0, a truth is 1 or 0.
[[gnu::always_inline]] inline int64_t ExprIntBinary(ExprBinaryOp op, int64_t a, int64_t b)
{
    switch (op) {
    case EXPR_ADD: return WrapAdd(a, b);
    case EXPR_SUB: return WrapSub(a, b);
    case EXPR_MUL: return WrapMul(a, b);
    case EXPR_DIV: return b == 0 ? 0 : WrapDiv(a, b);
    case EXPR_MOD: return b == 0 ? 0 : WrapMod(a, b);
    case EXPR_AND: return a & b;
    case EXPR_OR: return a | b;
    case EXPR_XOR: return a ^ b;
    case EXPR_EQUAL: return a == b;
    case EXPR_NOT_EQUAL: return a != b;
    case EXPR_GREATER: return a > b;
    case EXPR_LESS: return a < b;
    case EXPR_GREATER_EQUAL: return a >= b;
    case EXPR_LESS_EQUAL: return a <= b;
    case EXPR_BOTH: return a != 0 && b != 0;
    case EXPR_EITHER: return a != 0 || b != 0;
    case EXPR_NOT_BINARY: break;
    }
    return a;
}

// Floating context: a divisor of 0.0 gives 0.0, a truth is 1.0 or 0.0, and the remainder and the bitwise
// operators leave the left value as it is.
inline double ExprRealBinary(ExprBinaryOp op, double a, double b)
{
    switch (op) {
    case EXPR_ADD: return a + b;
    case EXPR_SUB: return a - b;
    case EXPR_MUL: return a * b;
    case EXPR_DIV: return b == 0.0 ? 0.0 : a / b;
    case EXPR_EQUAL: return a == b ? 1.0 : 0.0;
    case EXPR_NOT_EQUAL: return a != b ? 1.0 : 0.0;
    case EXPR_GREATER: return a > b ? 1.0 : 0.0;
    case EXPR_LESS: return a < b ? 1.0 : 0.0;
    case EXPR_GREATER_EQUAL: return a >= b ? 1.0 : 0.0;
    case EXPR_LESS_EQUAL: return a <= b ? 1.0 : 0.0;
    case EXPR_BOTH: return a != 0.0 && b != 0.0 ? 1.0 : 0.0;
    case EXPR_EITHER: return a != 0.0 || b != 0.0 ? 1.0 : 0.0;
    default: return a;
    }
}

// True for the operators that have no floating rule: in floating context the left entry stays as it is.
constexpr bool ExprKeepsLeftInFloatContext(ExprBinaryOp op)
{
    return op == EXPR_MOD || op == EXPR_AND || op == EXPR_OR || op == EXPR_XOR;
}

// The same in the type of the context.
inline int64_t ExprBinary(ExprBinaryOp op, int64_t a, int64_t b) { return ExprIntBinary(op, a, b); }
inline double ExprBinary(ExprBinaryOp op, double a, double b) { return ExprRealBinary(op, a, b); }
inline int64_t ExprNegate(int64_t a) { return WrapNeg(a); }
inline double ExprNegate(double a) { return -a; }
