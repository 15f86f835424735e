// Decoded instructions for the walk of the scheduler: the assignment of a numbers-only value to a
// numeric variable or array element, the conditional commands on a numbers-only condition, the block and
// loop ends, the re-test, and the gosub to a label of the same file and the return with numbers-only
// integer parameters, each with its records' programs and jump targets found once. Such an
// instruction runs in the walk exactly as its handler runs it, as long as the conditions its form names
// hold when it runs; otherwise, and for every other instruction, the walk leaves it to its handler. The
// expressions of a form read only literals, user variables, the loop counter and (in integer context)
// elements of user arrays, the call parameters and the return values, so a form's evaluation has no side
// effect and the walk may give the instruction to its handler after evaluating.
#pragma once
#include <cstdint>
#include <vector>

#include "script/resolved_ints.h"
#include "script/types.h"

struct ExprProgram;

enum InstructionFormKind : uint8_t {
    FORM_UNDECODED,     // not looked at yet
    FORM_HANDLER,       // run by its handler
    FORM_ASSIGN,        // CmdAssign: a plain user variable or one-index element, a numbers-only value
    FORM_IF,            // CmdIf
    FORM_ELSE,          // CmdElse with a condition
    FORM_ELSE_PLAIN,    // CmdElse without records
    FORM_IF_JUMP_END,   // CmdIfJumpEnd
    FORM_IF_END,        // CmdIfEnd
    FORM_LOOP_END,      // CmdLoopEnd
    FORM_IF_REPEAT,     // CmdIfRepeat with no record or one numbers-only count
    FORM_WAIT,          // CmdWait with no record or one numbers-only count of frames
    FORM_GOSUB,         // CmdGosub: a label of the file resolved at link time, numbers-only integer parameters
    FORM_RETURN,        // CmdReturn with numbers-only integer values
};

// The walk's routines for a form run together with the forms after it (each falls back to the form's
// own routine when what it needs does not hold when it runs).
enum : uint8_t {
    FUSED_IF_ASSIGN = FORM_RETURN + 1,          // FORM_IF without other branches, of one short assignment
    FUSED_IF_ELSE_ASSIGN,   // FORM_IF, then an else without records, each branch of one assignment
    FUSED_ASSIGN_LOOP_END,  // FORM_ASSIGN, then FORM_LOOP_END
    FUSED_ASSIGN_IF_REPEAT, // FORM_ASSIGN, then FORM_IF_REPEAT
    ENTRY_ASSIGN_ADD,       // FORM_ASSIGN with the plain operator of a sum of two operands
    ENTRY_ASSIGN_SUB,       // FORM_ASSIGN with the plain operator of a difference of two
    WALK_ENTRIES
};

// The short programs run in place: an operand alone; an addition of two; a subtraction of two; a
// comparison of two; another operator on two; an operator on two whose result is compared with a third.
enum : uint8_t {
    INLINE_NONE,
    INLINE_LOAD,
    INLINE_ADD,
    INLINE_SUB,
    INLINE_COMPARE,
    INLINE_PAIR,
    INLINE_PAIR_COMPARE
};

// An operand of a call's parameter read in place: slot `slot` of the row `*row`.
struct CallOperand {
    const int64_t* const* row = nullptr;
    uint32_t slot = 0;
};

// One integer parameter of a gosub or value of a return: its numbers-only program, its resolution for the
// generation `resolvedAt` of g_variableShapes (tried in `triedAt`), and how the walk reads that
// resolution when every parameter of the call is resolved (CALL_READ_).
struct CallParamForm {
    const ExprProgram* program = nullptr;
    uint8_t reads = 0;
    // With `reads` CALL_READ_ONE or CALL_READ_SUM: its two operands, each read as slot `slot` of the row
    // `*row`: a slot of the call parameters or return values; a variable's or literal's value as slot 0
    // of the address in its own resolved step (`ints`), which ties the operands to this form, resolved
    // where it lies and never copied after; the walk's loop counter; a zero (the second of one operand).
    CallOperand operands[2];
    uint64_t resolvedAt = 0;
    uint64_t triedAt = 0;
    ResolvedInts ints;
    int64_t element = 0;  // with `reads`: the element its last reference names (its slot when it reads one)
};

// A resolved parameter's read: one operand or slot; the sum of two; its routine; its routine of slot
// reads.
enum : uint8_t { CALL_READ_ONE, CALL_READ_SUM, CALL_READ_RUN, CALL_READ_SLOTS_RUN };

struct InstructionForm;
// A resolved program's value in integer context, run by a routine of its shape picked when it is resolved.
// `counter`: the address of the current thread's loop counter.
using InstructionFormRun = int64_t (*)(const InstructionForm& f, const int64_t* counter);

