// The math command (slot 46). Its operands (ids 1 and 2) are raw expressions that it evaluates itself, by
// the kind of each record: integers with the kind's entry, floating values with entry 5 + kind. The
// functions are the C library's double functions, their results outside their domains included.
#include <cmath>
#include <cstring>
#include <utility>

#include "core/int_math.h"
#include "resource/checksum.h"
#include "script/arg_access.h"
#include "script/arg_programs.h"
#include "script/args.h"
#include "script/math_commands.h"
#include "script/random_numbers.h"
#include "script/variables.h"

namespace {

// The record of operand `id` and its expression bytes: false when it is not given (it reads 0) or after
// 900340 (`*failed` set).
bool OperandRecord(int id, const ScriptArgument** record, const uint8_t** code, bool* failed)
{
    const int position = g_commandArgs.argPosition[id];
    if (position == 0) return false;
    *record = &g_currentThread->argRecords[g_currentInstruction][position - 1];
    if (ArgExprBytes(**record, SLOT_MATH, code) != 0) {
        *failed = true;
        return false;
    }
    return true;
}

// An operand as an integer or as a floating value, with evaluator `entry`, or when it is below 0 with the
// kind's entry (integers) or entry 5 + kind (floating values); an operand not given is 0. False after a
// report.
bool OperandInt(int id, int entry, int64_t* value)
{
    *value = 0;
    const ScriptArgument* record = nullptr;
    const uint8_t* code = nullptr;
    bool failed = false;
    if (!OperandRecord(id, &record, &code, &failed)) return !failed;
    IntExprEval eval = IntEvaluatorFor(entry >= 0 ? entry : int32_t(record->exprKind));
    if (!eval) return false;
    *value = EvalArgInt(eval, *record, code);
    return true;
}

bool OperandFloat(int id, int entry, double* value)
{
    *value = 0.0;
    const ScriptArgument* record = nullptr;
    const uint8_t* code = nullptr;
    bool failed = false;
    if (!OperandRecord(id, &record, &code, &failed)) return !failed;
    FloatExprEval eval = FloatEvaluatorFor(entry >= 0 ? entry : 5 + int32_t(record->exprKind));
    if (!eval) return false;
    *value = EvalArgFloat(eval, *record, code);
    return true;
}

// The kind of operand `id`'s record; 0 when it is not given.
int32_t OperandKind(int id)
{
    const int position = g_commandArgs.argPosition[id];
    return position ? g_commandArgs.exprKind[position] : 0;
}

using Unary = double (*)(double);
using Binary = double (*)(double, double);

// The floating operations: argument id, the function, and the entry their operands are evaluated with
// (-1: entry 5 + kind).
struct FloatOp {
    int id;
    Unary unary;
    Binary binary;
    int entry;
};

double Sin(double x) { return std::sin(x); }
double Asin(double x) { return std::asin(x); }
double Sinh(double x) { return std::sinh(x); }
double Cos(double x) { return std::cos(x); }
double Acos(double x) { return std::acos(x); }
double Cosh(double x) { return std::cosh(x); }
double Tan(double x) { return std::tan(x); }
double Atan(double x) { return std::atan(x); }
double Atan2(double y, double x) { return std::atan2(y, x); }
double Tanh(double x) { return std::tanh(x); }
double Sqrt(double x) { return std::sqrt(x); }
double Exp(double x) { return std::exp(x); }
double Log(double x) { return std::log(x); }
double Log10(double x) { return std::log10(x); }
double Pow(double x, double y) { return std::pow(x, y); }

constexpr int ABS_ID = 15, RANDOM_ID = 20, CRC_ID = 21;

// In the order they are looked for; 15, 20 and 21 are taken apart.
constexpr FloatOp FLOAT_OPS[] = {
    {4, Sin, nullptr, 7},     {7, Cos, nullptr, 7},     {10, Tan, nullptr, -1},  {5, Asin, nullptr, -1},
    {8, Acos, nullptr, -1},   {6, Sinh, nullptr, -1},   {9, Cosh, nullptr, -1},  {13, Tanh, nullptr, -1},
    {11, Atan, nullptr, -1},  {12, nullptr, Atan2, -1}, {14, Sqrt, nullptr, -1}, {ABS_ID, nullptr, nullptr, -1},
    {16, Exp, nullptr, -1},   {17, Log, nullptr, -1},   {18, Log10, nullptr, -1}, {19, nullptr, Pow, -1},
    {RANDOM_ID, nullptr, nullptr, -1}, {CRC_ID, nullptr, nullptr, -1},
};

int StoreFloat(double value)
{
    SetVarElementFloat(ArgVarId(0), ArgVarElement(0), value);
    return 0;
}

int StoreInt(int64_t value)
{
    SetVarElementInt(ArgVarId(0), ArgVarElement(0), value);
    return 0;
}

int RunFloatOp(const FloatOp& op)
{
    double first = 0.0, second = 0.0;
    if (!OperandFloat(1, op.entry, &first)) return -1;
    if (op.binary && !OperandFloat(2, op.entry, &second)) return -1;
    return StoreFloat(op.binary ? op.binary(first, second) : op.unary(first));
}

// Kind 0 in integer arithmetic (the absolute value of INT64_MIN is itself), kinds 1 and 2 in floating
// arithmetic through entries 6 and 7; other kinds store nothing.
int AbsoluteValue()
{
    const int32_t kind = OperandKind(1);
    if (kind == 0) {
        int64_t v = 0;
        if (!OperandInt(1, 1, &v)) return -1;
        return StoreInt(v < 0 ? WrapNeg(v) : v);
    }
    if (kind != 1 && kind != 2) return 0;
    double v = 0.0;
    if (!OperandFloat(1, 5 + kind, &v)) return -1;
    return StoreFloat(std::fabs(v));
}

// lo + (r mod (hi - lo + 1)) with a signed remainder, the sums wrapping; the full 64-bit range (a width
// that wraps to 0) gives lo + r.
int RandomInteger()
{
    int64_t lo = 0, hi = 0;
    if (!OperandInt(1, -1, &lo) || !OperandInt(2, -1, &hi)) return -1;
    if (hi < lo) std::swap(lo, hi);
    const int64_t r = int64_t(GenerateRandom32());
    const int64_t width = WrapAdd(WrapSub(hi, lo), 1);
    return StoreInt(WrapAdd(lo, width == 0 ? r : WrapMod(r, width)));
}

int Crc32OfText()
{
    const char* text = ArgText(3);
    return StoreInt(int64_t(ComputeCrc32(text, std::strlen(text))));
}

}  // namespace

int CmdMath()
{
    if (FetchCommandArgs(SLOT_MATH) != 0) return -1;
    for (const FloatOp& op : FLOAT_OPS) {
        if (!ArgGiven(op.id)) continue;
        if (op.id == ABS_ID) return AbsoluteValue();
        if (op.id == RANDOM_ID) return RandomInteger();
        if (op.id == CRC_ID) return Crc32OfText();
        return RunFloatOp(op);
    }
    return 0;
}
