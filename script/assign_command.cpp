// The assignment command: the first argument names the target element, the second gives the value, and
// the target's operator combines them. It reads its records itself and applies no checks.
#include <string>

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

}  // namespace

int CmdAssign()
{
    const ScriptArgument* records = nullptr;
    if (InstructionRecords(SLOT_ASSIGN, 2, &records) != 0) return -1;
    const ScriptArgument& targetRecord = records[0];
    const ScriptArgument& value = records[1];
    const uint8_t* targetCode = nullptr;
    const uint8_t* valueCode = nullptr;
    if (ArgExprBytes(targetRecord, SLOT_ASSIGN, &targetCode) != 0) return -1;
    if (ArgExprBytes(value, SLOT_ASSIGN, &valueCode) != 0) return -1;
    if (EvalNumericForReference(targetRecord, targetCode) != 0) return -1;
    // A target that failed (an index out of range, say) names no element: nothing is stored.
    if (g_exprLastResult != 0) return -1;
    const Target target{g_exprVarId, int32_t(uint32_t(uint64_t(g_exprVarElement))), targetRecord.assignOp};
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
