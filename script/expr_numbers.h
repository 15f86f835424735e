// The run of a numbers-only program on plain numbers: the check that every variable it reads holds
// numbers now, and its accumulator steps in the context of int64_t or double. Shared by the evaluation
// of a record through its decoded program and by the instruction forms.
#pragma once
#include <cstdint>
#include <type_traits>

#include "script/expr.h"
#include "script/expr_program.h"
#include "script/system_values_flow.h"
#include "script/variables.h"

// The arithmetic context of a new evaluation in the mode: integer in modes 1 and 3.
inline bool ExprModeIsInt(uint8_t mode) { return mode == EXPR_MODE_INT || mode == EXPR_MODE_TEXT_INT; }

// True when every variable the program reads can be read as a number now: a user id has a record (else
// its read reports 108010) and no variable holds texts.
inline bool ExprReadsNumbersNow(const ExprProgram& p)
{
    for (uint16_t id : p.readVars) {
        const ScriptVariable* var = FindVariable(id);
        if (!var) {
            if (id >= FIRST_USER_VARIABLE) return false;
        } else if (var->type == VAR_TEXT) {
            return false;
        }
    }
    return true;
}

// True when the program can run on numbers now in the mode.
inline bool ExprRunsOnNumbers(const ExprProgram& p, uint8_t mode)
{
    return p.numbersOnly && !g_exprDimMode && (!p.readsElements || ExprModeIsInt(mode)) && ExprReadsNumbersNow(p);
}

// The last array reference a numbers-only run closed: its index and the element it selected.
struct ExprElementRead {
    int64_t index = 0;
    int64_t element = 0;
};

// The element of the variable that a one-index reference selects, read in integer context: false, with
// nothing read, when the item loop would not push a number there (an undeclared user variable, a text, a
// shape of other than one dimension, an index outside it).
inline bool ExprElementInt(uint16_t id, int64_t index, int64_t* value, ExprElementRead* read)
{
    const ScriptVariable* var = FindVariable(id);
    if (!var || var->type == VAR_TEXT || (id >= FIRST_USER_VARIABLE && var->type == VAR_NONE)) return false;
    const uint32_t at = uint32_t(index);
    if (var->dimCount != 1 || var->dims[0] < 1 || at > uint32_t(var->dims[0] - 1)) return false;
    if (id >= FIRST_USER_VARIABLE) *value = UserElementInt(*var, int32_t(at));
    else ExprVarNumberInt(id, at, value);
    read->index = index;
    read->element = at;
    return true;
}

inline int64_t ExprLiteralIn(const ExprLiteral& literal, int64_t*) { return literal.asInt; }
inline double ExprLiteralIn(const ExprLiteral& literal, double*) { return literal.asReal; }
inline int64_t ExprUserNumber(const ScriptVariable& var, int64_t*) { return UserElementInt(var, 0); }
inline double ExprUserNumber(const ScriptVariable& var, double*) { return UserElementFloat(var, 0); }

inline int64_t ExprSystemNumber(uint16_t id, int64_t*)
{
    int64_t value = 0;
    ExprVarNumberInt(id, 0, &value);
    return value;
}

inline double ExprSystemNumber(uint16_t id, double*)
{
    double value = 0.0;
    ExprVarNumberReal(id, 0, &value);
    return value;
}

// Element 0 of the loop counter's system integer as the getters read it while its record is an integer
// with an element: the loop counter. False, with nothing read, for another record (which the getters
// read by its type).
[[gnu::always_inline]] inline bool ExprLoopCounterServed(int64_t* value)
{
    const ScriptVariable* var = FindVariable(LOOP_COUNTER_ID);
    if (!var || var->type != VAR_INT || var->elementCount <= 0) return false;
    *value = LoopCounterOf(g_currentThread);
    return true;
}

// A variable read as a number now: a user id needs a record, and no variable may hold texts.
inline bool ExprReadableAsNumber(const ScriptVariable* var, uint16_t id)
{
    return var ? var->type != VAR_TEXT : id < FIRST_USER_VARIABLE;
}

