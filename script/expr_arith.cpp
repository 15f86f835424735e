// The expression machine's literals and operators. Numbers combine in the current context (integer or
// floating); integers wrap at 64 bits, and a divisor of 0 gives 0.
#include <cstring>

#include "core/errors.h"
#include "core/int_math.h"
#include "script/expr.h"
#include "script/expr_ops.h"

namespace {

// A little-endian value of `size` bytes from the payload, sign-extended.
int64_t ReadSigned(const uint8_t* p, int size)
{
    uint64_t v = 0;
    for (int k = 0; k < size; k++) v |= uint64_t(p[k]) << (8 * k);
    if (size < 8 && (v >> (8 * size - 1)) & 1) v |= ~uint64_t(0) << (8 * size);
    return int64_t(v);
}

int PushLiteral(uint8_t opcode, const uint8_t* payload, uint16_t length)
{
    ExprLiteral literal;
    if (ExprReadLiteral(opcode, payload, length, &literal) < 0) return ExprRefuse();
    return ExprIntContext() ? ExprPushInt(literal.asInt) : ExprPushReal(literal.asReal);
}

template <uint8_t OPCODE>
int PushLiteralItem(const uint8_t* payload, uint16_t length)
{
    return PushLiteral(OPCODE, payload, length);
}

int Negate(const uint8_t*, uint16_t)
{
    if (!ExprHasOperands(1)) return ExprRefuse();
    uint16_t top = uint16_t(g_exprTop - 1);
    if (ExprIntContext()) ExprSetInt(top, ExprNegate(g_exprIntStack[top]));
    else ExprSetReal(top, ExprNegate(g_exprRealStack[top]));
    return 0;
}

int Separator(const uint8_t*, uint16_t) { return 0; }

// The two operands of a binary operator: the left entry's position, or -1 after the refusal.
int LeftOperand()
{
    if (!ExprHasOperands(2)) return ExprRefuse();
    return g_exprTop - 2;
}

// The left entry becomes the operator's result on the numeric parts of both entries, in the context.
template <ExprBinaryOp OP>
void NumericOperator(uint16_t l, uint16_t r)
{
    if (ExprIntContext()) ExprSetInt(l, ExprIntBinary(OP, g_exprIntStack[l], g_exprIntStack[r]));
    else ExprSetReal(l, ExprRealBinary(OP, g_exprRealStack[l], g_exprRealStack[r]));
}

// A numeric operator on the two top entries (their numeric parts). In floating context the remainder and
// the bitwise operators leave the left entry exactly as it is.
template <ExprBinaryOp OP>
int Arithmetic(const uint8_t*, uint16_t)
{
    int left = LeftOperand();
    if (left < 0) return -1;
    uint16_t l = uint16_t(left), r = uint16_t(left + 1);
    if (ExprIntContext() || !ExprKeepsLeftInFloatContext(OP)) NumericOperator<OP>(l, r);
    g_exprTop--;
    return 0;
}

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
        ExprAppendText(joined, std::strlen(joined), tail, std::strlen(tail));
    } else {
        NumericOperator<EXPR_ADD>(l, r);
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
    } else {
        NumericOperator<EQUAL ? EXPR_EQUAL : EXPR_NOT_EQUAL>(l, r);
    }
    g_exprTop--;
    return 0;
}

}  // namespace

int ExprReadLiteral(uint8_t opcode, const uint8_t* payload, uint16_t length, ExprLiteral* literal)
{
    const int size = opcode == 'B'                     ? 1
                     : opcode == 'W'                   ? 2
                     : opcode == 'I'                   ? 4
                     : opcode == 'L' || opcode == 'F' ? 8
                                                       : 0;
    if (size == 0) return 0;
    if (length < size) return -1;
    const int64_t bits = ReadSigned(payload, size);
    if (opcode == 'F') {
        double v;
        std::memcpy(&v, &bits, sizeof v);
        literal->asInt = FloatToInt(v);
        literal->asReal = v;
    } else {
        literal->asInt = bits;
        literal->asReal = double(bits);
    }
    return 1;
}

void RegisterExprArithmeticOpcodes()
{
    g_exprOpcodes['B'] = PushLiteralItem<'B'>;
    g_exprOpcodes['W'] = PushLiteralItem<'W'>;
    g_exprOpcodes['I'] = PushLiteralItem<'I'>;
    g_exprOpcodes['L'] = PushLiteralItem<'L'>;
    g_exprOpcodes['F'] = PushLiteralItem<'F'>;
    g_exprOpcodes['R'] = Negate;
    g_exprOpcodes[','] = Separator;
    g_exprOpcodes['+'] = Add;
    g_exprOpcodes['-'] = Arithmetic<ExprBinaryOpOf('-')>;
    g_exprOpcodes['*'] = Arithmetic<ExprBinaryOpOf('*')>;
    g_exprOpcodes['/'] = Arithmetic<ExprBinaryOpOf('/')>;
    g_exprOpcodes['%'] = Arithmetic<ExprBinaryOpOf('%')>;
    g_exprOpcodes['A'] = Arithmetic<ExprBinaryOpOf('A')>;
    g_exprOpcodes['O'] = Arithmetic<ExprBinaryOpOf('O')>;
    g_exprOpcodes['^'] = Arithmetic<ExprBinaryOpOf('^')>;
    g_exprOpcodes['='] = Equality<true>;
    g_exprOpcodes['!'] = Equality<false>;
    g_exprOpcodes['>'] = Arithmetic<ExprBinaryOpOf('>')>;
    g_exprOpcodes['<'] = Arithmetic<ExprBinaryOpOf('<')>;
    g_exprOpcodes['Z'] = Arithmetic<ExprBinaryOpOf('Z')>;
    g_exprOpcodes['S'] = Arithmetic<ExprBinaryOpOf('S')>;
    g_exprOpcodes['&'] = Arithmetic<ExprBinaryOpOf('&')>;
    g_exprOpcodes['|'] = Arithmetic<ExprBinaryOpOf('|')>;
}
