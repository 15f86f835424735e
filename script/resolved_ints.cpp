// Resolving a numbers-only program for integer context, and the routines that run a resolution: each
// reads its operands through their addresses and applies the operators of script/expr_ops.h, in the
// order and with the results of the accumulator steps (script/expr_numbers.h).
#include "script/resolved_ints.h"

#include <utility>

#include "script/system_values_flow.h"
#include "script/variables.h"

namespace {

const int64_t g_noOperand = 0;

[[gnu::always_inline]] inline int64_t Read(const ResolvedIntStep& s) { return ResolvedOperand(s); }

// An operand's value, read through its address alone when no operand of the program is the loop counter.
template <bool ReadsCounter>
[[gnu::always_inline]] inline int64_t ReadIn(const ResolvedIntStep& s)
{
    return ReadsCounter ? ResolvedOperand(s) : *s.at;
}

int64_t RunLoad(const ResolvedInts& r) { return Read(r.steps[0]); }

template <ExprBinaryOp Op>
int64_t RunPair(const ResolvedInts& r)
{
    return ExprIntBinary(Op, Read(r.steps[0]), Read(r.steps[1]));
}

// A load, then operators that each take their right operand in place. Each operator's routine ends in a
// jump of its own to the next operator's, so that the processor predicts each from the one it leaves.
template <bool ReadsCounter>
[[gnu::optimize("no-crossjumping")]] int64_t RunChain(const ResolvedInts& r)
{
    static void* const routines[] = {&&add, &&sub,     &&mul,  &&div,    &&mod,           &&bit_and,
                                     &&bit_or, &&bit_xor, &&equal, &&not_equal, &&greater, &&less,
                                     &&greater_equal, &&less_equal, &&both, &&either};
    static_assert(sizeof(routines) / sizeof(routines[0]) == EXPR_NOT_BINARY, "a routine for every operator");
    const ResolvedIntStep* s = r.steps;
    const ResolvedIntStep* const end = r.steps + r.count;
    int64_t top = ReadIn<ReadsCounter>(*s);
#define NEXT_OPERATOR()                                     \
    do {                                                    \
        if (++s == end) return top;                         \
        goto* routines[s->op];                              \
    } while (0)
#define OPERATOR(label, op)                                 \
    label:                                                  \
    top = ExprIntBinary(op, top, ReadIn<ReadsCounter>(*s)); \
    NEXT_OPERATOR();
    NEXT_OPERATOR();
    OPERATOR(add, EXPR_ADD)
    OPERATOR(sub, EXPR_SUB)
    OPERATOR(mul, EXPR_MUL)
    OPERATOR(div, EXPR_DIV)
    OPERATOR(mod, EXPR_MOD)
    OPERATOR(bit_and, EXPR_AND)
    OPERATOR(bit_or, EXPR_OR)
    OPERATOR(bit_xor, EXPR_XOR)
    OPERATOR(equal, EXPR_EQUAL)
    OPERATOR(not_equal, EXPR_NOT_EQUAL)
    OPERATOR(greater, EXPR_GREATER)
    OPERATOR(less, EXPR_LESS)
    OPERATOR(greater_equal, EXPR_GREATER_EQUAL)
    OPERATOR(less_equal, EXPR_LESS_EQUAL)
    OPERATOR(both, EXPR_BOTH)
    OPERATOR(either, EXPR_EITHER)
#undef OPERATOR
#undef NEXT_OPERATOR
}

// The accumulator steps; false at an element whose index lies outside its array.
[[gnu::always_inline]] inline bool Steps(const ResolvedInts& r, int64_t* value, ExprElementRead* read)
{
    int64_t spilled[RESOLVED_INT_STEPS];
    int n = 0;
    int64_t top = 0;
    for (int k = 0; k < r.count; k++) {
        const ResolvedIntStep& s = r.steps[k];
        switch (s.action) {
        case EXPR_STEP_LOAD:
            if (s.spill) spilled[n++] = top;
            top = Read(s);
            break;
        case EXPR_STEP_NEGATE: top = ExprNegate(top); break;
        case EXPR_STEP_WITH_OPERAND: top = ExprIntBinary(s.op, top, Read(s)); break;
        case EXPR_STEP_WITH_SPILLED:
            n--;
            top = ExprIntBinary(s.op, spilled[n], top);
            break;
        case EXPR_STEP_ELEMENT: {
            // Only the index's low 32 bits select, as the item loop reads them.
            const uint32_t at = uint32_t(top);
            if (at >= s.elements) return false;
            read->index = top;
            read->element = at;
            top = s.at[at];
            break;
        }
        }
    }
    *value = r.finalDepth == 0 ? 0 : r.finalDepth == 1 ? top : spilled[0];
    return true;
}

int64_t RunSteps(const ResolvedInts& r)
{
    int64_t value = 0;
    ExprElementRead read;
    Steps(r, &value, &read);
    return value;
}

template <size_t... Op>
constexpr ResolvedIntRun PairRun(ExprBinaryOp op, std::index_sequence<Op...>)
{
    constexpr ResolvedIntRun runs[] = {RunPair<ExprBinaryOp(Op)>...};
    return runs[op];
}

bool ResolveOperand(const ExprStep& s, ResolvedIntStep* out)
{
    switch (s.source) {
    case EXPR_SOURCE_LITERAL: out->at = &s.literal.asInt; return true;
    case EXPR_SOURCE_USER: out->at = ResolvedIntElement(s.varId); return out->at != nullptr;
    case EXPR_SOURCE_LOOP_COUNTER: {
        const ScriptVariable* var = FindVariable(LOOP_COUNTER_ID);
        out->at = nullptr;
        return var && var->type == VAR_INT && var->elementCount > 0;
    }
    case EXPR_SOURCE_SYSTEM: return false;
    case EXPR_SOURCE_NONE: out->at = &g_noOperand; return true;
    }
    return false;
}

// An element step: the user integer array of one dimension it indexes.
bool ResolveElement(const ExprStep& s, ResolvedIntStep* out)
{
    const ScriptVariable* var = FindVariable(s.varId);
    if (!var || s.varId < FIRST_USER_VARIABLE || var->type != VAR_INT || var->dimCount != 1) return false;
    const int32_t n = var->dims[0];
    if (n < 1 || var->elementCount < n || var->ints.size() < size_t(n)) return false;
    out->at = var->ints.data();
    out->elements = uint32_t(n);
    return true;
}

ResolvedIntRun RunFor(const ResolvedInts& r)
{
    if (r.finalDepth != 1) return RunSteps;
    if (r.count == 1 && r.steps[0].action == EXPR_STEP_LOAD) return RunLoad;
    bool chain = r.count >= 2 && r.steps[0].action == EXPR_STEP_LOAD;
    for (int k = 1; k < r.count; k++)
        chain = chain && r.steps[k].action == EXPR_STEP_WITH_OPERAND && r.steps[k].op < EXPR_NOT_BINARY;
    if (!chain) return RunSteps;
    if (r.count == 2) return PairRun(r.steps[1].op, std::make_index_sequence<EXPR_NOT_BINARY>());
    bool readsCounter = false;
    for (int k = 0; k < r.count; k++) readsCounter = readsCounter || !r.steps[k].at;
    return readsCounter ? RunChain<true> : RunChain<false>;
}

}  // namespace

