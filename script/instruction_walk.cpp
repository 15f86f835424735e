// The walk of decoded instructions: each form does what its handler does, on the thread's own state, and
// the expression machine's state and the fetched arguments that the last evaluation and the last fetch
// would have left are put in place once, when the walk stops.
#include <array>
#include <new>
#include <utility>

#include "core/config.h"
#include "core/startup.h"
#include "script/arg_programs.h"
#include "script/args.h"
#include "script/command_slots.h"
#include "script/assign_values.h"
#include "script/expr_numbers.h"
#include "script/flow.h"
#include "script/focus_pause.h"
#include "script/instruction_forms.h"
#include "script/project.h"

namespace {

// The last evaluation of the walk, whose state the machine is to be left in: the program of `form`, in
// the form's mode (its mode into a floating target when `realOf` is the same form). `realOf` is the form
// of the last checked evaluation into a floating target (NULL when another checked one came after it);
// a resolved evaluation leaves it as it is, since a form evaluated checked in a walk is
// never resolved in the same walk (the shapes stay what they are).
struct Evaluation {
    const InstructionForm* form = nullptr;
    const InstructionForm* realOf = nullptr;
    int64_t intValue = 0;  // entry 0 in integer context
    double realValue = 0;  // entry 0 in floating context
    uint8_t Mode() const { return realOf == form ? form->realMode : form->mode; }
};

// A fetch of the walk: a re-test's or a wait's count (`form`'s record, when it has one) or a gosub's or a
// return's records, with the variable named before its evaluations (after them for a count), the values
// its integer records gave in their order and the element each one's evaluation named.
struct FetchRecord {
    const InstructionForm* form;
    int32_t varId;
    bool formElements;  // the elements are those of the form's resolved parameters (CallParamForm::element)
    int64_t varElement;
    int64_t values[CALL_SLOTS - 1];
    int64_t elements[CALL_SLOTS - 1];
};

// The walk's fetches by their number of records, the last of each number (`order`: its place among the
// walk's fetches, 0 for none, kept for the numbers 1..`filled`, the most records a fetch had), and the
// number of the last one (NO_FETCH: none): a fetch keeps the positions past its own records as they
// were, so each position shows the last fetch of at least as many records. A fetch without records
// shows no position: it is noted by `last` alone.
constexpr uint8_t NO_FETCH = 0xFF;

struct Fetch {
    uint8_t last = NO_FETCH;
    uint8_t filled = 0;
    uint64_t fetches = 0;
    uint64_t order[CALL_SLOTS + 1];
    FetchRecord records[CALL_SLOTS + 1];
};

// A new fetch of `count` records (at most CALL_SLOTS).
[[gnu::always_inline]] inline FetchRecord& NoteFetch(Fetch& fetch, const InstructionForm& form, uint8_t count)
{
    if (__builtin_expect(count > fetch.filled, 0)) {
        // The numbers of records no fetch of the walk had yet: none of them is shown.
        for (int k = fetch.filled + 1; k < count; k++) fetch.order[k] = 0;
        fetch.filled = count;
    }
    fetch.order[count] = ++fetch.fetches;
    fetch.last = count;
    FetchRecord& r = fetch.records[count];
    r.form = &form;
    return r;
}

// `named`: the variable the resolved evaluations named last (-1: none since the machine's own record was
// brought up to date), put in the expression machine's record before anything reads or writes it there.
// `counter`: the address of the loop counter's value while the thread's loop depth stays what it is.
// `label`: the label record of the last gosub, whose text evaluation is the machine's last evaluation
// when `evaluation` has none after it.
struct Walk {
    Evaluation evaluation;
    Fetch fetch;
    int32_t named = -1;
    const int64_t* counter = nullptr;
    const ScriptArgument* label = nullptr;
};

const int64_t g_noLoopCounter = 0;

// The variable named last, kept in the walk or in the machine's record, as the fetch's record keeps it.
[[gnu::always_inline]] inline void NoteNamed(FetchRecord& r, const Walk& w)
{
    if (w.named >= 0) {
        r.varId = w.named;
        r.varElement = 0;
    } else {
        r.varId = g_exprVarId;
        r.varElement = g_exprVarElement;
    }
}

// The walk's loop counter address (Walk::counter) as a row of one slot, and a row whose slot 0 reads 0:
// rows of the calls' resolved operands (CallOperand).
const int64_t* g_walkCounterRow = &g_noLoopCounter;
const int64_t* const g_zeroRow = g_noCallRow;

// The walk's loop counter address for its present loop depth.
[[gnu::always_inline]] inline void SetCounter(Walk& w, const int64_t* at)
{
    w.counter = at;
    g_walkCounterRow = at;
}

// The last element the walk's last evaluation read, when its program reads elements: kept out of the
// walk's own state, which the plain forms keep in registers.
ExprElementRead g_walkElementRead;

// The address of the thread's loop counter (LoopCounterOf's value), valid until its loop depth changes.
const int64_t* LoopCounterAt(const ScriptThread* t)
{
    const int d = t->loopDepth;
    return d > 0 && d < THREAD_STACK_LEVELS ? &t->loopCounter[d] : &g_noLoopCounter;
}

// The variable named last, in the expression machine's record.
[[gnu::always_inline]] inline void NameNow(Walk& w)
{
    if (w.named < 0) return;
    g_exprVarId = w.named;
    g_exprVarElement = 0;
    w.named = -1;
}

// The form's program evaluated in its mode (into a floating target when `real`): false, with nothing
// changed, when a variable it reads cannot be read as a number now. The variable it names is remembered
// at once, as the item loop remembers it.
[[gnu::always_inline]] inline bool Evaluate(const InstructionForm& f, bool real, Walk& w)
{
    NameNow(w);
    const ExprProgram& p = *f.program;
    Evaluation e{&f, real ? &f : nullptr, 0, 0.0};
    ExprElementRead element;
    const bool read = ExprModeIsInt(e.Mode()) ? ExprRunSteps<int64_t, true>(p, &e.intValue, &element)
                                          : ExprRunSteps<double, true>(p, &e.realValue);
    if (!read) return false;
    w.evaluation = e;
    g_walkElementRead = element;
    if (p.namesVariable) {
        g_exprVarId = p.lastVarId;
        g_exprVarElement = p.namesElement ? element.element : 0;
    }
    return true;
}

int64_t IntResult(const Evaluation& e)
{
    return ExprModeIsInt(e.Mode()) ? e.intValue : FloatToInt(e.realValue);
}

double FloatResult(const Evaluation& e)
{
    return ExprModeIsInt(e.Mode()) ? double(e.intValue) : e.realValue;
}

// True when the form's expression can run on numbers in the present mode of the declarations.
bool Runnable() { return !g_exprDimMode; }

// True when the walk is to stop after a jump: the quit request or the focus pause (the flag that is
// mostly clear looked at first).
[[gnu::always_inline]] inline bool StopRequested()
{
    return g_quitRequested.load() || (g_pausedByFocus.load() && !g_runWhileInactive.load());
}

// The target element is the variable named last when the value names none.
void NameTarget(const InstructionForm& f, int64_t element)
{
    if (f.program->namesVariable) return;
    g_exprVarId = f.targetId;
    g_exprVarElement = element;
}

// The element of the target's reference, evaluated as the assignment evaluates it first: false, with
// nothing changed, when it cannot be read on numbers now (the handler then evaluates and reports).
bool TargetElement(const InstructionForm& f, int64_t* element)
{
    if (!f.targetProgram) {
        *element = 0;
        return true;
    }
    int64_t value = 0;
    ExprElementRead read;
    if (!ExprRunSteps<int64_t, true>(*f.targetProgram, &value, &read)) return false;
    *element = read.element;
    return true;
}

// The truths of a comparison for less, equal and greater (0 for another operator).
uint8_t TruthMask(ExprBinaryOp op)
{
    switch (op) {
    case EXPR_LESS: return 0b001;
    case EXPR_LESS_EQUAL: return 0b011;
    case EXPR_EQUAL: return 0b010;
    case EXPR_NOT_EQUAL: return 0b101;
    case EXPR_GREATER: return 0b100;
    case EXPR_GREATER_EQUAL: return 0b110;
    default: return 0;
    }
}

// The truth of a comparison, as the mask of its truths for less, equal and greater gives it.
[[gnu::always_inline]] inline int64_t Compared(uint8_t truthMask, int64_t a, int64_t b)
{
    const int order = (a > b) * 2 + (a == b);
    return (truthMask >> order) & 1;
}

// The routines of the resolved programs' shapes (InstructionForm::evaluate). Integers wrap, a comparison
// gives 1 or 0, as ExprIntBinary gives them.
[[gnu::always_inline]] inline int64_t RunLoad(const InstructionForm& f, const int64_t* counter)
{
    return ResolvedOperand(f.ints.steps[0], counter);
}

// A sum (EXPR_ADD) or a difference (EXPR_SUB) of two operands.
template <ExprBinaryOp OP>
[[gnu::always_inline]] inline int64_t RunSum(const InstructionForm& f, const int64_t* counter)
{
    const int64_t a = ResolvedOperand(f.ints.steps[0], counter), b = ResolvedOperand(f.ints.steps[1], counter);
    return OP == EXPR_ADD ? WrapAdd(a, b) : WrapSub(a, b);
}

[[gnu::always_inline]] inline int64_t RunCompare(const InstructionForm& f, const int64_t* counter)
{
    const ResolvedIntStep* const s = f.ints.steps;
    return Compared(f.truthMask, ResolvedOperand(s[0], counter), ResolvedOperand(s[1], counter));
}

// An operator's result compared with a third operand. With LITERALS, the right operand and the value
// compared with are literals, read without the loop counter's test, and a divisor is neither 0 nor -1
// (checked when the routine is picked), so the division needs none of its checks.
template <ExprBinaryOp OP, bool LITERALS>
int64_t RunPairCompare(const InstructionForm& f, const int64_t* counter)
{
    const ResolvedIntStep* const s = f.ints.steps;
    const int64_t a = ResolvedOperand(s[0], counter);
    if (!LITERALS) return Compared(f.truthMask, ExprIntBinary(OP, a, ResolvedOperand(s[1], counter)),
                                   ResolvedOperand(s[2], counter));
    const int64_t b = *s[1].at;
    const int64_t v = OP == EXPR_MOD ? a % b : OP == EXPR_DIV ? a / b : ExprIntBinary(OP, a, b);
    return Compared(f.truthMask, v, *s[2].at);
}

// The routines of each binary operator whose result is compared: [op][0] on any operands, [op][1] on
// literals.
using PairCompareRuns = std::array<InstructionFormRun, 2>;
template <size_t... K>
constexpr std::array<PairCompareRuns, sizeof...(K)> PairCompareRoutines(std::index_sequence<K...>)
{
    return {PairCompareRuns{&RunPairCompare<ExprBinaryOp(K), false>, &RunPairCompare<ExprBinaryOp(K), true>}...};
}
constexpr auto g_pairCompareRoutines = PairCompareRoutines(std::make_index_sequence<EXPR_NOT_BINARY>());

// A program of an operand and up to two operators, each with its right operand, is run in place.
void InlinePair(InstructionForm& f)
{
    const ResolvedInts& r = f.ints;
    f.inlinePair = INLINE_NONE;
    f.evaluate = nullptr;
    if (r.finalDepth != 1 || r.count < 1 || r.count > 3 || r.steps[0].action != EXPR_STEP_LOAD) return;
    for (int k = 1; k < r.count; k++)
        if (r.steps[k].action != EXPR_STEP_WITH_OPERAND || r.steps[k].op >= EXPR_NOT_BINARY) return;
    if (r.count == 1) {
        f.inlinePair = INLINE_LOAD;
        return;
    }
    const ExprBinaryOp op = r.steps[1].op;
    if (r.count == 3) {
        if ((f.truthMask = TruthMask(r.steps[2].op)) != 0) {
            f.inlinePair = INLINE_PAIR_COMPARE;
            const bool divides = op == EXPR_DIV || op == EXPR_MOD;
            const bool literals = r.steps[1].literal && r.steps[2].literal &&
                                  (!divides || (*r.steps[1].at != 0 && *r.steps[1].at != -1));
            f.evaluate = g_pairCompareRoutines[op][literals];
        }
    } else if (op == EXPR_ADD || op == EXPR_SUB) {
        f.inlinePair = op == EXPR_ADD ? INLINE_ADD : INLINE_SUB;
    } else if ((f.truthMask = TruthMask(op)) != 0) {
        f.inlinePair = INLINE_COMPARE;
        f.evaluate = &RunCompare;
    } else {
        f.inlinePair = INLINE_PAIR;  // run in place
    }
}

// The resolved program's value: an operand, a sum or another operator of two in place (the shapes of an
// assignment's value; a few cases, so that they are told apart by comparisons, not a table's jump), a
// comparison through its form's routine, a longer chain through its resolution's own.
[[gnu::always_inline]] inline int64_t RunResolved(const InstructionForm& f, const Walk& w)
{
    const ResolvedIntStep* const s = f.ints.steps;
    switch (f.inlinePair) {
    case INLINE_LOAD: return RunLoad(f, w.counter);
    case INLINE_ADD: return RunSum<EXPR_ADD>(f, w.counter);
    case INLINE_SUB: return RunSum<EXPR_SUB>(f, w.counter);
    case INLINE_PAIR: return ExprIntBinary(s[1].op, ResolvedOperand(s[0], w.counter), ResolvedOperand(s[1], w.counter));
    default: return f.evaluate ? f.evaluate(f, w.counter) : f.ints.run(f.ints, w.counter);
    }
}

// The resolved program's value, the shape FIRST (that of most programs of the caller's kind: a
// condition's comparisons, a count's operand) looked at first.
template <uint8_t FIRST>
[[gnu::always_inline]] inline int64_t RunResolvedMostly(const InstructionForm& f, const Walk& w)
{
    static_assert(FIRST == INLINE_COMPARE || FIRST == INLINE_LOAD, "a shape run in place");
    if (__builtin_expect(f.inlinePair == FIRST, 1))
        return FIRST == INLINE_COMPARE ? RunCompare(f, w.counter) : RunLoad(f, w.counter);
    // The other comparison: that of an operator's result.
    if (FIRST == INLINE_COMPARE && f.inlinePair == INLINE_PAIR_COMPARE) return f.evaluate(f, w.counter);
    return RunResolved(f, w);
}

// The form resolved against the present shapes of the variables, when it can run on integers. Only an
// assignment reads elements resolved.
bool ResolveForm(InstructionForm& f)
{
    if (f.mode != EXPR_MODE_INT || !f.program) return false;
    if (f.kind != FORM_ASSIGN && f.program->readsElements) return false;
    f.namedId = f.program->namesVariable ? int32_t(f.program->lastVarId) : -1;
    if (f.kind == FORM_ASSIGN) {
        f.targetAt = nullptr;
        if (f.targetProgram) {
            if (!ResolveInts(*f.targetProgram, &f.targetInts)) return false;
        } else if (!(f.targetAt = ResolvedIntElement(f.targetId))) {
            return false;
        }
        if (f.namedId < 0) f.namedId = f.targetId;
    }
    if (!ResolveInts(*f.program, &f.ints)) return false;
    f.elements = f.ints.readsElements || f.targetProgram;
    InlinePair(f);
    return true;
}

// Tries a form once in each generation of the shapes. An assignment that reads elements is held apart:
// it never runs as the forms resolved without them run.
[[gnu::noinline]] bool Resolve(InstructionForm& f)
{
    if (f.triedAt == g_variableShapes) return false;
    f.triedAt = g_variableShapes;
    if (ResolveForm(f)) (f.elements ? f.elementsAt : f.resolvedAt) = g_variableShapes;
    return f.resolvedAt == g_variableShapes;
}

// The generation a walk's resolved forms hold for: that of the shapes, which no form changes, or none
// while the declarations' mode keeps expressions off numbers (which no form changes either).
uint64_t ReadyGeneration() { return Runnable() ? g_variableShapes : ~uint64_t(0); }

// True when the form runs resolved in the walk whose ready generation is `ready`.
[[gnu::always_inline]] inline bool Ready(InstructionForm& f, uint64_t ready)
{
    return __builtin_expect(f.resolvedAt == ready, 1) || (Runnable() && Resolve(f));
}

// The resolved evaluation of the form that gave `v`, remembered as Evaluate remembers it (an assignment's
// target named when the value names no variable, as NameTarget names it).
[[gnu::always_inline]] inline void Remember(const InstructionForm& f, int64_t v, Walk& w)
{
    w.evaluation.form = &f;  // integer context: the floating value is not read
    w.evaluation.intValue = v;
    w.named = f.namedId >= 0 ? f.namedId : w.named;
}

// The resolved program's value, with the evaluation remembered.
[[gnu::always_inline]] inline int64_t EvaluateResolved(const InstructionForm& f, Walk& w)
{
    const int64_t v = RunResolved(f, w);
    Remember(f, v, w);
    return v;
}

// The resolved condition's truth, with the evaluation remembered.
[[gnu::always_inline]] inline bool EvaluateCondition(const InstructionForm& f, Walk& w)
{
    const int64_t v = RunResolvedMostly<INLINE_COMPARE>(f, w);
    Remember(f, v, w);
    return v != 0;
}

// An assignment of a resolved sum (EXPR_ADD) or difference (EXPR_SUB) with the plain operator
// (ENTRY_ASSIGN_ADD, ENTRY_ASSIGN_SUB). A resolved assignment always names a variable (its target when the
// value names none).
template <ExprBinaryOp OP>
[[gnu::always_inline]] inline void RunAssignSum(const InstructionForm& f, Walk& w)
{
    const int64_t v = RunSum<OP>(f, w.counter);
    *f.targetAt = v;
    w.evaluation.form = &f;
    w.evaluation.intValue = v;
    w.named = f.namedId;
}

bool RunAssignChecked(const InstructionForm& f, Walk& w)
{
    int64_t element = 0;
    if (!Runnable() || !TargetElement(f, &element)) return false;
    ScriptVariable* var = FindVariable(f.targetId);
    if (!var || element >= var->elementCount) return false;
    const size_t e = size_t(element);
    if (var->type == VAR_INT && f.mode && e < var->ints.size()) {
        if (!Evaluate(f, false, w)) return false;
        NameTarget(f, element);
        var->ints[e] = AssignedInt(f.op, var->ints[e], IntResult(w.evaluation));
        return true;
    }
    if (var->type == VAR_REAL && f.realMode && e < var->reals.size()) {
        if (!Evaluate(f, true, w)) return false;
        NameTarget(f, element);
        var->reals[e] = AssignedFloat(f.op, var->reals[e], FloatResult(w.evaluation));
        return true;
    }
    return false;
}

// The value of a resolved assignment that reads or writes elements given to its target (element
// `element` of its variable at `target`), remembered as its checked evaluation leaves it.
[[gnu::always_inline]] inline void AssignElementValue(const InstructionForm& f, Walk& w, int64_t value,
                                                      const ExprElementRead& read, int64_t element, int64_t* target)
{
    const ExprProgram& p = *f.program;
    NameNow(w);
    // Field by field: a copy of a whole record built on the stack would wait for the stores of its parts.
    w.evaluation.form = &f;
    w.evaluation.realOf = nullptr;
    w.evaluation.intValue = value;
    w.evaluation.realValue = 0.0;
    g_walkElementRead = read;
    g_exprVarId = p.namesVariable ? int32_t(p.lastVarId) : f.targetId;
    g_exprVarElement = p.namesVariable ? (p.namesElement ? read.element : 0) : element;
    *target = f.op == 0 ? value : AssignedInt(f.op, *target, value);
}

// RunAssignElements for any other shape than a plain target given one slot.
[[gnu::noinline]] bool RunAssignElementsOf(const InstructionForm& f, Walk& w)
{
    int64_t* target = f.targetAt;
    int64_t element = 0;
    if (f.targetProgram) {
        int64_t ignored = 0;
        ExprElementRead at;
        if (!RunResolvedElements(f.targetInts, w.counter, &ignored, &at)) return RunAssignChecked(f, w);
        element = at.element;
        // The reference's last step indexes the target.
        target = const_cast<int64_t*>(f.targetInts.steps[f.targetInts.count - 1].at) + element;
    }
    int64_t value = 0;
    ExprElementRead read;
    if (f.ints.readsElements ? !RunResolvedElements(f.ints, w.counter, &value, &read)
                             : (value = RunResolved(f, w), false))
        return RunAssignChecked(f, w);
    AssignElementValue(f, w, value, read, element, target);
    return true;
}

// A resolved assignment that reads or writes elements (its value or its target's reference): as the
// checked one leaves it, or that one's answer when an index lies outside its array. One slot of the
// call parameters or return values given to a plain target is read in place.
[[gnu::noinline]] bool RunAssignElements(const InstructionForm& f, Walk& w)
{
    if (f.targetProgram || !f.ints.slotReads || f.ints.count != 1) return RunAssignElementsOf(f, w);
    AssignElementValue(f, w, ReadSlot(f.ints.steps[0], w.counter), f.ints.fixedRead, 0, f.targetAt);
    return true;
}

// An assignment not resolved as the plain ones are: resolved with its elements, or checked.
[[gnu::noinline]] bool RunAssignUnresolved(const InstructionForm& f, Walk& w)
{
    if (f.elements && f.elementsAt == g_variableShapes && Runnable()) return RunAssignElements(f, w);
    return RunAssignChecked(f, w);
}

// A plain resolved assignment runs in place; one resolved with its elements goes to its own routine at
// once.
[[gnu::always_inline]] inline bool RunAssign(InstructionForm& f, Walk& w, uint64_t ready)
{
    if (__builtin_expect(f.resolvedAt != ready, 0)) {
        if (f.elementsAt == ready) return RunAssignElements(f, w);
        if (!Runnable() || !Resolve(f)) return RunAssignUnresolved(f, w);
    }
    if (f.op == 0 && f.inlinePair == INLINE_ADD) {
        RunAssignSum<EXPR_ADD>(f, w);
        return true;
    }
    if (f.op == 0 && f.inlinePair == INLINE_SUB) {
        RunAssignSum<EXPR_SUB>(f, w);
        return true;
    }
    const int64_t v = EvaluateResolved(f, w);
    *f.targetAt = __builtin_expect(f.op == 0, 1) ? v : AssignedInt(f.op, *f.targetAt, v);
    return true;
}

bool ConditionChecked(const InstructionForm& f, Walk& w, bool* truth)
{
    if (!Runnable() || !Evaluate(f, false, w)) return false;
    const Evaluation& e = w.evaluation;
    if (ExprModeIsInt(e.Mode())) *truth = e.intValue != 0;
    else *truth = f.truthOfReal ? e.realValue != 0.0 : FloatToInt(e.realValue) != 0;
    return true;
}

// The condition's truth: false when it could not be evaluated on numbers.
[[gnu::always_inline]] inline bool Condition(InstructionForm& f, Walk& w, bool* truth, uint64_t ready)
{
    if (!Ready(f, ready)) return ConditionChecked(f, w, truth);
    *truth = EvaluateCondition(f, w);
    return true;
}

// The block the if command opens at depth k.
[[gnu::always_inline]] inline void OpenBlock(ScriptThread* t, int k, const InstructionForm& f, int32_t ip)
{
    t->ifStart[k] = uint32_t(ip);
    t->loopDepthAtIf[k] = uint8_t(t->loopDepth);
    t->ifEnd[size_t(k)] = f.end;
    t->ifDepth = int8_t(k + 1);
}

[[gnu::always_inline]] inline bool RunIf(ScriptThread* t, InstructionForm& f, int32_t* ip, Walk& w, uint64_t ready)
{
    const int k = t->ifDepth;
    bool truth = false;
    if (k < 0 || k + 1 >= THREAD_STACK_LEVELS || !Condition(f, w, &truth, ready)) return false;
    OpenBlock(t, k, f, *ip);
    *ip = truth ? *ip + 1 : int32_t(f.otherwise);
    return true;
}

// A value chosen without a branch: `yes` when `pick`, else `no`.
[[gnu::always_inline]] inline int64_t Pick(bool pick, int64_t yes, int64_t no)
{
    return int64_t(uint64_t(no) ^ ((uint64_t(yes) ^ uint64_t(no)) & (0 - uint64_t(pick))));
}

// The if command at ip whose block is the assignment `body` and the block's end (FUSED_IF_ASSIGN), run as
// the three instructions run: the condition and the block opened, the stop for a quit request or the
// focus pause there (at the assignment or at the end), then the assignment when the condition holds, and
// the block closed. The assignment's value is evaluated either way and kept only when the condition holds
// (its evaluation has no side effect), so that no branch depends on the condition. NOT_RUN, with nothing
// changed, when the if command is to run on its own; STOPPED where the walk is to stop after the if.
enum class Fused { NOT_RUN, RAN, STOPPED };

[[gnu::always_inline]] inline Fused RunIfAssign(ScriptThread* t, InstructionForm& f, int32_t* ip, Walk& w,
                                                uint64_t ready)
{
    InstructionForm& body = (&f)[1];
    const int k = t->ifDepth;
    if (k < 0 || k + 1 >= THREAD_STACK_LEVELS || !Ready(f, ready) || !Ready(body, ready)) return Fused::NOT_RUN;
    const bool truth = EvaluateCondition(f, w);
    OpenBlock(t, k, f, *ip);
    if (StopRequested()) {
        *ip = truth ? *ip + 1 : int32_t(f.end);
        return Fused::STOPPED;
    }
    const int64_t v = RunResolved(body, w);
    const int64_t old = *body.targetAt;
    *body.targetAt = Pick(truth, body.op == 0 ? v : AssignedInt(body.op, old, v), old);
    w.evaluation.form = reinterpret_cast<const InstructionForm*>(
        Pick(truth, int64_t(uintptr_t(&body)), int64_t(uintptr_t(&f))));
    w.evaluation.intValue = Pick(truth, v, w.evaluation.intValue);
    w.named = int32_t(Pick(truth, body.namedId, w.named));  // the condition's name is in w.named already
    t->ifDepth = int8_t(k);
    t->ifEnd[size_t(k)] = IF_END_UNSAVED;
    *ip += 3;
    return Fused::RAN;
}

// The if command at ip whose branches are one assignment each (FUSED_IF_ELSE_ASSIGN): the assignment at
// ip + 1, the jump to the block's end, an else without records, the assignment at ip + 4 and the block's
// end. Run as the instructions run: the condition, then the branch's assignment, the block opened and
// closed (the jump and the else find what they check there: the block open with its end saved), and the
// walk on after the block's end. No jump on the way goes back, so no stop is looked for. False, with
// nothing changed, when the if command is to run on its own.
[[gnu::always_inline]] inline bool RunIfElseAssign(ScriptThread* t, InstructionForm& f, int32_t ip, Walk& w,
                                                   uint64_t ready)
{
    InstructionForm& yes = (&f)[1];
    InstructionForm& no = (&f)[4];
    const int k = t->ifDepth;
    if (k < 0 || k + 1 >= THREAD_STACK_LEVELS || !Ready(f, ready) || !Ready(yes, ready) || !Ready(no, ready))
        return false;
    // The branch's evaluation is remembered over the condition's: a resolved assignment names a variable.
    const bool truth = RunResolvedMostly<INLINE_COMPARE>(f, w) != 0;
    InstructionForm& body = truth ? yes : no;
    const int64_t v = EvaluateResolved(body, w);
    *body.targetAt = __builtin_expect(body.op == 0, 1) ? v : AssignedInt(body.op, *body.targetAt, v);
    // The block as its end leaves it: opened at ip and closed again.
    t->ifStart[k] = uint32_t(ip);
    t->loopDepthAtIf[k] = uint8_t(t->loopDepth);
    t->ifEnd[size_t(k)] = IF_END_UNSAVED;
    t->ifDepth = int8_t(k);
    return true;
}

// The saved end of the innermost open block, when a jump there is allowed.
bool InnermostEnd(const ScriptThread* t, int32_t ip, uint32_t* end)
{
    *end = t->ifEnd[size_t(t->ifDepth - 1)];
    return *end != IF_END_UNSAVED && *end != uint32_t(ip);
}

bool RunElse(ScriptThread* t, InstructionForm& f, int32_t* ip, Walk& w, uint64_t ready)
{
    bool truth = false;
    if (t->ifDepth <= 0 || !Condition(f, w, &truth, ready)) return false;
    if (truth) {
        *ip += 1;
        return true;
    }
    uint32_t end = f.otherwise;
    if (!f.next && !InnermostEnd(t, *ip, &end)) return false;
    *ip = int32_t(end);
    return true;
}

bool RunLoopEnd(ScriptThread* t, int32_t* ip, Walk& w)
{
    const int d = t->loopDepth;
    if (d <= 0) return false;
    if (__builtin_expect(t->loopCount[d] == -1 || t->loopCounter[d] < t->loopCount[d], 1)) {
        t->loopCounter[d] = WrapAdd(t->loopCounter[d], 1);
        *ip = int32_t(t->loopStart[d - 1]);
        t->ifDepth = int8_t(t->ifDepthAtLoop[d - 1]);
        return true;
    }
    t->loopDepth = int8_t(d - 1);
    t->loopCounter[d] = 0;
    t->loopCount[d] = 0;
    t->loopStart[d - 1] = 0;
    SetCounter(w, LoopCounterAt(t));
    *ip += 1;
    return true;
}

// The count's check: false when it fails.
[[gnu::always_inline]] inline bool CountPasses(InstructionForm& f, int64_t n)
{
    if (f.countPassed && n == f.passedCount) return true;
    if (CheckArgValue(f.check, n, 0, 0) != 0) return false;
    f.countPassed = true;
    f.passedCount = n;
    return true;
}

// The count of a re-test or a wait, `n` when it has no record, fetched as its handler fetches it: false
// when it cannot be evaluated on numbers or its check fails.
[[gnu::always_inline]] inline bool FetchCount(InstructionForm& f, Walk& w, uint64_t ready, int64_t* n)
{
    if (!f.record) {
        w.fetch.last = 0;
        return true;
    }
    if (Ready(f, ready)) {
        *n = RunResolvedMostly<INLINE_LOAD>(f, w);
        Remember(f, *n, w);
    } else if (Runnable() && Evaluate(f, false, w)) *n = IntResult(w.evaluation);
    else return false;
    if (!CountPasses(f, *n)) return false;
    FetchRecord& r = NoteFetch(w.fetch, f, 1);
    r.values[0] = *n;
    NoteNamed(r, w);
    return true;
}

[[gnu::always_inline]] inline bool RunIfRepeat(ScriptThread* t, InstructionForm& f, int32_t* ip, Walk& w,
                                               uint64_t ready)
{
    int64_t n = 1;
    if (!FetchCount(f, w, ready, &n)) return false;
    if (n <= 0) {
        *ip += 1;
        return true;
    }
    const int64_t target = int64_t(t->ifDepth) - n + 1;
    if (target <= 0) return false;
    *ip = int32_t(t->ifStart[target - 1]);
    const int8_t loopDepth = int8_t(t->loopDepthAtIf[target - 1]);
    t->ifDepth = int8_t(target - 1);
    // The loop counter's address holds while the loop depth stays (a re-test inside its loop).
    if (__builtin_expect(loopDepth != t->loopDepth, 0)) {
        t->loopDepth = loopDepth;
        SetCounter(w, LoopCounterAt(t));
    }
    return true;
}

// The wait: a count other than 0 is the thread's passes to wait, and ends its slice (`*waits`).
bool RunWait(ScriptThread* t, InstructionForm& f, Walk& w, uint64_t ready, bool* waits)
{
    int64_t n = 0;
    if (!FetchCount(f, w, ready, &n)) return false;
    *waits = n != 0;
    if (*waits) t->waitFrames = int32_t(uint32_t(uint64_t(n)));
    return true;
}

bool RunIfJumpEnd(const ScriptThread* t, int32_t* ip)
{
    uint32_t end = 0;
    if (t->ifDepth <= 0 || !InnermostEnd(t, *ip, &end)) return false;
    *ip = int32_t(end);
    return true;
}

// The block closed; the walk goes on with the next instruction.
bool RunIfEnd(ScriptThread* t)
{
    if (t->ifDepth <= 0) return false;
    t->ifDepth--;
    t->ifEnd[size_t(t->ifDepth)] = IF_END_UNSAVED;
    return true;
}

// A call's parameter resolved for the present shapes, tried once in each generation of them: false when
// it cannot be.
bool ResolveCallParam(CallParamForm& p)
{
    if (p.resolvedAt == g_variableShapes) return true;
    if (p.triedAt == g_variableShapes || !Runnable()) return false;
    p.triedAt = g_variableShapes;
    if (!ResolveInts(*p.program, &p.ints)) return false;
    p.resolvedAt = g_variableShapes;
    return true;
}

// The value of a call's parameter, resolved when it can be: false when it cannot be read on numbers now.
[[gnu::always_inline]] inline bool CallParamValue(CallParamForm& p, const Walk& w, uint64_t ready, int64_t* v,
                                                  ExprElementRead* read)
{
    if (__builtin_expect(p.resolvedAt != ready, 0)) ResolveCallParam(p);
    if (p.resolvedAt == ready) {
        if (!p.ints.readsElements) {
            *v = p.ints.count == 1 ? ResolvedOperand(p.ints.steps[0], w.counter) : p.ints.run(p.ints, w.counter);
            return true;
        }
        if (RunResolvedElements(p.ints, w.counter, v, read)) return true;
    }
    return Runnable() && ExprRunSteps<int64_t, true>(*p.program, v, read);
}

// The values of a call's parameters in their order and the element each one's last reference read,
// put in the fetch record of the call's number of records, and the last reference of the last one:
// false when one cannot be read on numbers now. The evaluations have no side effect, and what a record
// left half filled shows when the walk stops is gone at once: the handler then fetches the same number
// of records anew.
inline bool EvaluateCall(InstructionForm& f, Walk& w, uint64_t ready, ExprElementRead* last)
{
    FetchRecord& r = w.fetch.records[f.recordCount];
    r.formElements = false;
    const size_t n = f.paramCount;
    for (size_t k = 0; k < n; k++) {
        ExprElementRead read;
        if (!CallParamValue(f.params[k], w, ready, &r.values[k], &read)) return false;
        r.elements[k] = read.element;
        *last = read;
    }
    return true;
}

// Operand k of a resolution of one operand or the sum of two, as a CallOperand (a zero when not `used`).
CallOperand OperandOf(const ResolvedInts& r, int k, bool used)
{
    const ResolvedIntStep& s = r.steps[k];
    if (!used) return {&g_zeroRow, 0};
    if (s.row) return {s.row, s.elements};
    if (s.at) return {&s.at, 0};
    return {&g_walkCounterRow, 0};
}

// Every parameter of the call resolved for the present shapes, none reading an element by a computed
// index, so that none can fail: the form's `paramsAt`. False when one is not.
[[gnu::noinline]] bool ResolveCallParams(InstructionForm& f)
{
    if (f.paramsTriedAt == g_variableShapes || !Runnable()) return false;
    f.paramsTriedAt = g_variableShapes;
    bool inlined = true;
    for (CallParamForm& p : f.params) {
        if (!ResolveCallParam(p)) return false;
        const ResolvedInts& r = p.ints;
        if (r.readsElements && !r.slotReads) return false;
        const bool load = r.finalDepth == 1 && r.steps[0].action == EXPR_STEP_LOAD;
        if (load && r.count == 1) p.reads = CALL_READ_ONE;
        else if (load && r.count == 2 && r.steps[1].action == EXPR_STEP_WITH_OPERAND && r.steps[1].op == EXPR_ADD)
            p.reads = CALL_READ_SUM;
        else p.reads = r.readsElements ? CALL_READ_SLOTS_RUN : CALL_READ_RUN;
        if (p.reads != CALL_READ_ONE && p.reads != CALL_READ_SUM) inlined = false;
        else for (int k = 0; k < 2; k++) p.operands[k] = OperandOf(r, k, p.reads == CALL_READ_SUM || k == 0);
        p.element = r.slotReads ? r.fixedRead.element : 0;
    }
    f.paramsAt = g_variableShapes;
    f.inlineAt = inlined ? g_variableShapes : 0;
    f.namedAt = f.namedParam ? f.params[f.namedParam - 1].element : 0;
    return true;
}

// The call's fetch, its values in its record (the last one `lastValue`), remembered as the fetch leaves
// it: the variable named before it and after it, and the last evaluation (CALL_LEAVES_).
[[gnu::always_inline]] inline void NoteCall(const InstructionForm& f, int64_t lastValue, int64_t namedAt, Walk& w)
{
    FetchRecord& r = NoteFetch(w.fetch, f, f.recordCount);
    NoteNamed(r, w);
    if (f.namedParam) {
        if (f.namedElement) {
            w.named = -1;
            g_exprVarId = f.namedId;
            g_exprVarElement = namedAt;
        } else {
            w.named = f.namedId;
        }
    }
    if (f.labelRecord) w.label = f.labelRecord;
    if (f.leaves >= CALL_LEAVES_VALUE) {
        w.evaluation.form = &f;  // integer context: the floating value is not read
        w.evaluation.intValue = lastValue;
    } else if (f.leaves == CALL_LEAVES_LABEL) {
        w.evaluation = Evaluation();
    }
}

// The call's fetch as FetchCall makes it, each parameter resolved when it can be and evaluated otherwise.
[[gnu::noinline, gnu::cold]] bool FetchCallChecked(InstructionForm& f, Walk& w, uint64_t ready, int64_t* ints)
{
    ExprElementRead last;
    if (!EvaluateCall(f, w, ready, &last)) return false;
    const FetchRecord& r = w.fetch.records[f.recordCount];
    for (size_t k = 0; k < f.paramCount; k++) ints[f.slots[k]] = r.values[k];
    if (f.leaves == CALL_LEAVES_VALUE_READ) g_walkElementRead = last;
    NoteCall(f, f.paramCount ? r.values[f.paramCount - 1] : 0, f.namedParam ? r.elements[f.namedParam - 1] : 0, w);
    return true;
}

// A parameter's value when the call's parameters are resolved (ResolveCallParams); with `Routines`
// false, the parameter reads one operand or the sum of two.
template <bool Routines>
[[gnu::always_inline]] inline int64_t ResolvedParamValue(const CallParamForm& p, const int64_t* counter)
{
    const ResolvedInts& r = p.ints;
    if (!Routines || p.reads == CALL_READ_ONE || p.reads == CALL_READ_SUM) {
        const CallOperand& a = p.operands[0];
        const CallOperand& b = p.operands[1];
        return WrapAdd((*a.row)[a.slot], (*b.row)[b.slot]);
    }
    if (p.reads == CALL_READ_RUN) return r.run(r, counter);
    int64_t v = 0;
    r.runElements(r, counter, &v, nullptr);  // slot reads alone: it cannot fail
    return v;
}

// FetchCall's work once the call's parameters are resolved; with `Routines` false, each reads one
// operand or the sum of two (the form's `inlineAt`), which keeps the loop free of calls.
template <bool Routines>
[[gnu::always_inline]] inline void FetchResolvedCall(const InstructionForm& f, Walk& w, int64_t* ints)
{
    FetchRecord& r = w.fetch.records[f.recordCount];
    const size_t n = f.paramCount;
    const CallParamForm* const params = f.params.data();
    const int64_t* const counter = w.counter;
    int64_t v = 0;
    for (size_t k = 0; k < n; k++) {
        const CallParamForm& p = params[k];
        v = ResolvedParamValue<Routines>(p, counter);
        r.values[k] = v;
        ints[f.slots[k]] = v;
    }
    r.formElements = true;
    // A last value that reads elements reads slots alone.
    if (f.leaves == CALL_LEAVES_VALUE_READ) g_walkElementRead = params[n - 1].ints.fixedRead;
    NoteCall(f, v, f.namedAt, w);
}

[[gnu::noinline]] bool FetchCallByRoutines(const InstructionForm& f, Walk& w, int64_t* ints)
{
    FetchResolvedCall<true>(f, w, ints);
    return true;
}

// The call's values fetched into its fetch record and given to the slots `ints` of the level it fills,
// with the last reference of the last one as the walk's last element read when the fetch leaves that
// one's evaluation (CALL_LEAVES_VALUE_READ), and the fetch noted (NoteCall): false, with nothing
// changed, when one cannot be read on numbers now.
[[gnu::always_inline]] inline bool FetchCall(InstructionForm& f, Walk& w, uint64_t ready, int64_t* ints)
{
    if (__builtin_expect(f.paramsAt != ready, 0) && !ResolveCallParams(f))
        return FetchCallChecked(f, w, ready, ints);
    if (__builtin_expect(f.inlineAt != ready, 0)) return FetchCallByRoutines(f, w, ints);
    FetchResolvedCall<false>(f, w, ints);
    return true;
}

// The return point of the gosub at ip pushed at level c, and the thread at the new level c + 1.
[[gnu::always_inline]] inline void PushReturnPoint(ScriptThread* t, int32_t ip, int c)
{
    t->returnIp[c] = uint32_t(ip + 1);
    t->returnFile[c] = t->fileNumber;
    t->returnLine[c] = t->lineTable ? uint32_t(t->lineTable[ip]) : 0;
    t->ifDepthAtCall[c] = uint8_t(t->ifDepth);
    t->loopDepthAtCall[c] = uint8_t(t->loopDepth);
    t->callDepth = int8_t(c + 1);
    ResolveCallRowsAt(t, c + 1);
}

// The thread back at level c - 1 from level c: the caller's next instruction.
[[gnu::always_inline]] inline int32_t PopReturnPoint(ScriptThread* t, int c)
{
    t->callDepth = int8_t(c - 1);
    ResolveCallRowsAt(t, c - 1);
    return int32_t(t->returnIp[c - 1]);
}

// The gosub at ip: its parameters fetched, the new level's slots filled, the return point pushed and the
// label gone to, as its handler does them: the label's instruction, or -1, with nothing changed, for its
// handler (a parameter not read on numbers, the stack full, a label no longer of the file). The place is
// taken and given by value, so that the walk can keep its own in a register.
[[gnu::noinline, gnu::cold]] int32_t RunGosubChecked(ScriptThread* t, InstructionForm& f, int32_t ip, Walk& w,
                                                     uint64_t ready)
{
    const int c = t->callDepth;
    if (c < 0 || c + 1 >= THREAD_STACK_LEVELS || f.label >= uint32_t(g_labelCount)) return -1;
    const LabelRecord& target = g_labelTable[f.label];
    if (target.fileNumber != t->fileNumber) return -1;
    const int d = c + 1;
    if (!FetchCall(f, w, ready, t->callIntParam[d])) return -1;
    // A level whose last fill gave the same slots has their flags set and every other slot clear.
    if (__builtin_expect(t->callSlotsHeld[d] != f.givenSlots, 0))
        ClearCallSlots(f.givenSlots, &t->callSlotsHeld[d], t->callIntParam[d], t->callRealParam[d],
                       t->callTextParam[d], t->callParamSet[d]);
    PushReturnPoint(t, ip, c);
    return int32_t(target.ip);
}

// RunGosub's work when the call's parameters are resolved to reads of one operand or the sum of two and
// the new level holds the call's slots already, in code that calls nothing; RunGosubChecked's otherwise.
[[gnu::noinline]] int32_t RunGosub(ScriptThread* t, InstructionForm& f, int32_t ip, Walk& w, uint64_t ready)
{
    const int c = t->callDepth;
    const int d = c + 1;
    if (__builtin_expect(f.inlineAt != ready || uint32_t(d) >= uint32_t(THREAD_STACK_LEVELS) ||
                             c < 0 || f.label >= uint32_t(g_labelCount) || t->callSlotsHeld[d] != f.givenSlots,
                         0))
        return RunGosubChecked(t, f, ip, w, ready);
    const LabelRecord& target = g_labelTable[f.label];
    if (target.fileNumber != t->fileNumber) return -1;
    FetchResolvedCall<false>(f, w, t->callIntParam[d]);
    PushReturnPoint(t, ip, c);
    return int32_t(target.ip);
}

// The return: its values fetched into the level's return values and the caller's place gone back to, as
// its handler does them: the caller's next instruction, or -1, with nothing changed, for its handler (a
// value not read on numbers, no call open, a caller in another file).
[[gnu::noinline, gnu::cold]] int32_t RunReturnChecked(ScriptThread* t, InstructionForm& f, Walk& w, uint64_t ready)
{
    const int c = t->callDepth;
    if (c <= 0 || c >= THREAD_STACK_LEVELS || t->returnFile[c - 1] != t->fileNumber) return -1;
    if (!FetchCall(f, w, ready, t->returnInt[c])) return -1;
    if (__builtin_expect(t->returnSlotsHeld[c] != f.givenSlots, 0))
        ClearCallSlots(f.givenSlots, &t->returnSlotsHeld[c], t->returnInt[c], t->returnReal[c], t->returnText[c],
                       t->returnSet[c]);
    return PopReturnPoint(t, c);
}

// RunReturn's work on the terms of RunGosub's, in code that calls nothing; RunReturnChecked's otherwise.
[[gnu::noinline]] int32_t RunReturn(ScriptThread* t, InstructionForm& f, Walk& w, uint64_t ready)
{
    const int c = t->callDepth;
    if (__builtin_expect(f.inlineAt != ready || uint32_t(c - 1) >= uint32_t(THREAD_STACK_LEVELS - 1) ||
                             t->returnSlotsHeld[c] != f.givenSlots || t->returnFile[c - 1] != t->fileNumber,
                         0))
        return RunReturnChecked(t, f, w, ready);
    FetchResolvedCall<false>(f, w, t->returnInt[c]);
    return PopReturnPoint(t, c);
}

// The file's forms, made (every one undecoded, with the routine `undecoded`) the first time a thread walks
// it, and one more past the last instruction whose routine is `stop`, so that a step to the next
// instruction needs no check of the file's end; NULL when memory runs out, and the handlers run
// everything.
InstructionForms* FormsOf(ScriptThread* t, const void* undecoded, const void* stop)
{
    ArgPrograms& table = *t->argPrograms;
    const size_t count = size_t(t->lineCount);
    if (!table.forms) {
        table.forms.reset(new (std::nothrow) InstructionForms);
        if (!table.forms) return nullptr;
        try {
            InstructionForm form;
            form.routine = undecoded;
            table.forms->byInstruction.resize(count + 1, form);
        } catch (const std::bad_alloc&) {
            table.forms.reset();
            return nullptr;
        }
        InstructionForm& end = table.forms->byInstruction[count];
        end.kind = FORM_HANDLER;
        end.entry = FORM_HANDLER;
        end.routine = stop;
    }
    InstructionForms* forms = table.forms.get();
    return forms->byInstruction.size() == count + 1 ? forms : nullptr;
}

// The gosub's label record evaluated as its fetch evaluates it, into `text` (a buffer of its own when
// NULL): the same text, and the machine left as that evaluation leaves it.
void EvaluateLabel(const ScriptArgument& record, char* text)
{
    static char own[EXPR_TEXT_BYTES];
    const uint8_t* code = nullptr;
    if (ArgExprBytes(record, SLOT_GOSUB, &code) != 0) return;
    char* buffer = text ? text : own;
    buffer[0] = '\0';
    EvalArgString(EvalExprStringIntMath, buffer, record, code);
}

// The positions from..count of the fetch of `count` records as it left them: the records' fields (unless
// the last fetch's records were placed already), and a count's value or a call's integers and its label's
// text, each with the variable named last after its evaluation.
void LeaveFetchPositions(const FetchRecord& r, int count, int from, bool placed)
{
    const InstructionForm& f = *r.form;
    for (int position = from; !placed && position <= count; position++)
        LeaveFetchedRecordAt(position, f.record[position - 1]);
    if (f.kind != FORM_GOSUB && f.kind != FORM_RETURN) {
        LeaveFetchedInt(1, r.values[0], r.varId, r.varElement);
        return;
    }
    int32_t id = r.varId;
    int64_t element = r.varElement;
    size_t k = 0;
    for (int position = 1; position <= count; position++) {
        if (position == f.labelPosition) {
            char* text = position >= from ? LeaveFetchedText(position, id, element) : nullptr;
            if (text) EvaluateLabel(f.record[position - 1], text);
            continue;
        }
        const ExprProgram& p = *f.params[k].program;
        if (p.namesVariable) {
            id = p.lastVarId;
            element = !p.namesElement ? 0 : r.formElements ? f.params[k].element : r.elements[k];
        }
        if (position >= from) LeaveFetchedInt(position, r.values[k], id, element);
        k++;
    }
}

// g_commandArgs as the walk's fetches left it: the last fetch's records, and each position past them as
// the last fetch of more records left it.
void LeaveFetches(const Fetch& fetch)
{
    const int lastCount = fetch.last;
    if (lastCount) {
        const FetchRecord& last = fetch.records[lastCount];
        LeaveFetchedRecords(last.form->record, uint8_t(lastCount));
        LeaveFetchPositions(last, lastCount, 1, true);
    } else {
        LeaveFetchedRecords(nullptr, 0);
    }
    for (int from = lastCount + 1; from <= fetch.filled;) {
        int newest = 0;
        uint64_t order = 0;
        for (int count = from; count <= fetch.filled; count++) {
            if (fetch.order[count] <= order) continue;
            order = fetch.order[count];
            newest = count;
        }
        if (!order) break;
        LeaveFetchPositions(fetch.records[newest], newest, from, false);
        from = newest + 1;
    }
}

void Settle(Walk& w)
{
    NameNow(w);
    if (w.fetch.last != NO_FETCH) LeaveFetches(w.fetch);
    if (w.label) EvaluateLabel(*w.label, nullptr);
    const Evaluation& e = w.evaluation;
    if (e.form) ExprLeaveNumbersRun(*e.form->program, e.Mode(), e.intValue, e.realValue, g_walkElementRead);
}

}  // namespace

