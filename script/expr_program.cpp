// Decoding an expression once and running the decoded form. Every item keeps its routine; an expression
// of numbers only also gets operations on a local stack of plain numbers, run when every variable it
// reads holds numbers (a text would turn the arithmetic into text operations) and the declaration mode is
// off. Variable reads have no side effect on numbers, so the check before the run changes nothing.
#include "script/expr_program.h"

#include <new>
#include <type_traits>

#include "script/variables.h"

void ExprProgramDeleter::operator()(ExprProgram* program) const { delete program; }

namespace {

// The numbers-only form of the decoded items, when they have one.
void DecodeNumbers(ExprProgram& p)
{
    int depth = 0;
    for (const ExprItem& item : p.items) {
        if (item.routine == ExprRefuseItem) return;
        ExprNumberOp op;
        const int literal = ExprReadLiteral(item.opcode, item.payload, item.length, &op.literal);
        const ExprBinaryOp binary = ExprBinaryOpOf(item.opcode);
        if (literal < 0) return;
        if (literal > 0) {
            op.step = EXPR_PUSH_LITERAL;
            depth++;
        } else if (item.opcode == 'H') {
            if (!ExprReadVarItem(item.payload, item.length, &p.lastMarker, &op.varId)) return;
            op.step = EXPR_PUSH_VARIABLE;
            p.readVars.push_back(op.varId);
            p.namesVariable = true;
            p.lastVarId = op.varId;
            depth++;
        } else if (item.opcode == 'R') {
            if (depth < 1) return;
            op.step = EXPR_NEGATE;
        } else if (item.opcode == ',') {
            continue;
        } else if (binary != EXPR_NOT_BINARY) {
            if (depth < 2) return;
            op.step = EXPR_BINARY;
            op.op = binary;
            depth--;
        } else {
            return;
        }
        if (depth > EXPR_NUMBER_DEPTH) return;
        p.numberOps.push_back(op);
    }
    p.finalDepth = uint16_t(depth);
    p.numbersOnly = true;
}

// True when every variable the program reads can be read as a number now: a user id has a record (else
// its read reports 108010) and no variable holds texts.
bool ReadsNumbersNow(const ExprProgram& p)
{
    for (uint16_t id : p.readVars) {
        const ScriptVariable* var = FindVariable(id);
        if (!var) {
            if (id >= FIRST_USER_VARIABLE) return false;
        } else if (var->type == VAR_TEXT) {
            return false;
        }
    }
    return true;
}

int64_t NumberOf(uint16_t id, int64_t*)
{
    const ScriptVariable* var = FindVariable(id);
    if (id >= FIRST_USER_VARIABLE) return UserElementInt(*var, 0);
    int64_t value = 0;
    ExprVarNumberInt(id, 0, &value);
    return value;
}

double NumberOf(uint16_t id, double*)
{
    const ScriptVariable* var = FindVariable(id);
    if (id >= FIRST_USER_VARIABLE) return UserElementFloat(*var, 0);
    double value = 0.0;
    ExprVarNumberReal(id, 0, &value);
    return value;
}

int64_t LiteralIn(const ExprLiteral& literal, int64_t*) { return literal.asInt; }
double LiteralIn(const ExprLiteral& literal, double*) { return literal.asReal; }

// The numbers-only operations in the context of T: the value left in entry 0 (0 for an empty stack).
template <class T>
T RunNumberOps(const ExprProgram& p)
{
    T stack[EXPR_NUMBER_DEPTH];
    int top = 0;
    for (const ExprNumberOp& op : p.numberOps) {
        switch (op.step) {
        case EXPR_PUSH_LITERAL: stack[top++] = LiteralIn(op.literal, static_cast<T*>(nullptr)); break;
        case EXPR_PUSH_VARIABLE: stack[top++] = NumberOf(op.varId, static_cast<T*>(nullptr)); break;
        case EXPR_NEGATE: stack[top - 1] = ExprNegate(stack[top - 1]); break;
        case EXPR_BINARY:
            top--;
            stack[top - 1] = ExprBinary(op.op, stack[top - 1], stack[top]);
            break;
        }
    }
    return top > 0 ? stack[0] : T(0);
}

// True when the program can run on numbers now.
bool RunsOnNumbers(const ExprProgram& p) { return p.numbersOnly && !g_exprDimMode && ReadsNumbersNow(p); }

// The numbers-only run in the mode of g_exprMode, leaving the machine's state as the item loop leaves it
// (entry 0 a number, so a text evaluation puts nothing into its buffer): the value in entry 0.
template <class T>
T RunNumbers(const ExprProgram& p)
{
    ExprResetEvaluation();
    T value;
    if (ExprIntContext()) {
        const int64_t v = RunNumberOps<int64_t>(p);
        ExprSetInt(0, v);
        value = T(v);
    } else {
        const double v = RunNumberOps<double>(p);
        ExprSetReal(0, v);
        if constexpr (std::is_same_v<T, double>) value = v;
        else value = FloatToInt(v);
    }
    g_exprTop = p.finalDepth;
    if (p.namesVariable) {
        g_exprVarId = p.lastVarId;
        g_exprVarElement = 0;
        g_exprMarker = p.lastMarker;
    }
    g_exprLastResult = 0;
    return value;
}

}  // namespace

