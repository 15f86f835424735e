// Decoding an expression once and running the decoded form. Every item keeps its routine; an expression
// of numbers only also gets operations on a local stack of plain numbers, run when every variable it
// reads holds numbers (a text would turn the arithmetic into text operations) and the declaration mode is
// off. Variable reads have no side effect on numbers, so the check before the run changes nothing.
#include "script/expr_program.h"

#include <new>
#include <type_traits>

#include "script/expr_numbers.h"
#include "script/variables.h"

void ExprProgramDeleter::operator()(ExprProgram* program) const { delete program; }

namespace {

// Where a push takes its operand from; a read of any other system variable is noted.
ExprStepSource SourceOf(const ExprNumberOp& op, ExprProgram& p)
{
    if (op.step == EXPR_PUSH_LITERAL) return EXPR_SOURCE_LITERAL;
    if (op.varId >= FIRST_USER_VARIABLE) return EXPR_SOURCE_USER;
    if (op.varId == LOOP_COUNTER_ID) return EXPR_SOURCE_LOOP_COUNTER;
    p.readsOtherSystem = true;
    return EXPR_SOURCE_SYSTEM;
}

// The accumulator steps of the numbers-only operations (every operator's operands are present).
void DecodeSteps(ExprProgram& p)
{
    int depth = 0;
    const std::vector<ExprNumberOp>& ops = p.numberOps;
    for (size_t k = 0; k < ops.size(); k++) {
        const ExprNumberOp& op = ops[k];
        ExprStep s;
        if (op.step == EXPR_PUSH_LITERAL || op.step == EXPR_PUSH_VARIABLE) {
            s.source = SourceOf(op, p);
            s.varId = op.varId;
            s.literal = op.literal;
            if (k + 1 < ops.size() && ops[k + 1].step == EXPR_BINARY) {
                s.action = EXPR_STEP_WITH_OPERAND;
                s.op = ops[++k].op;
            } else {
                s.action = EXPR_STEP_LOAD;
                s.spill = depth > 0;
                depth++;
            }
        } else if (op.step == EXPR_NEGATE) {
            s.action = EXPR_STEP_NEGATE;
        } else {
            s.action = EXPR_STEP_WITH_SPILLED;
            s.op = op.op;
            depth--;
        }
        p.steps.push_back(s);
    }
    p.pair = p.steps.size() == 2 && p.steps[0].action == EXPR_STEP_LOAD &&
             p.steps[1].action == EXPR_STEP_WITH_OPERAND;
}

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
    DecodeSteps(p);
}

// The numbers-only run in the mode of g_exprMode, leaving the machine's state as the item loop leaves it
// (entry 0 a number, so a text evaluation puts nothing into its buffer): the value in entry 0.
template <class T>
T RunNumbers(const ExprProgram& p)
{
    if (ExprModeIsInt(g_exprMode)) {
        int64_t v = 0;
        ExprRunSteps<int64_t, false>(p, &v);
        ExprLeaveNumbersRun(p, g_exprMode, v, 0.0);
        return T(v);
    }
    double v = 0.0;
    ExprRunSteps<double, false>(p, &v);
    ExprLeaveNumbersRun(p, g_exprMode, 0, v);
    if constexpr (std::is_same_v<T, double>) return v;
    else return FloatToInt(v);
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

void ExprLeaveNumbersRun(const ExprProgram& p, uint8_t mode, int64_t intValue, double realValue)
{
    g_exprMode = mode;
    ExprResetEvaluation();
    if (ExprModeIsInt(mode)) ExprSetInt(0, intValue);
    else ExprSetReal(0, realValue);
    g_exprTop = p.finalDepth;
    if (p.namesVariable) {
        g_exprVarId = p.lastVarId;
        g_exprVarElement = 0;
        g_exprMarker = p.lastMarker;
    }
    g_exprLastResult = 0;
}

int RunExprProgram(const ExprProgram& program)
{
    if (ExprRunsOnNumbers(program)) {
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
    if (ExprRunsOnNumbers(program)) {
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
    if (ExprRunsOnNumbers(program)) {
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
