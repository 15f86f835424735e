// Decoding an instruction into its form: the handler it would run, its records' programs and the
// evaluators its records' kinds choose, found once for the walk.
#include "script/instruction_forms.h"

#include <new>

#include "script/arg_programs.h"
#include "script/args.h"
#include "script/command_slots.h"
#include "script/dispatch.h"
#include "script/expr.h"
#include "script/expr_program.h"
#include "script/flow.h"
#include "script/project.h"
#include "script/variables.h"

void InstructionFormsDeleter::operator()(InstructionForms* forms) const { delete forms; }

namespace {

// True when the record's bytes lie inside the argument data.
bool InArgData(const ScriptThread* t, const ScriptArgument& record)
{
    return t->argData && uint64_t(record.exprOffset) + record.exprLength <= t->argDataSize;
}

// The record's numbers-only program when a form may evaluate it in the mode: no other plain system
// variable than the loop counter, so that its evaluation has no side effect (the system arrays it may
// index are read the same way), and array elements only in integer context.
const ExprProgram* FormProgram(const ScriptThread* t, const ScriptArgument& record, uint8_t mode)
{
    if (!InArgData(t, record)) return nullptr;
    const ExprProgram* p = ArgRecordProgram(record, t->argData + record.exprOffset);
    if (!p || !p->numbersOnly || p->readsOtherSystem) return nullptr;
    return !p->readsElements || mode == EXPR_MODE_INT ? p : nullptr;
}

// A target of one user variable named by one plain variable item, or of one element of it selected by a
// reference of one index (in integer context): its id.
bool DecodeTarget(const ScriptThread* t, const ScriptArgument& target, uint8_t mode, InstructionForm* f)
{
    const ExprProgram* named = FormProgram(t, target, mode);
    if (!named) return false;
    if (named->items.size() == 1 && named->items[0].opcode == 'H') {
        f->targetId = named->lastVarId;
    } else if (named->readsElements && named->finalDepth == 1 && named->steps.back().action == EXPR_STEP_ELEMENT) {
        f->targetId = named->steps.back().varId;
        f->targetProgram = named;
    } else {
        return false;
    }
    return f->targetId >= FIRST_USER_VARIABLE;
}

const NumericExprEval* NumericEntry(int kind)
{
    return kind >= 0 && kind < NUMERIC_EVAL_KINDS ? &g_numericExprEval[kind] : nullptr;
}

// The mode in which an entry point evaluates, 0 for none of them.
uint8_t ModeOfInt(IntExprEval eval)
{
    return eval == EvalExprInt ? EXPR_MODE_INT : eval == EvalExprFloatAsInt ? EXPR_MODE_FLOAT : 0;
}

uint8_t ModeOfFloat(FloatExprEval eval)
{
    return eval == EvalExprIntAsFloat ? EXPR_MODE_INT : eval == EvalExprFloat ? EXPR_MODE_FLOAT : 0;
}

// A condition as the conditional commands evaluate it: a kind with only a floating entry is true for a
// floating value other than 0.0, else the integer entry's value is tested.
bool DecodeCondition(const ScriptThread* t, const ScriptArgument& record, InstructionForm* f)
{
    const NumericExprEval* entry = NumericEntry(record.exprKind);
    if (!entry) return false;
    if (!entry->asInt && entry->asFloat) {
        f->truthOfReal = true;
        f->mode = ModeOfFloat(entry->asFloat);
    } else {
        f->mode = ModeOfInt(entry->asInt);
    }
    f->program = FormProgram(t, record, f->mode);
    return f->mode != 0 && f->program;
}

// The mode an assignment's target is evaluated in: its kind's integer entry's when it has one
// (EvalNumericForReference), else its floating entry's; 0 for none.
uint8_t TargetMode(const ScriptArgument& target)
{
    const NumericExprEval* entry = NumericEntry(target.exprKind);
    if (!entry) return 0;
    return entry->asInt ? ModeOfInt(entry->asInt) : entry->asFloat ? ModeOfFloat(entry->asFloat) : 0;
}

// The assignment of a value to element 0 of a user variable named by one plain variable item.
bool DecodeAssign(const ScriptThread* t, const ScriptArgument* records, InstructionForm* f)
{
    const ScriptArgument& target = records[0];
    const ScriptArgument& value = records[1];
    const uint8_t targetMode = TargetMode(target);
    if (!targetMode || !DecodeTarget(t, target, targetMode, f)) return false;
    if (target.assignOp >= ASSIGN_OP_COUNT) return false;
    f->op = target.assignOp;
    const NumericExprEval* intEntry = NumericEntry(value.exprKind);
    const NumericExprEval* floatEntry = NumericEntry(int(value.exprKind) + 10);
    f->mode = intEntry ? ModeOfInt(intEntry->asInt) : 0;
    f->realMode = floatEntry ? ModeOfFloat(floatEntry->asFloat) : 0;
    f->program = FormProgram(t, value, EXPR_MODE_INT);
    // A value that reads elements is evaluated here only in integer context.
    if (f->program && f->program->readsElements) {
        if (f->mode != EXPR_MODE_INT) f->mode = 0;
        if (f->realMode != EXPR_MODE_INT) f->realMode = 0;
    }
    return f->program && (f->mode || f->realMode);
}

// A count of the command's slot: no record, or one record of its first parameter, an integer with a
// check of fixed bounds (the re-test's count, the wait's frames).
bool DecodeCount(const ScriptThread* t, const ScriptArgument* records, uint8_t count, uint8_t slot,
                 InstructionForm* f)
{
    if (count == 0) return true;
    if (count > 1 || records[0].paramIndex != 0 || !CommandDeclaresParam(slot, 0)) return false;
    if (g_commandParamTypes[slot][0] != PARAM_INT) return false;
    f->check = g_commandParamChecks[slot][0];
    if (f->check == 25 || f->check == 26) return false;  // bounds of the window's size
    const NumericExprEval* entry = NumericEntry(records[0].exprKind);
    f->mode = entry ? ModeOfInt(entry->asInt) : 0;
    f->record = &records[0];
    f->program = FormProgram(t, records[0], f->mode);
    return f->mode && f->program;
}

// The gosub's label record as one quoted text that the linker resolved to a label of the thread's file:
// its evaluation by the fetch gives the same text every time and reads and reports nothing.
bool DecodeLabel(const ScriptThread* t, const ScriptArgument& record, InstructionForm* f)
{
    const uint32_t label = uint32_t(record.exprKind) | uint32_t(record.assignOp) << 8;
    if (label == 0 || label >= uint32_t(g_labelCount) || g_labelTable[label].fileNumber != t->fileNumber) return false;
    if (g_commandParamTypes[SLOT_GOSUB][0] != PARAM_STRING) return false;
    if (!t->argData || uint64_t(record.exprOffset) + record.exprLength > t->argDataSize) return false;
    const ExprProgram* p = ArgRecordProgram(record, t->argData + record.exprOffset);
    if (!p || p->items.size() != 1) return false;
    const ExprItem& item = p->items[0];
    if (item.opcode != 'M' || item.routine == ExprRefuseItem || item.length < 1) return false;
    f->label = label;
    return true;
}

// A gosub (its integer parameters from `intBase`) or a return whose records the fetch evaluates without
// a check or a report: integer parameters, each slot given once, whose kinds evaluate numbers-only
// programs in integer context, and the gosub's label (DecodeLabel).
bool DecodeCall(const ScriptThread* t, const ScriptArgument* records, uint8_t count, uint8_t slot, int intBase,
                InstructionForm* f)
{
    const uint32_t declared = DeclaredParamCount(slot);
    f->record = records;
    f->recordCount = count;
    f->mode = EXPR_MODE_INT;
    try {
        f->params.reserve(count);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int k = 0; k < count; k++) {
        const ScriptArgument& record = records[k];
        const uint8_t param = record.paramIndex;
        if (param >= PARAM_SLOTS || param >= declared) return false;
        if (slot == SLOT_GOSUB && param == 0) {
            if (f->labelPosition || !DecodeLabel(t, record, f)) return false;
            f->labelPosition = uint8_t(k + 1);
            continue;
        }
        const int callSlot = param - intBase + 1;
        if (callSlot < 1 || callSlot >= CALL_SLOTS || (f->givenSlots >> callSlot & 1)) return false;
        if (g_commandParamTypes[slot][param] != PARAM_INT || g_commandParamChecks[slot][param] != 0) return false;
        const NumericExprEval* entry = NumericEntry(record.exprKind);
        if (!entry || ModeOfInt(entry->asInt) != EXPR_MODE_INT) return false;
        CallParamForm form;
        form.program = FormProgram(t, record, EXPR_MODE_INT);
        if (!form.program) return false;
        f->params.push_back(form);
        f->paramCount = uint8_t(f->params.size());
        if (form.program->namesVariable) {
            f->namedParam = f->paramCount;
            f->namedId = form.program->lastVarId;
            f->namedElement = form.program->namesElement;
        }
        f->givenSlots |= 1u << callSlot;
        f->program = form.program;
        f->slots[f->paramCount - 1] = uint8_t(callSlot);
    }
    if (f->labelPosition) f->labelRecord = records + (f->labelPosition - 1);
    if (f->labelPosition && f->labelPosition == count) f->leaves = CALL_LEAVES_LABEL;
    else if (f->paramCount) f->leaves = f->program->readsElements ? CALL_LEAVES_VALUE_READ : CALL_LEAVES_VALUE;
    return slot != SLOT_GOSUB || f->labelPosition != 0;
}

// The else command without records (FORM_ELSE_PLAIN).
bool IsPlainElse(const ScriptThread* t, int32_t ip)
{
    return t->handlerTables[1][ip] == CmdElse && t->argCounts[ip] == 0;
}

bool Decode(const ScriptThread* t, int32_t ip, InstructionForm* f)
{
    const CommandHandler handler = t->handlerTables[1][ip];
    const uint8_t count = t->argCounts[ip];
    const ScriptArgument* records = t->argRecords[ip];
    if (count > MAX_ARGS || (count > 0 && !records)) return false;
    if (handler == CmdIfJumpEnd) f->kind = FORM_IF_JUMP_END;
    else if (handler == CmdIfEnd) f->kind = FORM_IF_END;
    else if (handler == CmdLoopEnd) f->kind = FORM_LOOP_END;
    else if (IsPlainElse(t, ip)) f->kind = FORM_ELSE_PLAIN;
    else if (handler == CmdAssign && count >= 2) {
        f->kind = FORM_ASSIGN;
        return DecodeAssign(t, records, f);
    } else if (handler == CmdIf && count >= 3) {
        f->kind = FORM_IF;
        f->next = records[1].exprLength;
        f->end = records[2].exprLength;
        return DecodeCondition(t, records[0], f);
    } else if (handler == CmdElse && count >= 2) {
        f->kind = FORM_ELSE;
        f->next = records[1].exprLength;
        return DecodeCondition(t, records[0], f);
    } else if (handler == CmdIfRepeat) {
        f->kind = FORM_IF_REPEAT;
        return DecodeCount(t, records, count, SLOT_IF_REPEAT, f);
    } else if (handler == CmdWait) {
        f->kind = FORM_WAIT;
        return DecodeCount(t, records, count, SLOT_WAIT, f);
    } else if (handler == CmdGosub) {
        f->kind = FORM_GOSUB;
        return DecodeCall(t, records, count, SLOT_GOSUB, GOSUB_INT_PARAM, f);
    } else if (handler == CmdReturn) {
        f->kind = FORM_RETURN;
        return DecodeCall(t, records, count, SLOT_RETURN, RETURN_INT_PARAM, f);
    } else {
        return false;
    }
    return true;
}

}  // namespace