// The operand of a step. Unchecked, every variable it reads can be read as a number (ExprReadsNumbersNow);
// checked, a variable that cannot stops the run: false, with nothing read.
template <class T, bool Checked>
[[gnu::always_inline]] inline bool ExprStepOperand(const ExprStep& s, T* out)
{
    switch (s.source) {
    case EXPR_SOURCE_LITERAL: *out = ExprLiteralIn(s.literal, static_cast<T*>(nullptr)); return true;
    case EXPR_SOURCE_USER: {
        const ScriptVariable* var = Checked ? FindVariable(s.varId) : &g_variables[s.varId];
        if (Checked && !ExprReadableAsNumber(var, s.varId)) return false;
        *out = ExprUserNumber(*var, static_cast<T*>(nullptr));
        return true;
    }
    case EXPR_SOURCE_LOOP_COUNTER: {
        int64_t counter = 0;
        if (ExprLoopCounterServed(&counter)) {
            *out = T(counter);
            return true;
        }
        if (Checked && !ExprReadableAsNumber(FindVariable(LOOP_COUNTER_ID), LOOP_COUNTER_ID)) return false;
        *out = ExprSystemNumber(LOOP_COUNTER_ID, static_cast<T*>(nullptr));
        return true;
    }
    case EXPR_SOURCE_SYSTEM:
        if (Checked && !ExprReadableAsNumber(FindVariable(s.varId), s.varId)) return false;
        *out = ExprSystemNumber(s.varId, static_cast<T*>(nullptr));
        return true;
    case EXPR_SOURCE_NONE: break;
    }
    *out = T(0);
    return true;
}

// The steps in the context of T: the value left in entry 0, the bottom of the stack (0 for an empty one).
// Checked, false when a variable could not be read (ExprStepOperand); checked or not, false when an array
// element could not be read (ExprElementInt; only in integer context), with the last one read in `read`.
template <class T, bool Checked>
[[gnu::always_inline]] inline bool ExprRunSteps(const ExprProgram& p, T* result, ExprElementRead* read = nullptr)
{
    if (p.pair) {
        const ExprStep* s = p.steps.data();
        T a = T(0), b = T(0);
        if (!ExprStepOperand<T, Checked>(s[0], &a) || !ExprStepOperand<T, Checked>(s[1], &b)) return false;
        *result = ExprBinary(s[1].op, a, b);
        return true;
    }
    T spilled[EXPR_NUMBER_DEPTH];
    int n = 0;
    T top = T(0);
    for (const ExprStep& s : p.steps) {
        T operand = T(0);
        switch (s.action) {
        case EXPR_STEP_LOAD:
            if (s.spill) spilled[n++] = top;
            if (!ExprStepOperand<T, Checked>(s, &top)) return false;
            break;
        case EXPR_STEP_NEGATE: top = ExprNegate(top); break;
        case EXPR_STEP_WITH_OPERAND:
            if (!ExprStepOperand<T, Checked>(s, &operand)) return false;
            top = ExprBinary(s.op, top, operand);
            break;
        case EXPR_STEP_WITH_SPILLED:
            n--;
            top = ExprBinary(s.op, spilled[n], top);
            break;
        case EXPR_STEP_ELEMENT:
            if constexpr (std::is_same_v<T, int64_t>) {
                ExprElementRead ignored;
                int64_t value = 0;
                if (!ExprElementInt(s.varId, top, &value, read ? read : &ignored)) return false;
                top = value;
                break;
            } else {
                return false;
            }
        }
    }
    *result = p.finalDepth == 0 ? T(0) : p.finalDepth == 1 ? top : spilled[0];
    return true;
}

// Leaves the machine as the numbers-only run of the program in the mode leaves it: the state of a new
// evaluation, entry 0 holding the value of its context (`intValue` in integer context, else `realValue`),
// the stack depth, the variable it names (with the element `read` selected) and the index of the last
// reference, and the result 0.
void ExprLeaveNumbersRun(const ExprProgram& p, uint8_t mode, int64_t intValue, double realValue,
                         const ExprElementRead& read = ExprElementRead());
