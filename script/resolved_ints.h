// A numbers-only program resolved for integer context against the present shapes of the variables: each
// operand is the address of its value (a literal's own, element 0 of a user integer) or the loop counter,
// an element is read from its user array or from the current thread's row of call parameters or return
// values, and the program's shape picks a routine of its own (one operand, an operator on two, a chain of
// operators with their right operands, or the general accumulator). A resolution holds while
// g_variableShapes stays what it was when it was made.
#pragma once
#include <cstdint>

#include "script/expr_numbers.h"
#include "script/expr_ops.h"
#include "script/expr_program.h"

struct ResolvedIntStep {
    ExprStepAction action = EXPR_STEP_LOAD;
    ExprBinaryOp op = EXPR_NOT_BINARY;  // EXPR_NOT_BINARY for another action than an operator
    bool spill = false;
    bool literal = false;  // an operand that is a literal of the program (`at` its value)
    // EXPR_STEP_ELEMENT: the array's one dimension (beside the flags, in one word); an operand read from
    // a row: its slot.
    uint32_t elements = 0;
    const int64_t* at = nullptr;  // NULL: the current thread's loop counter; EXPR_STEP_ELEMENT: element 0
    // EXPR_STEP_ELEMENT of the call parameters or the return values (NULL for a user array), or an operand
    // read from their slot `elements` (`at` NULL): the entry of g_resolvedCallRows that holds the row
    // read, whose slots 1..elements - 1 an element step reads.
    const int64_t* const* row = nullptr;
};

// The rows of the current thread's integer call parameters (entry 0, system integer 50) and return
// values (entry 1, 54) at its call depth: set for the thread by ResolveCallRows before a resolution that
// reads them runs, and again whenever the thread's call depth changes.
extern const int64_t* g_resolvedCallRows[2];
// The row of a level outside the stack: every slot reads 0.
extern const int64_t g_noCallRow[CALL_SLOTS];

inline void ResolveCallRows(const ScriptThread* t)
{
    const int c = t->callDepth;
    g_resolvedCallRows[0] = c >= 0 && c < THREAD_STACK_LEVELS ? t->callIntParam[c] : g_noCallRow;
    g_resolvedCallRows[1] = c + 1 >= 0 && c + 1 < THREAD_STACK_LEVELS ? t->returnInt[c + 1] : g_noCallRow;
}

// The same for the call depth `c` the thread has just taken, which lies inside its stack.
inline void ResolveCallRowsAt(const ScriptThread* t, int c)
{
    g_resolvedCallRows[0] = t->callIntParam[c];
    g_resolvedCallRows[1] = c + 1 < THREAD_STACK_LEVELS ? t->returnInt[c + 1] : g_noCallRow;
}

constexpr int RESOLVED_INT_STEPS = 6;

struct ResolvedInts;
// `counter`: the address of the current thread's loop counter (LoopCounterOf's value).
using ResolvedIntRun = int64_t (*)(const ResolvedInts& r, const int64_t* counter);
using ResolvedElementsRun = bool (*)(const ResolvedInts& r, const int64_t* counter, int64_t* value,
                                     ExprElementRead* read);

struct ResolvedInts {
    ResolvedIntRun run = nullptr;                // NULL when it reads elements
    ResolvedElementsRun runElements = nullptr;  // when it reads elements: RunResolvedElements runs it
    uint8_t count = 0;
    uint8_t finalDepth = 0;
    bool readsElements = false;
    // The last reference is a slot of the call parameters or return values selected by a literal index,
    // read as an operand: the reference it is.
    bool readFixed = false;
    // Reads elements only through such slots (run by runElements, it cannot fail): `fixedRead` is the
    // read it gives.
    bool slotReads = false;
    ExprElementRead fixedRead;
    ResolvedIntStep steps[RESOLVED_INT_STEPS];
};

// Resolves the program: false, with `r` unusable, when it cannot run on resolved integers now (a user
// variable it reads is not an integer with an element, an array it indexes is not a user integer array
// of one dimension or the call parameters' or return values' integer array of one dimension, the loop
// counter's record is not an integer with an element, or it has more steps than a resolution holds).
// Run, it gives what ExprRunSteps<int64_t> gives.
bool ResolveInts(const ExprProgram& p, ResolvedInts* r);

// Runs a resolution that reads elements: false, with nothing changed, when an index lies outside its
// array or, for the call parameters and return values, outside slots 1..10 (the program is then left to
// an evaluation that reports it); else its value and the last element it read.
[[gnu::always_inline]] inline bool RunResolvedElements(const ResolvedInts& r, const int64_t* counter, int64_t* value,
                                                       ExprElementRead* read)
{
    if (!r.runElements(r, counter, value, read)) return false;
    if (r.readFixed) *read = r.fixedRead;
    return true;
}

// An operand's value: through its own address, or the loop counter's.
[[gnu::always_inline]] inline int64_t ResolvedOperand(const ResolvedIntStep& s, const int64_t* counter)
{
    return *(s.at ? s.at : counter);
}

// An operand of a program that reads elements: a slot of a row when it has one.
[[gnu::always_inline]] inline int64_t ReadSlot(const ResolvedIntStep& s, const int64_t* counter)
{
    return s.row ? (*s.row)[s.elements] : ResolvedOperand(s, counter);
}

// Element 0 of a user integer variable, NULL when the variable is not an integer with an element.
int64_t* ResolvedIntElement(int32_t id);