InstructionForm DecodeInstructionForm(const ScriptThread* t, int32_t ip)
{
    InstructionForm f;
    if (!Decode(t, ip, &f)) {
        f = InstructionForm();
        f.kind = FORM_HANDLER;
    }
    return f;
}

namespace {

// Steps of an assignment's value that a fused block evaluates whether or not its condition holds.
constexpr size_t SHORT_VALUE_STEPS = 2;

// The entry of an assignment with the plain operator of an operand with an addition (ENTRY_ASSIGN_ADD) or
// a subtraction (ENTRY_ASSIGN_SUB) of a second operand; else its kind's.
uint8_t AssignEntry(const InstructionForm& f)
{
    if (f.op != 0 || f.targetProgram || !f.program) return f.kind;
    const ExprProgram& p = *f.program;
    if (p.finalDepth != 1 || p.steps.size() != 2 || p.steps[0].action != EXPR_STEP_LOAD ||
        p.steps[1].action != EXPR_STEP_WITH_OPERAND)
        return f.kind;
    if (p.steps[1].op == EXPR_ADD) return ENTRY_ASSIGN_ADD;
    return p.steps[1].op == EXPR_SUB ? uint8_t(ENTRY_ASSIGN_SUB) : uint8_t(f.kind);
}

// An assignment to element 0 of a plain variable of a value that reads no element.
bool PlainAssign(const InstructionForm& f)
{
    return f.kind == FORM_ASSIGN && !f.targetProgram && !f.program->readsElements;
}

// The walk's entry of the decoded form at ip: a fused routine when the forms after it are of its pattern.
uint8_t WalkEntry(const ScriptThread* t, InstructionForm* forms, int32_t ip, int32_t count)
{
    const InstructionForm& f = forms[ip];
    if (ip + 1 >= count) return f.kind;
    if (f.kind == FORM_ASSIGN) {
        const InstructionFormKind next = DecodedInstructionForm(t, forms, ip + 1, count).kind;
        if (next == FORM_LOOP_END) return FUSED_ASSIGN_LOOP_END;
        if (next == FORM_IF_REPEAT) return FUSED_ASSIGN_IF_REPEAT;
        return AssignEntry(f);
    }
    if (f.kind == FORM_IF && f.next == 0 && f.end == uint32_t(ip) + 2 && ip + 2 < count) {
        const InstructionForm& body = DecodedInstructionForm(t, forms, ip + 1, count);
        const InstructionForm& end = DecodedInstructionForm(t, forms, ip + 2, count);
        if (PlainAssign(body) && body.program->steps.size() <= SHORT_VALUE_STEPS && end.kind == FORM_IF_END)
            return FUSED_IF_ASSIGN;
    }
    if (f.kind == FORM_IF && f.next == uint32_t(ip) + 3 && f.end == uint32_t(ip) + 5 && ip + 5 < count) {
        const InstructionFormKind pattern[] = {FORM_ASSIGN, FORM_IF_JUMP_END, FORM_ELSE_PLAIN, FORM_ASSIGN,
                                               FORM_IF_END};
        bool fits = true;
        for (int32_t k = 1; k <= 5 && fits; k++) {
            const InstructionForm& next = DecodedInstructionForm(t, forms, ip + k, count);
            fits = next.kind == pattern[k - 1] && (next.kind != FORM_ASSIGN || PlainAssign(next));
        }
        if (fits) return FUSED_IF_ELSE_ASSIGN;
    }
    return f.kind;
}

// Where a condition that is false leads: past an else without records at the next branch.
uint32_t OtherwiseTarget(const ScriptThread* t, const InstructionForm& f, int32_t count)
{
    const uint32_t next = f.kind == FORM_IF && f.next == 0 ? f.end : f.next;
    if (next == 0 || next >= uint32_t(count)) return next;
    return IsPlainElse(t, int32_t(next)) ? next + 1 : next;
}

}  // namespace

InstructionForm& DecodedInstructionForm(const ScriptThread* t, InstructionForm* forms, int32_t ip, int32_t count)
{
    InstructionForm& f = forms[ip];
    if (f.kind != FORM_UNDECODED) return f;
    const void* const routine = f.routine;
    f = DecodeInstructionForm(t, ip);
    f.routine = routine;
    f.entry = WalkEntry(t, forms, ip, count);
    if (f.kind == FORM_IF || f.kind == FORM_ELSE) f.otherwise = OtherwiseTarget(t, f, count);
    return f;
}
