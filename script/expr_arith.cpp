// The expression machine's literals and operators. Numbers combine in the current context (integer or
// floating); integers wrap at 64 bits, and a divisor of 0 gives 0.
#include <cstring>

#include "core/errors.h"
#include "core/int_math.h"
#include "script/expr.h"

namespace {

// A little-endian value of `size` bytes from the payload, sign-extended.
int64_t ReadSigned(const uint8_t* p, int size)
{
    uint64_t v = 0;
    for (int k = 0; k < size; k++) v |= uint64_t(p[k]) << (8 * k);
    if (size < 8 && (v >> (8 * size - 1)) & 1) v |= ~uint64_t(0) << (8 * size);
    return int64_t(v);
}

template <int SIZE>
int PushIntLiteral(const uint8_t* payload, uint16_t length)
{
    if (length < SIZE) return ExprRefuse();
    return ExprPushInt(ReadSigned(payload, SIZE));
}

int PushFloatLiteral(const uint8_t* payload, uint16_t length)
{
    if (length < 8) return ExprRefuse();
    uint64_t bits = uint64_t(ReadSigned(payload, 8));
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return ExprPushReal(v);
}

int Negate(const uint8_t*, uint16_t)
{
    if (!ExprHasOperands(1)) return ExprRefuse();
    uint16_t top = uint16_t(g_exprTop - 1);
    if (ExprIntContext()) ExprSetInt(top, WrapNeg(g_exprIntStack[top]));
    else ExprSetReal(top, -g_exprRealStack[top]);
    return 0;
}

int Separator(const uint8_t*, uint16_t) { return 0; }

// The two operands of a binary operator: the left entry's position, or -1 after the refusal.
int LeftOperand()
{
    if (!ExprHasOperands(2)) return ExprRefuse();
    return g_exprTop - 2;
}

void StoreTruth(uint16_t pos, bool truth)
{
    if (ExprIntContext()) ExprSetInt(pos, truth ? 1 : 0);
    else ExprSetReal(pos, truth ? 1.0 : 0.0);
}

// Numeric operators; a RealOp of NULL leaves the left entry as it is in floating context.
using IntOp = int64_t (*)(int64_t, int64_t);
using RealOp = double (*)(double, double);

template <IntOp INT_OP, RealOp REAL_OP>
int Arithmetic(const uint8_t*, uint16_t)
{
    int left = LeftOperand();
    if (left < 0) return -1;
    uint16_t l = uint16_t(left), r = uint16_t(left + 1);
    if (ExprIntContext()) ExprSetInt(l, INT_OP(g_exprIntStack[l], g_exprIntStack[r]));
    else if constexpr (REAL_OP != nullptr) ExprSetReal(l, REAL_OP(g_exprRealStack[l], g_exprRealStack[r]));
    g_exprTop--;
    return 0;
}

int64_t IntSub(int64_t a, int64_t b) { return WrapSub(a, b); }
int64_t IntMul(int64_t a, int64_t b) { return WrapMul(a, b); }
int64_t IntDiv(int64_t a, int64_t b) { return b == 0 ? 0 : WrapDiv(a, b); }
int64_t IntMod(int64_t a, int64_t b) { return b == 0 ? 0 : WrapMod(a, b); }
int64_t IntAnd(int64_t a, int64_t b) { return a & b; }
int64_t IntOr(int64_t a, int64_t b) { return a | b; }
int64_t IntXor(int64_t a, int64_t b) { return a ^ b; }
double RealSub(double a, double b) { return a - b; }
double RealMul(double a, double b) { return a * b; }
double RealDiv(double a, double b) { return b == 0.0 ? 0.0 : a / b; }

// The left operand of an operator that takes two numbers or two texts; -1 after the refusal or 160010.
int MatchedOperands()
{
    int left = LeftOperand();
    if (left < 0) return -1;
    if (ExprIsText(uint16_t(left)) != ExprIsText(uint16_t(left + 1))) {
        ReportErrorAtLine(ERR_TEXT_NUMBER_MIX, 1);
        return -1;
    }
    return left;
}

// '+': numbers add, two texts join (the result cut to what a text slot holds), a mix is refused.
int Add(const uint8_t*, uint16_t)
{
    int left = MatchedOperands();
    if (left < 0) return -1;
    uint16_t l = uint16_t(left), r = uint16_t(left + 1);
    if (ExprIsText(l)) {
        char* joined = ExprEntryText(l);
        const char* tail = ExprEntryText(r);
        size_t head = std::strlen(joined);
        const size_t whole = std::strlen(tail);
        const size_t add = ExprFitText(tail, whole, EXPR_TEXT_BYTES - 1 - head);
        if (add < whole) ExprReportTextCut();
        std::memcpy(joined + head, tail, add);
        joined[head + add] = '\0';
    } else if (ExprIntContext()) {
        ExprSetInt(l, WrapAdd(g_exprIntStack[l], g_exprIntStack[r]));
    } else {
        ExprSetReal(l, g_exprRealStack[l] + g_exprRealStack[r]);
    }
    g_exprTop--;
    return 0;
}

// '=' and '!': numbers compare in the context, texts byte-wise (the answer then a number in both
// numeric parts, so that any mode reads it), a mix is refused.
template <bool EQUAL>
int Equality(const uint8_t*, uint16_t)
{
    int left = MatchedOperands();
    if (left < 0) return -1;
    uint16_t l = uint16_t(left), r = uint16_t(left + 1);
    if (ExprIsText(l)) {
        bool same = std::strcmp(ExprEntryText(l), ExprEntryText(r)) == 0;
        int64_t truth = same == EQUAL ? 1 : 0;
        ExprSetInt(l, truth);
        g_exprRealStack[l] = double(truth);
    } else if (ExprIntContext()) {
        StoreTruth(l, (g_exprIntStack[l] == g_exprIntStack[r]) == EQUAL);
    } else {
        StoreTruth(l, (g_exprRealStack[l] == g_exprRealStack[r]) == EQUAL);
    }
    g_exprTop--;
    return 0;
}

enum Relation { LESS, GREATER, LESS_EQUAL, GREATER_EQUAL, BOTH, EITHER };

template <class T>
bool Holds(Relation relation, T a, T b)
{
    switch (relation) {
    case LESS: return a < b;
    case GREATER: return a > b;
    case LESS_EQUAL: return a <= b;
    case GREATER_EQUAL: return a >= b;
    case BOTH: return a != 0 && b != 0;
    case EITHER: return a != 0 || b != 0;
    }
    return false;
}

template <Relation RELATION>
int Compare(const uint8_t*, uint16_t)
{
    int left = LeftOperand();
    if (left < 0) return -1;
    uint16_t l = uint16_t(left), r = uint16_t(left + 1);
    if (ExprIntContext()) StoreTruth(l, Holds(RELATION, g_exprIntStack[l], g_exprIntStack[r]));
    else StoreTruth(l, Holds(RELATION, g_exprRealStack[l], g_exprRealStack[r]));
    g_exprTop--;
    return 0;
}

}  // namespace

