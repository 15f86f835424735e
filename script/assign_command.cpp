// The assignment command: the first argument names the target element, the second gives the value, and
// the target's operator combines them. It reads its records itself and applies no checks.
#include <string>

#include "common/le_load.h"
#include "core/errors.h"
#include "script/arg_programs.h"
#include "script/args.h"
#include "script/expr.h"
#include "script/variables.h"

namespace {

struct Target {
    int32_t id;
    int32_t element;
    uint8_t op;
};

int AssignNumber(const Target& target, uint8_t type, const ScriptArgument& value, const uint8_t* code)
{
    if (target.op >= ASSIGN_OP_COUNT) {
        ReportErrorAtLineF(ERR_BAD_ASSIGN_OP, 1, int32_t(target.op));
        return -1;
    }
    if (type == VAR_INT) {
        IntExprEval eval = IntEvaluatorFor(value.exprKind);
        if (!eval) return -1;
        g_assignOps[target.op].intOp(target.id, target.element, EvalArgInt(eval, value, code));
    } else {
        // Ten further on every kind has its floating entry.
        FloatExprEval eval = FloatEvaluatorFor(int32_t(value.exprKind) + 10);
        if (!eval) return -1;
        g_assignOps[ASSIGN_OP_COUNT + target.op].floatOp(target.id, target.element, EvalArgFloat(eval, value, code));
    }
    return 0;
}

// '=' stores the value text; '+=' appends it to the element's text, whatever the joined length.
int AssignText(const Target& target, const ScriptArgument& value, const uint8_t* code)
{
    if (target.op > 1) {
        ReportErrorAtLine(ERR_WRONG_VALUE_TYPE, 1);
        return -1;
    }
    StringExprEval eval = StringEvaluatorFor(value.exprKind);
    char* buffer = WorkTextBuffer(g_assignTextBuffer);
    if (!eval || !buffer) return -1;
    int32_t length = EvalArgString(eval, buffer, value, code);
    if (target.op == 0) {
        SetVarElementStringN(target.id, target.element, buffer, size_t(length));
        return 0;
    }
    const char* current = GetVarElementString(target.id, target.element);
    if (!current) return 0;
    std::string joined(current);
    joined.append(buffer, size_t(length));
    SetVarElementStringN(target.id, target.element, joined.data(), joined.size());
    return 0;
}

// A system variable takes the value unchanged, whatever the operator; a floating one takes nothing.
int AssignSystem(const Target& target, uint8_t type, const ScriptArgument& value, const uint8_t* code)
{
    if (type == VAR_INT) {
        IntExprEval eval = IntEvaluatorFor(value.exprKind);
        if (!eval) return -1;
        int64_t v = EvalArgInt(eval, value, code);
        return StoreSystemValue(target.id, target.element, VAR_INT, v, nullptr) == 0 ? 0 : -1;
    }
    if (type == VAR_TEXT) {
        StringExprEval eval = StringEvaluatorFor(value.exprKind);
        char* buffer = WorkTextBuffer(g_systemTextBuffer);
        if (!eval || !buffer) return -1;
        buffer[0] = '\0';  // a number result leaves the buffer as it is
        EvalArgString(eval, buffer, value, code);
        return StoreSystemValue(target.id, target.element, VAR_TEXT, 0, buffer) == 0 ? 0 : -1;
    }
    return 0;
}

// The target of a record that is one plain read ('H') of a user text variable, named as its evaluation
// names it. That evaluation starts the machine afresh and copies the variable's text into a text slot,
// and the evaluation of the text value that follows starts the machine afresh again: what the read
// leaves behind is the variable it names, and for a text longer than a slot holds the report of its cut.
// The read is left out when the variable holds a text that fits a slot and the value will be evaluated
// as a text; false, with nothing done, for any other record.
bool NamePlainTextTarget(const ScriptArgument& record, const uint8_t* code, const ScriptArgument& value,
                         Target* target)
{
    if (!code || g_exprDimMode || !g_exprVariablesAllowed || record.assignOp > 1) return false;
    if (!HasNumericEvaluator(record.exprKind) || !HasStringEvaluator(value.exprKind)) return false;
    if (record.exprLength < 6 || code[0] != 'H' || LoadU16Le(code + 1) != record.exprLength - 3) return false;
    const uint16_t id = LoadU16Le(code + 4);
    const ScriptVariable* var = FindVariable(id);
    if (id < FIRST_USER_VARIABLE || !var || var->type != VAR_TEXT) return false;
    if (!var->texts.empty() && var->texts[0].size() >= EXPR_TEXT_BYTES) return false;
    g_exprVarId = id;
    g_exprVarElement = 0;
    g_exprMarker = code[3];
    *target = {id, 0, record.assignOp};
    return true;
}

// The assignment's work once its records and their bytes are found: CmdAssign's answer.
int AssignRecords(const ScriptArgument& targetRecord, const uint8_t* targetCode, const ScriptArgument& value,
                  const uint8_t* valueCode)
{
    Target target{};
    if (!NamePlainTextTarget(targetRecord, targetCode, value, &target)) {
        if (EvalNumericForReference(targetRecord, targetCode) != 0) return -1;
        // A target that failed (an index out of range, say) names no element: nothing is stored.
        if (g_exprLastResult != 0) return -1;
        target = {g_exprVarId, int32_t(uint32_t(uint64_t(g_exprVarElement))), targetRecord.assignOp};
    }
    const ScriptVariable* var = FindVariable(target.id);
    const uint8_t type = var ? var->type : uint8_t(VAR_NONE);
    if (target.id < FIRST_USER_VARIABLE) return AssignSystem(target, type, value, valueCode);
    switch (type) {
    case VAR_INT:
    case VAR_REAL: return AssignNumber(target, type, value, valueCode);
    case VAR_TEXT: return AssignText(target, value, valueCode);
    default: ReportErrorAtLine(ERR_WRONG_VALUE_TYPE, 1); return -1;
    }
}

}  // namespace

int CmdAssign()
{
    const ScriptArgument* records = nullptr;
    if (InstructionRecords(SLOT_ASSIGN, 2, &records) != 0) return -1;
    const uint8_t* targetCode = nullptr;
    const uint8_t* valueCode = nullptr;
    if (ArgExprBytes(records[0], SLOT_ASSIGN, &targetCode) != 0) return -1;
    if (ArgExprBytes(records[1], SLOT_ASSIGN, &valueCode) != 0) return -1;
    return AssignRecords(records[0], targetCode, records[1], valueCode);
}