// The fields the walk reads on every run come first, so that a plain form's run reads the record's first
// lines only.
struct InstructionForm {
    // The address of the walk's routine for `entry`, set by the walk (that of FORM_UNDECODED until then);
    // decoding keeps it.
    const void* routine = nullptr;
    // The program (and FORM_ASSIGN's target) resolved for integer context, tried when the form is next run
    // after the variables' shapes changed: `resolvedAt` is the generation of g_variableShapes it holds for,
    // `triedAt` the last generation it was tried in (0: never).
    uint64_t resolvedAt = 0;
    // INLINE_COMPARE, INLINE_PAIR_COMPARE: the routine of the comparison, picked with the resolution (NULL:
    // the resolution's own routine runs the program).
    InstructionFormRun evaluate = nullptr;
    int64_t* targetAt = nullptr;  // FORM_ASSIGN: element 0 of the target (NULL for an element's reference)
    int32_t namedId = -1;         // the variable the evaluation leaves named (-1: it names none)
    // A resolved program of up to three operands run in place: an addition, a subtraction, a comparison
    // (its truth for less, equal and greater), another operator, or an operator whose result is compared
    // with the third operand.
    uint8_t inlinePair = 0;       // INLINE_
    uint8_t truthMask = 0;        // INLINE_COMPARE, INLINE_PAIR_COMPARE: bit 0 less, bit 1 equal, bit 2 greater
    uint8_t op = 0;               // FORM_ASSIGN: the target's operator, 0..8
    InstructionFormKind kind = FORM_UNDECODED;
    uint32_t next = 0;            // FORM_IF, FORM_ELSE: the next branch (0 none)
    uint32_t end = 0;             // FORM_IF: the block's end
    // FORM_IF, FORM_ELSE with a next branch: where the walk goes when the condition is false; the next
    // branch, or the instruction after it when that is an else without records (which only checks that a
    // block is open, as it is there). Set with the walk's entry.
    uint32_t otherwise = 0;
    ResolvedInts ints;
    uint8_t entry = FORM_UNDECODED;  // the walk's routine: the form's kind, or a FUSED_ or ENTRY_ routine
    uint8_t mode = 0;          // the expression's mode (FORM_ASSIGN: into an integer target; 0 none)
    uint8_t realMode = 0;      // FORM_ASSIGN: into a floating target (0 none)
    bool truthOfReal = false;  // FORM_IF, FORM_ELSE: true for a floating value other than 0.0 (not truncated)
    uint8_t check = 0;         // FORM_IF_REPEAT, FORM_WAIT: the count's check kind
    uint16_t targetId = 0;     // FORM_ASSIGN
    // The value, condition or count; FORM_GOSUB, FORM_RETURN: the last parameter's (NULL: none), in
    // integer context (`mode`).
    const ExprProgram* program = nullptr;
    // FORM_IF_REPEAT, FORM_WAIT: the count's record (NULL: none); FORM_GOSUB, FORM_RETURN: the first record.
    const ScriptArgument* record = nullptr;
    // FORM_IF_REPEAT, FORM_WAIT: the last count its check passed (the check is of fixed bounds: the same
    // count passes again).
    bool countPassed = false;
    int64_t passedCount = 0;
    uint64_t triedAt = 0;
    // FORM_ASSIGN whose target is an element or whose value reads elements: the target's reference of one
    // index, run for its element (NULL: element 0 of a plain variable), and the resolution, held apart from
    // the plain forms' for the generation `elementsAt`.
    const ExprProgram* targetProgram = nullptr;
    ResolvedInts targetInts;
    bool elements = false;
    uint64_t elementsAt = 0;
    // FORM_GOSUB, FORM_RETURN: the parameters in the order of their records, the slots they give (bit p
    // for slot p), the records, and the gosub's label record's position among them (1..) and the label.
    // `namedParam`: 1 + the last parameter that names a variable (0: none), which is `namedId` (an
    // element of it when `namedElement`).
    std::vector<CallParamForm> params;
    uint32_t givenSlots = 0;
    uint8_t paramCount = 0;
    uint8_t namedParam = 0;
    bool namedElement = false;
    uint8_t recordCount = 0;
    uint8_t labelPosition = 0;
    uint32_t label = 0;
    // FORM_GOSUB, FORM_RETURN: the generation of g_variableShapes for which every parameter is resolved
    // and none reads an element by a computed index (so none can fail), tried in `paramsTriedAt`; the
    // slot (1..10) each parameter gives; the gosub's label record (NULL for a return); what its fetch
    // leaves as the machine's last evaluation (CALL_LEAVES_).
    uint64_t paramsAt = 0;
    uint64_t paramsTriedAt = 0;
    uint8_t slots[CALL_SLOTS - 1] = {};
    // The generation of `paramsAt` when, besides, each parameter reads one operand or the sum of two (0:
    // none), and then the element the last parameter that names a variable names (`namedParam`).
    uint64_t inlineAt = 0;
    int64_t namedAt = 0;
    uint8_t leaves = 0;
    const ScriptArgument* labelRecord = nullptr;
};

// What a call's fetch leaves as the machine's last evaluation: the one before it (a return without
// values), the gosub's label text, which the walk evaluates again when it stops (its label record
// last), or its last parameter's value, with the element that one read when it reads elements.
enum : uint8_t { CALL_LEAVES_PREVIOUS, CALL_LEAVES_LABEL, CALL_LEAVES_VALUE, CALL_LEAVES_VALUE_READ };

struct InstructionForms {
    std::vector<InstructionForm> byInstruction;  // one for each instruction, then one that stops the walk
};

// The form of the thread's instruction at ip (inside its file), decoded by the current thread's file.
InstructionForm DecodeInstructionForm(const ScriptThread* t, int32_t ip);

// The form at ip of the file's forms (`count` of them, one for each instruction), decoded with its walk
// entry when it was undecoded; the forms after it that a fused entry runs are decoded with it. Each keeps
// its `routine`.
InstructionForm& DecodedInstructionForm(const ScriptThread* t, InstructionForm* forms, int32_t ip, int32_t count);

// Runs the current thread's instructions from t->ip for as long as each has a form whose conditions hold,
// stopping before an instruction that is to run through the handler table (or that lies outside the file),
// when the quit request is set, or while the debug features are on, or after a wait that ends the
// thread's slice or a handler it ran that failed. Leaves t->ip at the next instruction and the expression
// machine and the fetched arguments as the handlers would have left them. -1 when the slice ended (as the
// wait's or the failed handler answers), else 0.
int RunInstructionForms(ScriptThread* t);
