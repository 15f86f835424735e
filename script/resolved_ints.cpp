// Resolving a numbers-only program for integer context, and the routines that run a resolution: each
// reads its operands through their addresses and applies the operators of script/expr_ops.h, in the
// order and with the results of the accumulator steps (script/expr_numbers.h).
#include "script/resolved_ints.h"

#include <utility>

#include "script/system_values_flow.h"
#include "script/variables.h"

const int64_t* g_resolvedCallRows[2] = {};
const int64_t g_noCallRow[CALL_SLOTS] = {};

namespace {

const int64_t g_noOperand = 0;

// The op of an element step that reads a row of g_resolvedCallRows (a user array's is EXPR_NOT_BINARY).
constexpr ExprBinaryOp ROW_ELEMENT = ExprBinaryOp(EXPR_NOT_BINARY + 1);

// The element of a resolved element step that the index selects: false, with nothing read, when it lies
// outside the array or (for a row) outside its slots.
[[gnu::always_inline]] inline bool ReadElement(const ResolvedIntStep& s, int64_t* top, ExprElementRead* read)
{
    // Only the index's low 32 bits select, as the item loop reads them.
    const uint32_t at = uint32_t(*top);
    if (at >= s.elements || (s.row && at == 0)) return false;
    read->index = *top;
    read->element = at;
    *top = (s.row ? *s.row : s.at)[at];
    return true;
}

[[gnu::always_inline]] inline int64_t Read(const ResolvedIntStep& s, const int64_t* counter)
{
    return ResolvedOperand(s, counter);
}

// Where the operands of a program are read from: their addresses alone, or the loop counter too, or
// also the slots of rows.
enum OperandReads { READ_ADDRESSES, READ_COUNTER, READ_SLOTS };

// An operand's value, read through its address alone when no operand of the program is the loop counter
// or a slot.
template <int Reads>
[[gnu::always_inline]] inline int64_t ReadIn(const ResolvedIntStep& s, const int64_t* counter)
{
    return Reads == READ_SLOTS ? ReadSlot(s, counter) : Reads == READ_COUNTER ? ResolvedOperand(s, counter) : *s.at;
}

int64_t RunLoad(const ResolvedInts& r, const int64_t* counter) { return Read(r.steps[0], counter); }

template <ExprBinaryOp Op>
int64_t RunPair(const ResolvedInts& r, const int64_t* counter)
{
    return ExprIntBinary(Op, Read(r.steps[0], counter), Read(r.steps[1], counter));
}

// The operators a chain runs, each with its routine's label.
#define CHAIN_OPERATORS(X)                                                                                  \
    X(add, EXPR_ADD) X(sub, EXPR_SUB) X(mul, EXPR_MUL) X(div, EXPR_DIV) X(mod, EXPR_MOD) X(bit_and, EXPR_AND) \
    X(bit_or, EXPR_OR) X(bit_xor, EXPR_XOR) X(equal, EXPR_EQUAL) X(not_equal, EXPR_NOT_EQUAL)               \
    X(greater, EXPR_GREATER) X(less, EXPR_LESS) X(greater_equal, EXPR_GREATER_EQUAL)                        \
    X(less_equal, EXPR_LESS_EQUAL) X(both, EXPR_BOTH) X(either, EXPR_EITHER)
#define ROUTINE_ADDRESS(label, op) &&label,
#define OPERATOR(label, op)                                          \
    label:                                                           \
    top = ExprIntBinary(op, top, ReadIn<ReadsCounter>(*s, counter)); \
    NEXT_STEP();

// A load, then operators that each take their right operand in place. Each operator's routine ends in a
// jump of its own to the next operator's, so that the processor predicts each from the one it leaves.
template <int ReadsCounter>
int64_t RunChain(const ResolvedInts& r, const int64_t* counter)
{
    static void* const routines[] = {CHAIN_OPERATORS(ROUTINE_ADDRESS)};
    static_assert(sizeof(routines) / sizeof(routines[0]) == EXPR_NOT_BINARY, "a routine for every operator");
    const ResolvedIntStep* s = r.steps;
    const ResolvedIntStep* const end = r.steps + r.count;
    int64_t top = ReadIn<ReadsCounter>(*s, counter);
#define NEXT_STEP()                 \
    do {                            \
        if (++s == end) return top; \
        goto* routines[s->op];      \
    } while (0)
    NEXT_STEP();
    CHAIN_OPERATORS(OPERATOR)
#undef NEXT_STEP
}

// A chain whose steps may also index an array by the top (an element step's operator is EXPR_NOT_BINARY):
// false at an index outside its array.
template <int ReadsCounter>
bool RunElementChain(const ResolvedInts& r, const int64_t* counter, int64_t* value, ExprElementRead* read)
{
    static void* const routines[] = {CHAIN_OPERATORS(ROUTINE_ADDRESS) && element, &&row_element};
    static_assert(sizeof(routines) / sizeof(routines[0]) == ROW_ELEMENT + 1,
                  "a routine for every operator and each element step");
    const ResolvedIntStep* s = r.steps;
    const ResolvedIntStep* const end = r.steps + r.count;
    int64_t top = ReadIn<ReadsCounter>(*s, counter);
#define NEXT_STEP()                \
    do {                           \
        if (++s == end) {          \
            *value = top;          \
            return true;           \
        }                          \
        goto* routines[s->op];     \
    } while (0)
    NEXT_STEP();
    CHAIN_OPERATORS(OPERATOR)
element:
    // Only the index's low 32 bits select, as the item loop reads them.
    if (uint32_t(top) >= s->elements) return false;
    read->index = top;
    read->element = uint32_t(top);
    top = s->at[uint32_t(top)];
    NEXT_STEP();
row_element:
    if (!ReadElement(*s, &top, read)) return false;
    NEXT_STEP();
#undef NEXT_STEP
}

#undef OPERATOR
#undef ROUTINE_ADDRESS
#undef CHAIN_OPERATORS

// The accumulator steps; false at an element whose index lies outside its array.
bool RunSteps(const ResolvedInts& r, const int64_t* counter, int64_t* value, ExprElementRead* read)
{
    int64_t spilled[RESOLVED_INT_STEPS];
    int n = 0;
    int64_t top = 0;
    for (int k = 0; k < r.count; k++) {
        const ResolvedIntStep& s = r.steps[k];
        switch (s.action) {
        case EXPR_STEP_LOAD:
            if (s.spill) spilled[n++] = top;
            top = ReadSlot(s, counter);
            break;
        case EXPR_STEP_NEGATE: top = ExprNegate(top); break;
        case EXPR_STEP_WITH_OPERAND: top = ExprIntBinary(s.op, top, ReadSlot(s, counter)); break;
        case EXPR_STEP_WITH_SPILLED:
            n--;
            top = ExprIntBinary(s.op, spilled[n], top);
            break;
        case EXPR_STEP_ELEMENT:
            if (!ReadElement(s, &top, read)) return false;
            break;
        }
    }
    *value = r.finalDepth == 0 ? 0 : r.finalDepth == 1 ? top : spilled[0];
    return true;
}

int64_t RunStepsValue(const ResolvedInts& r, const int64_t* counter)
{
    int64_t value = 0;
    ExprElementRead read;
    RunSteps(r, counter, &value, &read);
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
    case EXPR_SOURCE_LITERAL:
        out->at = &s.literal.asInt;
        out->literal = true;
        return true;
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

// An element step: the user integer array of one dimension it indexes, or the row of the call parameters
// or return values when their system integer is an array of one dimension (whose slots past 10 read 0,
// left to the item loop).
bool ResolveElement(const ExprStep& s, ResolvedIntStep* out)
{
    const ScriptVariable* var = FindVariable(s.varId);
    const bool row = s.varId == CALL_INT_ID || s.varId == RETURN_INT_ID;
    if (!var || (s.varId < FIRST_USER_VARIABLE && !row) || var->type != VAR_INT || var->dimCount != 1) return false;
    const int32_t n = var->dims[0];
    if (n < 1 || var->elementCount < n) return false;
    if (row) {
        out->row = &g_resolvedCallRows[s.varId == RETURN_INT_ID];
        out->op = ROW_ELEMENT;
        out->elements = uint32_t(n < CALL_SLOTS ? n : CALL_SLOTS);
        return true;
    }
    if (var->ints.size() < size_t(n)) return false;
    out->at = var->ints.data();
    out->elements = uint32_t(n);
    return true;
}

// True for a load, then operators with their right operands (and element steps when `elements`).
bool IsChain(const ResolvedInts& r, bool elements)
{
    if (r.finalDepth != 1 || r.count < 1 || r.steps[0].action != EXPR_STEP_LOAD) return false;
    for (int k = 1; k < r.count; k++) {
        const ResolvedIntStep& s = r.steps[k];
        const bool step = s.action == EXPR_STEP_WITH_OPERAND ? s.op < EXPR_NOT_BINARY
                                                             : elements && s.action == EXPR_STEP_ELEMENT;
        if (!step) return false;
    }
    return true;
}

// Where the program's operands are read from (OperandReads).
int OperandsRead(const ResolvedInts& r)
{
    int reads = READ_ADDRESSES;
    for (int k = 0; k < r.count; k++) {
        const ResolvedIntStep& s = r.steps[k];
        if (s.action == EXPR_STEP_ELEMENT) continue;
        if (s.row) return READ_SLOTS;
        if (!s.at) reads = READ_COUNTER;
    }
    return reads;
}

ResolvedIntRun RunFor(const ResolvedInts& r)
{
    if (!IsChain(r, false)) return RunStepsValue;
    if (r.count == 1) return RunLoad;
    if (r.count == 2) return PairRun(r.steps[1].op, std::make_index_sequence<EXPR_NOT_BINARY>());
    return OperandsRead(r) == READ_COUNTER ? RunChain<READ_COUNTER> : RunChain<READ_ADDRESSES>;
}

// A program whose element steps were all folded into reads of slots: its operand alone, or an operator
// on two operands, read in place (no index can lie outside its row).
bool RunSlotLoad(const ResolvedInts& r, const int64_t* counter, int64_t* value, ExprElementRead*)
{
    *value = ReadSlot(r.steps[0], counter);
    return true;
}

template <ExprBinaryOp Op>
bool RunSlotPair(const ResolvedInts& r, const int64_t* counter, int64_t* value, ExprElementRead*)
{
    *value = ExprIntBinary(Op, ReadSlot(r.steps[0], counter), ReadSlot(r.steps[1], counter));
    return true;
}

template <size_t... Op>
constexpr ResolvedElementsRun SlotPairRun(ExprBinaryOp op, std::index_sequence<Op...>)
{
    constexpr ResolvedElementsRun runs[] = {RunSlotPair<ExprBinaryOp(Op)>...};
    return runs[op];
}

ResolvedElementsRun ElementsRunFor(const ResolvedInts& r)
{
    if (r.slotReads)
        return r.count == 1 ? RunSlotLoad : SlotPairRun(r.steps[1].op, std::make_index_sequence<EXPR_NOT_BINARY>());
    if (!IsChain(r, true)) return RunSteps;
    switch (OperandsRead(r)) {
    case READ_SLOTS: return RunElementChain<READ_SLOTS>;
    case READ_COUNTER: return RunElementChain<READ_COUNTER>;
    default: return RunElementChain<READ_ADDRESSES>;
    }
}

// An element of the call parameters or the return values selected by a literal index inside their
// slots, which the load before it pushes: that load becomes a read of the slot. The read is the last
// reference of the program until a later element step.
bool FoldSlot(const ExprStep* load, const ExprStep& s, ResolvedInts* r)
{
    if (!load || load->action != EXPR_STEP_LOAD || load->source != EXPR_SOURCE_LITERAL) return false;
    ResolvedIntStep element;
    if (!ResolveElement(s, &element) || !element.row) return false;
    const int64_t index = load->literal.asInt;
    const uint32_t slot = uint32_t(index);
    if (slot == 0 || slot >= element.elements) return false;
    ResolvedIntStep& out = r->steps[r->count - 1];
    out.row = element.row;
    out.elements = slot;
    out.at = nullptr;
    r->readFixed = true;
    r->fixedRead.index = index;
    r->fixedRead.element = slot;
    return true;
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
    const ExprStep* previous = nullptr;
    for (const ExprStep& s : p.steps) {
        const ExprStep* const load = previous;
        previous = &s;
        if (s.action == EXPR_STEP_ELEMENT && FoldSlot(load, s, r)) continue;
        // A load spilling the top, then an operator on the spilled entry and it: the operator with the
        // load's operand in place (as a push followed by its operator is decoded).
        if (s.action == EXPR_STEP_WITH_SPILLED && r->count > 0 && r->steps[r->count - 1].action == EXPR_STEP_LOAD &&
            r->steps[r->count - 1].spill) {
            ResolvedIntStep& operand = r->steps[r->count - 1];
            operand.action = EXPR_STEP_WITH_OPERAND;
            operand.op = s.op;
            operand.spill = false;
            continue;
        }
        ResolvedIntStep& out = r->steps[r->count++];
        out.action = s.action;
        out.op = s.op;
        out.spill = s.spill;
        const bool operand = s.action == EXPR_STEP_LOAD || s.action == EXPR_STEP_WITH_OPERAND;
        if (operand && !ResolveOperand(s, &out)) return false;
        if (!(s.action == EXPR_STEP_WITH_OPERAND || s.action == EXPR_STEP_WITH_SPILLED)) out.op = EXPR_NOT_BINARY;
        if (s.action == EXPR_STEP_ELEMENT) {
            if (!ResolveElement(s, &out)) return false;
            r->readFixed = false;
        }
    }
    r->finalDepth = uint8_t(p.finalDepth);
    r->readsElements = p.readsElements;
    r->slotReads = p.readsElements && IsChain(*r, false) && r->readFixed && r->count <= 2;
    if (p.readsElements) r->runElements = ElementsRunFor(*r);
    else r->run = RunFor(*r);
    return true;
}