void RegisterExprArithmeticOpcodes()
{
    g_exprOpcodes['B'] = PushIntLiteral<1>;
    g_exprOpcodes['W'] = PushIntLiteral<2>;
    g_exprOpcodes['I'] = PushIntLiteral<4>;
    g_exprOpcodes['L'] = PushIntLiteral<8>;
    g_exprOpcodes['F'] = PushFloatLiteral;
    g_exprOpcodes['R'] = Negate;
    g_exprOpcodes[','] = Separator;
    g_exprOpcodes['+'] = Add;
    g_exprOpcodes['-'] = Arithmetic<IntSub, RealSub>;
    g_exprOpcodes['*'] = Arithmetic<IntMul, RealMul>;
    g_exprOpcodes['/'] = Arithmetic<IntDiv, RealDiv>;
    g_exprOpcodes['%'] = Arithmetic<IntMod, nullptr>;
    g_exprOpcodes['A'] = Arithmetic<IntAnd, nullptr>;
    g_exprOpcodes['O'] = Arithmetic<IntOr, nullptr>;
    g_exprOpcodes['^'] = Arithmetic<IntXor, nullptr>;
    g_exprOpcodes['='] = Equality<true>;
    g_exprOpcodes['!'] = Equality<false>;
    g_exprOpcodes['>'] = Compare<GREATER>;
    g_exprOpcodes['<'] = Compare<LESS>;
    g_exprOpcodes['Z'] = Compare<GREATER_EQUAL>;
    g_exprOpcodes['S'] = Compare<LESS_EQUAL>;
    g_exprOpcodes['&'] = Compare<BOTH>;
    g_exprOpcodes['|'] = Compare<EITHER>;
}
