// The evaluator tables, by an argument's kind, and the one lookup through which every caller picks an
// evaluator. Kinds 1 to 4 give integers (kinds 2 and 4 computed in floating arithmetic); the floating
// entries serve handlers and the assignment of floating variables.
#include "core/errors.h"
#include "script/arg_programs.h"
#include "script/args.h"
#include "script/expr.h"

// Indexed directly by kind. FillExprEvalTables gives a kind an integer evaluator or a floating
// one, not both; kinds 0, 5 and 10 get neither and are refused.
NumericExprEval g_numericExprEval[NUMERIC_EVAL_KINDS];

namespace {
StringExprEval g_stringExprEval[STRING_EVAL_KINDS];
}  // namespace

// Lookups refuse kinds until this has run, since the tables start out null.
void FillExprEvalTables()
{
    for (NumericExprEval& entry : g_numericExprEval) entry = {nullptr, nullptr};
    for (int kind : {1, 3}) g_numericExprEval[kind].asInt = EvalExprInt;
    for (int kind : {2, 4}) g_numericExprEval[kind].asInt = EvalExprFloatAsInt;
    for (int kind : {6, 8}) g_numericExprEval[kind].asFloat = EvalExprIntAsFloat;
    for (int kind : {7, 9, 11, 12, 13, 14}) g_numericExprEval[kind].asFloat = EvalExprFloat;
    g_stringExprEval[0] = nullptr;
    for (int kind : {1, 2, 3}) g_stringExprEval[kind] = EvalExprStringIntMath;
    g_stringExprEval[4] = EvalExprStringFloatMath;
}

namespace {

// The error is reported before the null comes back, so a caller need not report again but must
// test the pointer before calling it.
template <class F>
F Refused()
{
    ReportErrorAtLine(ERR_BAD_OPCODE, 1);
    return nullptr;
}

const NumericExprEval* NumericEntry(int32_t kind)
{
    if (kind < 0 || kind >= NUMERIC_EVAL_KINDS) return nullptr;
    return &g_numericExprEval[kind];
}

}  // namespace

bool HasNumericEvaluator(int32_t kind)
{
    const NumericExprEval* entry = NumericEntry(kind);
    return entry && (entry->asInt || entry->asFloat);
}

bool HasStringEvaluator(int32_t kind) { return kind >= 0 && kind < STRING_EVAL_KINDS && g_stringExprEval[kind]; }

// Having a numeric evaluator is not enough here: for kind 7 HasNumericEvaluator is true, yet its
// entry holds just asFloat, so this reports ERR_BAD_OPCODE and returns null.
IntExprEval IntEvaluatorFor(int32_t kind)
{
    const NumericExprEval* entry = NumericEntry(kind);
    return entry && entry->asInt ? entry->asInt : Refused<IntExprEval>();
}

FloatExprEval FloatEvaluatorFor(int32_t kind)
{
    const NumericExprEval* entry = NumericEntry(kind);
    return entry && entry->asFloat ? entry->asFloat : Refused<FloatExprEval>();
}

StringExprEval StringEvaluatorFor(int32_t kind)
{
    if (HasStringEvaluator(kind)) return g_stringExprEval[kind];
    return Refused<StringExprEval>();
}

// Runs the expression for the state it leaves in the machine and drops the value. A result of 0
// says that the kind had an evaluator, not that the evaluation succeeded.
int EvalNumericForReference(const ScriptArgument& record, const uint8_t* code)
{
    const NumericExprEval* entry = NumericEntry(record.exprKind);
    if (entry && entry->asInt) EvalArgInt(entry->asInt, record, code);
    else if (entry && entry->asFloat) EvalArgFloat(entry->asFloat, record, code);
    else {
        ReportErrorAtLine(ERR_BAD_OPCODE, 1);
        return -1;
    }
    return 0;
}