ExprProgramPtr DecodeExprProgram(const uint8_t* code, uint32_t length)
{
    ExprProgramPtr p(new (std::nothrow) ExprProgram);
    if (!p) return nullptr;
    p->code = code;
    p->length = length;
    try {
        for (uint32_t at = 0; at < length;) {
            if (!ExprItemFits(code, length, at)) {
                p->items.push_back({code[at], ExprRefuseItem, nullptr, 0});
                break;
            }
            const uint16_t payloadLength = LoadU16Le(code + at + 1);
            p->items.push_back({code[at], g_exprOpcodes[code[at]], code + at + 3, payloadLength});
            at += 3u + payloadLength;
        }
        DecodeNumbers(*p);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return p;
}

int RunExprProgram(const ExprProgram& program)
{
    if (RunsOnNumbers(program)) {
        RunNumbers<int64_t>(program);
        return 0;
    }
    ExprResetEvaluation();
    int result = 0;
    for (const ExprItem& item : program.items) {
        if (item.routine(item.payload, item.length) != 0) {
            result = -1;
            break;
        }
    }
    return ExprFinishEvaluation(result);
}

int64_t EvalProgramInt(IntExprEval eval, const ExprProgram& program, const uint8_t* code, uint32_t length)
{
    const uint8_t mode = eval == EvalExprInt ? EXPR_MODE_INT : eval == EvalExprFloatAsInt ? EXPR_MODE_FLOAT : 0;
    if (!mode) return eval(code, length);
    if (RunsOnNumbers(program)) {
        g_exprMode = mode;
        return RunNumbers<int64_t>(program);
    }
    ExprRunIn(mode, nullptr, code, length, &program);
    return mode == EXPR_MODE_INT ? ExprIntResult() : ExprFloatAsIntResult();
}

double EvalProgramFloat(FloatExprEval eval, const ExprProgram& program, const uint8_t* code, uint32_t length)
{
    const uint8_t mode = eval == EvalExprIntAsFloat ? EXPR_MODE_INT : eval == EvalExprFloat ? EXPR_MODE_FLOAT : 0;
    if (!mode) return eval(code, length);
    if (RunsOnNumbers(program)) {
        g_exprMode = mode;
        return RunNumbers<double>(program);
    }
    ExprRunIn(mode, nullptr, code, length, &program);
    return mode == EXPR_MODE_INT ? ExprIntAsFloatResult() : ExprFloatResult();
}

int32_t EvalProgramString(StringExprEval eval, char* buffer, const ExprProgram& program, const uint8_t* code,
                          uint32_t length)
{
    const uint8_t mode = eval == EvalExprStringIntMath     ? EXPR_MODE_TEXT_INT
                         : eval == EvalExprStringFloatMath ? EXPR_MODE_TEXT_FLOAT
                                                           : 0;
    if (!mode) return eval(buffer, code, length);
    return ExprRunIn(mode, buffer, code, length, &program);
}
