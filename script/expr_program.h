// Decoded expressions: the bytecode of an argument record decoded once into items whose routine and
// payload are found, and, for an expression of numbers only, into operations on a stack of plain numbers
// with the literals in place. A decoded program runs exactly as its bytecode: the same results, the same
// variable reference, the same reports at the same item.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "script/args.h"
#include "script/expr.h"
#include "script/expr_ops.h"
#include "script/types.h"

// One item with its routine (the opcode table's handler), or the refusal of an item that does not fit.
// A quoted text whose whole text fits a slot is unquoted once: its routine ExprPushUnquotedText, its
// payload that text.
struct ExprItem {
    uint8_t opcode = 0;
    ExprOpcodeHandler routine = nullptr;
    const uint8_t* payload = nullptr;
    uint16_t length = 0;
};

// One operation of a numbers-only program. EXPR_ELEMENT closes an array reference of one index: the
// top entry, the index, becomes that element of the variable.
enum ExprNumberStep : uint8_t { EXPR_PUSH_LITERAL, EXPR_PUSH_VARIABLE, EXPR_NEGATE, EXPR_BINARY, EXPR_ELEMENT };
struct ExprNumberOp {
    ExprNumberStep step = EXPR_PUSH_LITERAL;
    ExprBinaryOp op = EXPR_NOT_BINARY;
    uint16_t varId = 0;
    uint8_t marker = 0;  // EXPR_ELEMENT: the reference's marker
    ExprLiteral literal;
};

// The deepest stack a numbers-only program may use.
constexpr int EXPR_NUMBER_DEPTH = 32;

// The numbers-only operations rewritten for an accumulator that holds the top entry: a push followed by
// a binary operator becomes that operator with the pushed operand in place.
enum ExprStepAction : uint8_t {
    EXPR_STEP_LOAD,         // the operand becomes the top (the old top, when there is one, is spilled)
    EXPR_STEP_NEGATE,       // the top is negated
    EXPR_STEP_WITH_OPERAND, // top = top op operand
    EXPR_STEP_WITH_SPILLED, // top = spilled op top, the spilled entry taken off
    EXPR_STEP_ELEMENT,      // top = the element of variable varId that the index in top selects
};
enum ExprStepSource : uint8_t {
    EXPR_SOURCE_LITERAL,
    EXPR_SOURCE_USER,          // element 0 of a user variable
    EXPR_SOURCE_LOOP_COUNTER,  // the loop counter (LOOP_COUNTER_ID)
    EXPR_SOURCE_SYSTEM,        // element 0 of another system variable
    EXPR_SOURCE_NONE,
};
struct ExprStep {
    ExprStepAction action = EXPR_STEP_LOAD;
    ExprStepSource source = EXPR_SOURCE_NONE;
    ExprBinaryOp op = EXPR_NOT_BINARY;
    bool spill = false;  // EXPR_STEP_LOAD: the old top goes to the spilled entries first
    uint16_t varId = 0;
    ExprLiteral literal;
};

// One piece of a text join: a text unquoted beforehand, or the numbers-only program whose value the
// item 's' turns into text.
struct ExprTextPiece {
    const char* text = nullptr;
    uint16_t length = 0;
    std::unique_ptr<ExprProgram, ExprProgramDeleter> number;
};

// The most pieces a text join has.
constexpr size_t EXPR_JOIN_PIECES = 16;

struct ExprProgram {
    const uint8_t* code = nullptr;  // the bytecode it was decoded from
    uint32_t length = 0;
    std::vector<ExprItem> items;    // every item in order; the last one may be the refusal
    std::vector<uint8_t> unquoted;  // the unquoted texts that items push
    // The numbers-only form: literals, plain variable reads, negation, separators, the binary operators and
    // array references of one index, with every operator's operands statically present. Empty when the
    // expression has anything else.
    bool numbersOnly = false;
    // It reads array elements: it runs on numbers in integer context only (an index is an integer in every
    // mode), reads no system variable but the loop counter, the call parameters and the return values, and
    // an index outside its variable's shape leaves it to the item loop, which reports it.
    bool readsElements = false;
    bool namesElement = false;  // the variable named last is an element a reference selected
    std::vector<ExprNumberOp> numberOps;
    std::vector<ExprStep> steps;     // numberOps for the accumulator
    bool readsOtherSystem = false;      // reads a system variable other than the loop counter
    bool pair = false;                  // two steps: an operand, then an operator with its right operand
    std::vector<uint16_t> readVars;  // the variables it reads, for the type check before it runs
    uint16_t finalDepth = 0;         // entries left on the stack
    bool namesVariable = false;      // the last variable read, which the evaluation reports
    uint16_t lastVarId = 0;
    uint8_t lastMarker = 0;
    // The text join form: the first piece, then every further piece joined to it by '+'; each number
    // piece reads no array element and no system value but the loop counter, and leaves one number. Empty
    // when the expression has anything else.
    std::vector<ExprTextPiece> textPieces;
};

using ExprProgramPtr = std::unique_ptr<ExprProgram, ExprProgramDeleter>;

// Decodes the bytecode; NULL when memory runs out.
ExprProgramPtr DecodeExprProgram(const uint8_t* code, uint32_t length);
// The numbers-only form of the program's decoded items, when they have one.
void DecodeExprNumbers(ExprProgram& p);
// The text join form of the program's decoded items (their quoted texts unquoted), when they have one.
// May throw std::bad_alloc.
void DecodeExprTextJoin(ExprProgram& p);
// Runs the text join form in the mode of g_exprMode as the item loop runs its items, the machine left as
// they leave it but for the result's copy: false, with nothing changed, when it is to be left to the item
// loop.
bool RunExprTextJoin(const ExprProgram& p);

// Runs the program in the mode of g_exprMode, as RunExprBytecode runs its bytecode: 0, or -1 when an item
// failed (it has reported why).
int RunExprProgram(const ExprProgram& program);

// The entry points on a decoded program: the evaluator's mode and result, as the evaluator gives them on
// the bytecode. An evaluator that is none of the entry points is called on the bytecode.
int64_t EvalProgramInt(IntExprEval eval, const ExprProgram& program, const uint8_t* code, uint32_t length);
double EvalProgramFloat(FloatExprEval eval, const ExprProgram& program, const uint8_t* code, uint32_t length);
int32_t EvalProgramString(StringExprEval eval, char* buffer, const ExprProgram& program, const uint8_t* code,
                          uint32_t length);