int64_t* ResolvedIntElement(int32_t id)
{
    ScriptVariable* var = FindVariable(id);
    if (!var || id < FIRST_USER_VARIABLE || var->type != VAR_INT || var->elementCount < 1 || var->ints.empty())
        return nullptr;
    return &var->ints[0];
}

bool ResolveInts(const ExprProgram& p, ResolvedInts* r)
{
    *r = ResolvedInts();
    if (!p.numbersOnly || p.steps.size() > size_t(RESOLVED_INT_STEPS)) return false;
    for (const ExprStep& s : p.steps) {
        ResolvedIntStep& out = r->steps[r->count++];
        out.action = s.action;
        out.op = s.op;
        out.spill = s.spill;
        const bool operand = s.action == EXPR_STEP_LOAD || s.action == EXPR_STEP_WITH_OPERAND;
        if (operand && !ResolveOperand(s, &out)) return false;
        if (s.action == EXPR_STEP_ELEMENT && !ResolveElement(s, &out)) return false;
    }
    r->finalDepth = uint8_t(p.finalDepth);
    r->readsElements = p.readsElements;
    r->run = p.readsElements ? nullptr : RunFor(*r);
    return true;
}

bool RunResolvedElements(const ResolvedInts& r, int64_t* value, ExprElementRead* read)
{
    return Steps(r, value, read);
}
