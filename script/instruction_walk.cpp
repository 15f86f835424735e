// The walk of decoded instructions: each form does what its handler does, on the thread's own state, and
// the expression machine's state and the fetched arguments that the last evaluation and the last fetch
// would have left are put in place once, when the walk stops.
#include <new>

#include "core/config.h"
#include "core/startup.h"
#include "script/args.h"
#include "script/assign_values.h"
#include "script/expr_numbers.h"
#include "script/focus_pause.h"
#include "script/instruction_forms.h"

namespace {

// The last evaluation of the walk, whose state the machine is to be left in.
struct Evaluation {
    const ExprProgram* program = nullptr;
    uint8_t mode = 0;
    int64_t intValue = 0;  // entry 0 in integer context
    double realValue = 0;  // entry 0 in floating context
};

// The last fetch of the walk: a re-test's count.
struct Fetch {
    bool made = false;
    const ScriptArgument* record = nullptr;
    int64_t value = 0;
    int32_t varId = 0;
    int64_t varElement = 0;
};

struct Walk {
    Evaluation evaluation;
    Fetch fetch;
};

// The program evaluated in the mode: false, with nothing changed, when a variable it reads cannot be
// read as a number now. The variable it names is remembered at once, as the item loop remembers it.
[[gnu::always_inline]] inline bool Evaluate(const ExprProgram& p, uint8_t mode, Walk& w)
{
    Evaluation e{&p, mode, 0, 0.0};
    const bool read = ExprModeIsInt(mode) ? ExprRunSteps<int64_t, true>(p, &e.intValue)
                                          : ExprRunSteps<double, true>(p, &e.realValue);
    if (!read) return false;
    w.evaluation = e;
    if (p.namesVariable) {
        g_exprVarId = p.lastVarId;
        g_exprVarElement = 0;
    }
    return true;
}

int64_t IntResult(const Evaluation& e)
{
    return ExprModeIsInt(e.mode) ? e.intValue : FloatToInt(e.realValue);
}

double FloatResult(const Evaluation& e)
{
    return ExprModeIsInt(e.mode) ? double(e.intValue) : e.realValue;
}

// True when the form's expression can run on numbers in the present mode of the declarations.
bool Runnable() { return !g_exprDimMode; }

// The target is the variable named last when the value names none.
void NameTarget(const InstructionForm& f)
{
    if (f.program->namesVariable) return;
    g_exprVarId = f.targetId;
    g_exprVarElement = 0;
}

bool RunAssign(const InstructionForm& f, Walk& w)
{
    ScriptVariable* var = FindVariable(f.targetId);
    if (!var || var->elementCount < 1 || !Runnable()) return false;
    if (var->type == VAR_INT && f.mode && !var->ints.empty()) {
        if (!Evaluate(*f.program, f.mode, w)) return false;
        NameTarget(f);
        var->ints[0] = AssignedInt(f.op, var->ints[0], IntResult(w.evaluation));
        return true;
    }
    if (var->type == VAR_REAL && f.realMode && !var->reals.empty()) {
        if (!Evaluate(*f.program, f.realMode, w)) return false;
        NameTarget(f);
        var->reals[0] = AssignedFloat(f.op, var->reals[0], FloatResult(w.evaluation));
        return true;
    }
    return false;
}

// The condition's truth: false when it could not be evaluated on numbers.
bool Condition(const InstructionForm& f, Walk& w, bool* truth)
{
    if (!Evaluate(*f.program, f.mode, w)) return false;
    const Evaluation& e = w.evaluation;
    if (ExprModeIsInt(e.mode)) *truth = e.intValue != 0;
    else *truth = f.truthOfReal ? e.realValue != 0.0 : FloatToInt(e.realValue) != 0;
    return true;
}

bool RunIf(ScriptThread* t, const InstructionForm& f, int32_t* ip, Walk& w)
{
    const int k = t->ifDepth;
    bool truth = false;
    if (k < 0 || k + 1 >= THREAD_STACK_LEVELS || !Runnable() || !Condition(f, w, &truth)) return false;
    t->ifStart[k] = uint32_t(*ip);
    t->loopDepthAtIf[k] = uint8_t(t->loopDepth);
    t->ifEnd[size_t(k)] = f.end;
    t->ifDepth = int8_t(k + 1);
    if (truth) *ip += 1;
    else *ip = int32_t(f.next ? f.next : f.end);
    return true;
}

// The saved end of the innermost open block, when a jump there is allowed.
bool InnermostEnd(const ScriptThread* t, int32_t ip, uint32_t* end)
{
    *end = t->ifEnd[size_t(t->ifDepth - 1)];
    return *end != IF_END_UNSAVED && *end != uint32_t(ip);
}

bool RunElse(ScriptThread* t, const InstructionForm& f, int32_t* ip, Walk& w)
{
    bool truth = false;
    if (t->ifDepth <= 0 || !Runnable() || !Condition(f, w, &truth)) return false;
    if (truth) {
        *ip += 1;
        return true;
    }
    uint32_t end = f.next;
    if (!end && !InnermostEnd(t, *ip, &end)) return false;
    *ip = int32_t(end);
    return true;
}

bool RunLoopEnd(ScriptThread* t, int32_t* ip)
{
    const int d = t->loopDepth;
    if (d <= 0) return false;
    if (t->loopCount[d] == -1 || t->loopCounter[d] < t->loopCount[d]) {
        t->loopCounter[d] = WrapAdd(t->loopCounter[d], 1);
        *ip = int32_t(t->loopStart[d - 1]);
        t->ifDepth = int8_t(t->ifDepthAtLoop[d - 1]);
        return true;
    }
    t->loopDepth = int8_t(d - 1);
    t->loopCounter[d] = 0;
    t->loopCount[d] = 0;
    t->loopStart[d - 1] = 0;
    *ip += 1;
    return true;
}

bool RunIfRepeat(ScriptThread* t, const InstructionForm& f, int32_t* ip, Walk& w)
{
    int64_t n = 1;
    if (f.record) {
        if (!Runnable() || !Evaluate(*f.program, f.mode, w)) return false;
        n = IntResult(w.evaluation);
        if (CheckArgValue(f.check, n, 0, 0) != 0) return false;
    }
    w.fetch = {true, f.record, n, g_exprVarId, g_exprVarElement};
    if (n <= 0) {
        *ip += 1;
        return true;
    }
    const int64_t target = int64_t(t->ifDepth) - n + 1;
    if (target <= 0) return false;
    *ip = int32_t(t->ifStart[target - 1]);
    t->loopDepth = int8_t(t->loopDepthAtIf[target - 1]);
    t->ifDepth = int8_t(target - 1);
    return true;
}

bool RunForm(ScriptThread* t, const InstructionForm& f, int32_t* ip, Walk& w)
{
    switch (f.kind) {
    case FORM_ASSIGN:
        if (!RunAssign(f, w)) return false;
        *ip += 1;
        return true;
    case FORM_IF: return RunIf(t, f, ip, w);
    case FORM_ELSE: return RunElse(t, f, ip, w);
    case FORM_ELSE_PLAIN:
        if (t->ifDepth <= 0) return false;
        *ip += 1;
        return true;
    case FORM_IF_JUMP_END: {
        uint32_t end = 0;
        if (t->ifDepth <= 0 || !InnermostEnd(t, *ip, &end)) return false;
        *ip = int32_t(end);
        return true;
    }
    case FORM_IF_END:
        if (t->ifDepth <= 0) return false;
        t->ifDepth--;
        t->ifEnd[size_t(t->ifDepth)] = IF_END_UNSAVED;
        *ip += 1;
        return true;
    case FORM_LOOP_END: return RunLoopEnd(t, ip);
    case FORM_IF_REPEAT: return RunIfRepeat(t, f, ip, w);
    case FORM_UNDECODED:
    case FORM_HANDLER: break;
    }
    return false;
}

// The file's forms, made (every one undecoded) the first time a thread walks it; NULL when memory runs
// out, and the handlers run everything.
InstructionForms* FormsOf(ScriptThread* t)
{
    ArgPrograms& table = *t->argPrograms;
    if (!table.forms) {
        table.forms.reset(new (std::nothrow) InstructionForms);
        if (!table.forms) return nullptr;
        try {
            table.forms->byInstruction.resize(size_t(t->lineCount));
        } catch (const std::bad_alloc&) {
            table.forms.reset();
            return nullptr;
        }
    }
    InstructionForms* forms = table.forms.get();
    return forms->byInstruction.size() == size_t(t->lineCount) ? forms : nullptr;
}

void Settle(const Walk& w)
{
    const Evaluation& e = w.evaluation;
    if (e.program) ExprLeaveNumbersRun(*e.program, e.mode, e.intValue, e.realValue);
    if (w.fetch.made) LeaveFetchedIntArg(w.fetch.record, w.fetch.value, w.fetch.varId, w.fetch.varElement);
}

}  // namespace

void RunInstructionForms(ScriptThread* t)
{
    if (g_debugFeatures || !t->argPrograms || !t->handlerTables[1] || !t->argCounts || !t->argRecords) return;
    InstructionForms* forms = FormsOf(t);
    if (!forms) return;
    Walk w;
    InstructionForm* const formAt = forms->byInstruction.data();
    const int32_t count = t->lineCount;
    int32_t ip = t->ip;
    while (!g_quitRequested) {
        if (ip < 0 || ip >= count) break;
        if (!g_runWhileInactive && g_pausedByFocus) break;
        InstructionForm& f = formAt[ip];
        if (f.kind == FORM_UNDECODED) f = DecodeInstructionForm(t, ip);
        if (!RunForm(t, f, &ip, w)) break;
    }
    t->ip = ip;
    Settle(w);
}
