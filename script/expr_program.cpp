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
        } else if (op.step == EXPR_ELEMENT) {
            s.action = EXPR_STEP_ELEMENT;
            s.varId = op.varId;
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

// The system variables a program that reads elements may read: the loop counter, the call parameters
// and the return values, whose reads change nothing.
bool PlainFlowValue(uint16_t id)
{
    return id >= FIRST_USER_VARIABLE || id == LOOP_COUNTER_ID || id == CALL_INT_ID || id == RETURN_INT_ID;
}

}  // namespace

// The numbers-only form of the decoded items, when they have one. An array reference of one index counts
// its entries from the placeholder it pushes, as the operators' operand checks count them.
void DecodeExprNumbers(ExprProgram& p)
{
    struct Open {
        int base;  // the entries below the reference
        uint16_t id;
        uint8_t marker;
    };
    constexpr size_t MAX_OPEN = 8;
    Open open[MAX_OPEN];
    size_t opened = 0;
    bool plainFlow = true;  // every system variable it reads is a PlainFlowValue
    int depth = 0;
    const auto operands = [&] { return depth - (opened ? open[opened - 1].base : 0); };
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
            p.namesElement = false;
            p.lastVarId = op.varId;
            plainFlow = plainFlow && PlainFlowValue(op.varId);
            depth++;
        } else if (item.opcode == 'V') {
            uint16_t id = 0;
            if (opened == MAX_OPEN || !ExprReadVarItem(item.payload, item.length, &p.lastMarker, &id)) return;
            open[opened++] = {depth, id, p.lastMarker};
            p.namesVariable = true;
            p.namesElement = false;
            p.lastVarId = id;
            plainFlow = plainFlow && PlainFlowValue(id);
            continue;
        } else if (item.opcode == ')') {
            if (!opened || operands() != 1) return;
            const Open& ref = open[--opened];
            op.step = EXPR_ELEMENT;
            op.varId = ref.id;
            op.marker = ref.marker;
            p.readsElements = true;
            p.namesVariable = true;
            p.namesElement = true;
            p.lastVarId = ref.id;
            p.lastMarker = ref.marker;
        } else if (item.opcode == 'R') {
            if (operands() < 1) return;
            op.step = EXPR_NEGATE;
        } else if (item.opcode == ',') {
            continue;
        } else if (binary != EXPR_NOT_BINARY) {
            if (operands() < 2) return;
            op.step = EXPR_BINARY;
            op.op = binary;
            depth--;
        } else {
            return;
        }
        // The machine's stack also holds a placeholder for every open reference.
        if (depth + int(opened) > EXPR_NUMBER_DEPTH) return;
        p.numberOps.push_back(op);
    }
    if (opened || (p.readsElements && !plainFlow)) return;
    p.finalDepth = uint16_t(depth);
    p.numbersOnly = true;
    DecodeSteps(p);
}

namespace {

// The numbers-only run in the mode of g_exprMode, leaving the machine's state as the item loop leaves it
// (entry 0 a number, so a text evaluation puts nothing into its buffer): the value in entry 0, or false,
// with nothing changed, when an element it reads is to be left to the item loop.
template <class T>
bool RunNumbers(const ExprProgram& p, T* value)
{
    if (ExprModeIsInt(g_exprMode)) {
        int64_t v = 0;
        ExprElementRead read;
        if (!ExprRunSteps<int64_t, false>(p, &v, &read)) return false;
        ExprLeaveNumbersRun(p, g_exprMode, v, 0.0, read);
        *value = T(v);
        return true;
    }
    double v = 0.0;
    if (!ExprRunSteps<double, false>(p, &v)) return false;
    ExprLeaveNumbersRun(p, g_exprMode, 0, v);
    if constexpr (std::is_same_v<T, double>) *value = v;
    else *value = FloatToInt(v);
    return true;
}

// Each quoted text whose whole text fits a slot, unquoted once.
void UnquoteTexts(ExprProgram& p)
{
    struct Unquoted {
        size_t item, at;
        uint16_t length;
    };
    std::vector<Unquoted> found;
    char text[EXPR_TEXT_BYTES];
    for (size_t k = 0; k < p.items.size(); k++) {
        const ExprItem& item = p.items[k];
        if (!ExprIsQuotedText(item.routine) || item.length < 1) continue;
        bool cut = false;
        const size_t n = ExprUnquoteText(item.payload, item.length, text, &cut);
        if (cut) continue;  // the cut is reported when the item runs
        found.push_back({k, p.unquoted.size(), uint16_t(n)});
        p.unquoted.insert(p.unquoted.end(), text, text + n);
    }
    for (const Unquoted& u : found)
        p.items[u.item] = {'M', ExprPushUnquotedText, p.unquoted.data() + u.at, u.length};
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
        DecodeExprNumbers(*p);
        UnquoteTexts(*p);
        DecodeExprTextJoin(*p);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return p;
}

void ExprLeaveNumbersRun(const ExprProgram& p, uint8_t mode, int64_t intValue, double realValue,
                         const ExprElementRead& read)
{
    g_exprMode = mode;
    ExprResetEvaluation();
    if (ExprModeIsInt(mode)) ExprSetInt(0, intValue);
    else ExprSetReal(0, realValue);
    g_exprTop = p.finalDepth;
    if (p.readsElements) {
        g_exprIndexCount = 1;
        g_exprIndexValues[0] = read.index;
    }
    if (p.namesVariable) {
        g_exprVarId = p.lastVarId;
        g_exprVarElement = p.namesElement ? read.element : 0;
        g_exprMarker = p.lastMarker;
    }
    g_exprLastResult = 0;
}

int RunExprProgram(const ExprProgram& program)
{
    int64_t value = 0;
    if (ExprRunsOnNumbers(program, g_exprMode) && RunNumbers(program, &value)) return 0;
    if (!program.textPieces.empty() && RunExprTextJoin(program)) return ExprFinishEvaluation(0);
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
    int64_t value = 0;
    if (ExprRunsOnNumbers(program, mode)) {
        g_exprMode = mode;
        if (RunNumbers(program, &value)) return value;
    }
    ExprRunIn(mode, nullptr, code, length, &program);
    return mode == EXPR_MODE_INT ? ExprIntResult() : ExprFloatAsIntResult();
}

double EvalProgramFloat(FloatExprEval eval, const ExprProgram& program, const uint8_t* code, uint32_t length)
{
    const uint8_t mode = eval == EvalExprIntAsFloat ? EXPR_MODE_INT : eval == EvalExprFloat ? EXPR_MODE_FLOAT : 0;
    if (!mode) return eval(code, length);
    double value = 0.0;
    if (ExprRunsOnNumbers(program, mode)) {
        g_exprMode = mode;
        if (RunNumbers(program, &value)) return value;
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