// Each form's routine ends in a jump of its own to the next form's routine, so that the processor
// predicts each jump from the form it leaves. The quit request and the focus pause are looked at when the
// walk starts and after every jump back to the same or an earlier instruction, so that no walk can run on
// past them; a step or a jump forward runs on (nothing the forms do sets either). (Merging the routines'
// identical ends into one jump would undo that.)
int RunInstructionForms(ScriptThread* t)
{
    if (g_debugFeatures || !t->argPrograms || !t->handlerTables[1] || !t->argCounts || !t->argRecords) return 0;
    static void* const routines[] = {&&undecoded,       &&stop,       &&assign,   &&run_if,    &&run_else,
                                     &&else_plain,      &&jump_end,   &&if_end,   &&loop_end,  &&if_repeat,
                                     &&wait,            &&gosub,      &&run_return,
                                     &&if_assign,       &&if_else_assign,          &&assign_loop_end,
                                     &&assign_if_repeat,                           &&assign_add,  &&assign_sub};
    static_assert(sizeof(routines) / sizeof(routines[0]) == WALK_ENTRIES, "a routine for every entry");
    InstructionForms* forms = FormsOf(t, routines[FORM_UNDECODED], routines[FORM_HANDLER]);
    if (!forms) return 0;
    Walk w;
    SetCounter(w, LoopCounterAt(t));
    ResolveCallRows(t);
    const uint64_t ready = ReadyGeneration();
    InstructionForm* const formAt = forms->byInstruction.data();
    const int32_t count = t->lineCount;
    int32_t ip = t->ip;
    InstructionForm* f = nullptr;
    int32_t assignAt = 0;
    int32_t next = 0;
    bool waits = false;
#define NEXT_FORM()                                                                          \
    do {                                                                                     \
        if (uint32_t(ip) >= uint32_t(count)) goto stop;                                      \
        f = &formAt[ip];                                                                     \
        goto* f->routine;                                                                    \
    } while (0)
#define NEXT_IN_ORDER()                                                                      \
    do {                                                                                     \
        ++ip;                                                                                \
        f += 1;                                                                              \
        goto* f->routine;                                                                    \
    } while (0)
#define JUMPED()                                                                             \
    do {                                                                                     \
        if (uint32_t(ip) >= uint32_t(count)) goto stop;                                      \
        InstructionForm* const to = &formAt[ip];                                             \
        if (to <= f && StopRequested()) goto stop;                                           \
        f = to;                                                                              \
        goto* f->routine;                                                                    \
    } while (0)
    if (StopRequested()) goto stop;
    NEXT_FORM();
undecoded:
    f = &DecodedInstructionForm(t, formAt, ip, count);
    f->routine = routines[f->entry];
    goto* f->routine;
assign:
    if (!RunAssign(*f, w, ready)) goto stop;
    NEXT_IN_ORDER();
assign_add:
    if (__builtin_expect(f->resolvedAt != ready, 0)) goto assign;
    RunAssignSum<EXPR_ADD>(*f, w);
    NEXT_IN_ORDER();
assign_sub:
    if (__builtin_expect(f->resolvedAt != ready, 0)) goto assign;
    RunAssignSum<EXPR_SUB>(*f, w);
    NEXT_IN_ORDER();
assign_loop_end:
    assignAt = ip;
    if (!RunAssign(*f, w, ready) || (ip += 1, !RunLoopEnd(t, &ip, w))) goto stop;
    if (StopRequested()) goto stop;
    if (ip == assignAt) goto assign_loop_end;  // a loop of the one assignment
    NEXT_FORM();
assign_if_repeat:
    if (!RunAssign(*f, w, ready)) goto stop;
    ip += 1;
    f += 1;
    goto if_repeat;
if_assign:
    switch (RunIfAssign(t, *f, &ip, w, ready)) {
    case Fused::NOT_RUN: goto run_if;
    case Fused::STOPPED: goto stop;
    case Fused::RAN: break;
    }
    NEXT_FORM();
if_else_assign:
    if (!RunIfElseAssign(t, *f, ip, w, ready)) goto run_if;
    ip += 6;  // the block's end is before the last instruction: the form after it is there
    f += 6;
    goto* f->routine;
run_if:
    if (!RunIf(t, *f, &ip, w, ready)) goto stop;
    JUMPED();
run_else:
    if (!RunElse(t, *f, &ip, w, ready)) goto stop;
    JUMPED();
else_plain:
    if (t->ifDepth <= 0) goto stop;
    NEXT_IN_ORDER();
jump_end:
    if (!RunIfJumpEnd(t, &ip)) goto stop;
    // A jump forward to the block's end closes the block there at once (a block is open: the jump needs
    // one).
    if (uint32_t(ip) < uint32_t(count) && formAt[ip].kind == FORM_IF_END && &formAt[ip] > f) {
        RunIfEnd(t);
        f = &formAt[ip];
        NEXT_IN_ORDER();
    }
    JUMPED();
if_end:
    if (!RunIfEnd(t)) goto stop;
    NEXT_IN_ORDER();
loop_end:
    if (!RunLoopEnd(t, &ip, w)) goto stop;
    JUMPED();
if_repeat:
    if (!RunIfRepeat(t, *f, &ip, w, ready)) goto stop;
    JUMPED();
wait:
    if (!RunWait(t, *f, w, ready, &waits)) goto stop;
    if (waits) {
        ip += 1;
        goto stop;
    }
    NEXT_IN_ORDER();
gosub:
    if ((next = RunGosub(t, *f, ip, w, ready)) < 0) goto stop;
    ip = next;
    JUMPED();
run_return:
    if ((next = RunReturn(t, *f, w, ready)) < 0) goto stop;
    ip = next;
    JUMPED();
#undef JUMPED
#undef NEXT_IN_ORDER
#undef NEXT_FORM
stop:
    t->ip = ip;
    Settle(w);
    return waits ? -1 : 0;
}
