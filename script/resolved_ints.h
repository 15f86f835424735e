// A numbers-only program resolved for integer context against the present shapes of the variables: each
// operand is the address of its value (a literal's own, element 0 of a user integer) or the loop counter,
// and the program's shape picks a routine of its own (one operand, an operator on two, a chain of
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
    uint32_t elements = 0;        // EXPR_STEP_ELEMENT: the array's one dimension (beside the flags, in one word)
    const int64_t* at = nullptr;  // NULL: the current thread's loop counter; EXPR_STEP_ELEMENT: element 0
};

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
    ResolvedIntStep steps[RESOLVED_INT_STEPS];
};

// Resolves the program: false, with `r` unusable, when it cannot run on resolved integers now (a user
// variable it reads is not an integer with an element, an array it indexes is not a user integer array
// of one dimension, the loop counter's record is not an integer with an element, or it has more steps
// than a resolution holds). Run, it gives what ExprRunSteps<int64_t> gives.
bool ResolveInts(const ExprProgram& p, ResolvedInts* r);

// Runs a resolution that reads elements: false, with nothing changed, when an index lies outside its
// array (the program is then left to an evaluation that reports it); else its value and the last element
// it read.
[[gnu::always_inline]] inline bool RunResolvedElements(const ResolvedInts& r, const int64_t* counter, int64_t* value,
                                                       ExprElementRead* read)
{
    return r.runElements(r, counter, value, read);
}

// An operand's value: through its own address, or the loop counter's.
[[gnu::always_inline]] inline int64_t ResolvedOperand(const ResolvedIntStep& s, const int64_t* counter)
{
    return *(s.at ? s.at : counter);
}

// Element 0 of a user integer variable, NULL when the variable is not an integer with an element.
int64_t* ResolvedIntElement(int32_t id);
