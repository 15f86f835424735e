// The expression machine: runs the compiled postfix bytecode of arguments, initial values and label names
// on one stack of mixed entries (integer, floating, text) and delivers one result, with the variable that
// the expression named.
//
// Bytecode: items one after another, each an opcode byte, a u16 payload length P (little-endian) and P
// payload bytes. An item whose payload runs past the bytecode, or is shorter than its opcode needs, is
// refused.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "common/le_load.h"
#include "core/int_math.h"

constexpr int EXPR_STACK_ENTRIES = 1024;
constexpr int EXPR_TEXT_SLOTS = 1024;        // slot 0 is never used: 1023 texts per evaluation
constexpr size_t EXPR_TEXT_BYTES = 4096;     // a text holds at most 4095 bytes and its NUL
constexpr int EXPR_INDEX_FRAMES = 128;       // nested array references
constexpr int EXPR_MAX_INDEXES = 8;          // index values of one reference
constexpr int EXPR_FRAME_POSITIONS = 256;    // a reference's stack position is kept in a byte

constexpr int32_t ERR_INDEX_RANGE = 107010;
constexpr int32_t ERR_NOT_A_NUMBER = 108210;
constexpr int32_t ERR_TEXT_NUMBER_MIX = 160010;
constexpr int32_t ERR_BAD_OPCODE = 900030;   // also: an evaluator kind without an evaluator
constexpr int32_t ERR_EXPR_DAMAGED = 900310; // a limit of the machine, or bytecode it cannot run

// Modes: integer arithmetic, floating arithmetic, and text results with integer or floating arithmetic.
enum : uint8_t { EXPR_MODE_INT = 1, EXPR_MODE_FLOAT = 2, EXPR_MODE_TEXT_INT = 3, EXPR_MODE_TEXT_FLOAT = 4 };

// An open array reference.
struct ExprIndexFrame {
    uint8_t stackPos = 0;  // position of the reference's placeholder entry
    uint16_t varId = 0;
    uint8_t marker = 0;
};

// The operand stack: three parallel parts per entry. Text slot 0 marks a number; a text entry's numeric
// parts are 0.
extern int64_t g_exprIntStack[EXPR_STACK_ENTRIES];
extern double g_exprRealStack[EXPR_STACK_ENTRIES];
extern uint16_t g_exprEntryText[EXPR_STACK_ENTRIES];
extern uint16_t g_exprTop;
// Text slots of EXPR_TEXT_BYTES, made on first use and kept; handed out in turn from slot 1.
extern std::unique_ptr<char[]> g_exprTextSlots[EXPR_TEXT_SLOTS];

extern ExprIndexFrame g_exprIndexFrames[EXPR_INDEX_FRAMES];
extern uint8_t g_exprIndexDepth;

extern uint8_t g_exprMode;
// The variable named by the last variable item or array reference and the element it selected; kept
// between evaluations.
extern int32_t g_exprVarId;
extern int64_t g_exprVarElement;
extern uint8_t g_exprMarker;        // marker byte of the last variable item
extern uint8_t g_exprOutputRef;     // the evaluation held an output reference
extern uint8_t g_exprIndexCount;    // index values of the last completed array reference
extern int64_t g_exprIndexValues[EXPR_MAX_INDEXES];
extern uint8_t g_exprDimMode;       // declaration mode, set by the declare commands
extern uint8_t g_exprUsedVariable;  // the constant-only mode met a variable item
extern int g_exprLastResult;        // RunExprBytecode's result for the last evaluation

using ExprOpcodeHandler = int (*)(const uint8_t* payload, uint16_t length);
extern ExprOpcodeHandler g_exprOpcodes[256];
// Fills the opcode table; allowVariables 0 is the constant-only mode, in which the variable items
// set g_exprUsedVariable and fail.
void RegisterExprOpcodes(int allowVariables);

// 1 while the opcode table reads variables, 0 in the constant-only mode.
extern uint8_t g_exprVariablesAllowed;

// True when the item at `at` has its header and its whole payload inside the bytecode.
inline bool ExprItemFits(const uint8_t* code, uint32_t length, uint32_t at)
{
    return length - at >= 3 && LoadU16Le(code + at + 1) <= length - at - 3;
}

// Runs the bytecode in the mode of g_exprMode: 0, or -1 when an item failed (it has reported why).
int RunExprBytecode(const uint8_t* code, uint32_t length);
// The start and the end of every evaluation: the state reset (entry 0 an integer 0), and at the end a
// text result in entry 0 copied to the text evaluators' buffer and the result kept in g_exprLastResult,
// which it gives back.
void ExprResetEvaluation();
int ExprFinishEvaluation(int result);
// One evaluation in a mode, of the bytecode or (when given) of its decoded program, a text result going
// to `buffer` (EXPR_TEXT_BYTES, or NULL): the length of the text put there.
struct ExprProgram;
int32_t ExprRunIn(uint8_t mode, char* buffer, const uint8_t* code, uint32_t length, const ExprProgram* program);

// The entry points; each result is read from stack entry 0.
int64_t EvalExprInt(const uint8_t* code, uint32_t length);
int64_t EvalExprFloatAsInt(const uint8_t* code, uint32_t length);
double EvalExprIntAsFloat(const uint8_t* code, uint32_t length);
double EvalExprFloat(const uint8_t* code, uint32_t length);
// Copy a text result with its NUL into the buffer (EXPR_TEXT_BYTES) and give its length; a number result
// leaves the buffer untouched and gives 0.
int32_t EvalExprStringIntMath(char* buffer, const uint8_t* code, uint32_t length);
int32_t EvalExprStringFloatMath(char* buffer, const uint8_t* code, uint32_t length);

// The entry points' results, read from entry 0.
inline int64_t ExprIntResult() { return g_exprIntStack[0]; }
inline int64_t ExprFloatAsIntResult() { return FloatToInt(g_exprRealStack[0]); }
inline double ExprIntAsFloatResult() { return double(g_exprIntStack[0]); }
inline double ExprFloatResult() { return g_exprRealStack[0]; }

// The arithmetic context: integer in modes 1 and 3 and inside an array index, else floating.
inline bool ExprIntContext()
{
    return g_exprMode == EXPR_MODE_INT || g_exprMode == EXPR_MODE_TEXT_INT || g_exprIndexDepth > 0;
}

// Stack entry helpers: entry `pos` becomes a number (its other numeric part 0); the caller moves g_exprTop.
inline void ExprSetInt(uint16_t pos, int64_t value)
{
    g_exprIntStack[pos] = value;
    g_exprRealStack[pos] = 0.0;
    g_exprEntryText[pos] = 0;
}

inline void ExprSetReal(uint16_t pos, double value)
{
    g_exprIntStack[pos] = 0;
    g_exprRealStack[pos] = value;
    g_exprEntryText[pos] = 0;
}
// Pushes a number in the current context: an integer in integer context, else a floating value. 0, or -1
// after the stack-limit report.
int ExprPushInt(int64_t value);
int ExprPushReal(double value);
// Makes room for one more entry: its position, or -1 after the stack-limit report.
int ExprReserveEntry();
// An element of a variable (a system value for ids below 1000) as an integer or a floating value; a text
// variable gives a text entry, an undeclared one 0.
int PushVarElementInt(int32_t id, int64_t element, uint16_t pos);
// The same element as a plain number of the context's type (an undeclared variable 0); false, with
// nothing read, for a text variable.
bool ExprVarNumberInt(int32_t id, int64_t element, int64_t* value);
bool ExprVarNumberReal(int32_t id, int64_t element, double* value);
int PushVarElementReal(int32_t id, int64_t element, uint16_t pos);
// Copies a text (cut to 4095 bytes at a character boundary, see ExprReportTextCut) into the next text
// slot as entry `pos`.
int PushTextCopy(uint16_t pos, const char* text);
// The same for a text of `length` bytes (no NUL among them).
int PushTextCopyN(uint16_t pos, const char* text, size_t length);
// The next text slot, made on first use: its number, or 0 after the limit report (or, when memory runs
// out, the quit request).
uint16_t ExprNewTextSlot();
// The text of a text entry.
inline char* ExprEntryText(uint16_t pos) { return g_exprTextSlots[g_exprEntryText[pos]].get(); }
// The longest start of the text, at most `room` bytes, that ends on a character boundary.
size_t ExprFitText(const char* text, size_t length, size_t room);
// Appends `length` bytes of `tail` to the slot text `joined` of `head` bytes, cut to what a slot holds
// (ExprReportTextCut): the joined text's length.
size_t ExprAppendText(char* joined, size_t head, const char* tail, size_t length);
// Reports the machine's limit or damaged bytecode (fatal) and gives -1.
int ExprRefuse();
// Set once a text has been cut to what a slot holds in this run.
extern uint8_t g_exprTextCutReported;
// A text was cut to 4095 bytes: the first cut of the run is reported (900310, not fatal, at the current
// script line) so that the author learns of it; the text stays cut and later cuts report nothing.
void ExprReportTextCut();
// True when the top `count` entries are operands of the current level (above any open reference).
bool ExprHasOperands(int count);
// True when the entry holds a text.
inline bool ExprIsText(uint16_t pos) { return g_exprEntryText[pos] != 0; }

// The opcode handlers, by table: the variable items (H, V, ')', v), the texts (M, s, i) and the
// literals and operators. Each registers its opcodes into g_exprOpcodes.
void RegisterExprVariableOpcodes(int allowVariables);
void RegisterExprTextOpcodes();
void RegisterExprArithmeticOpcodes();

// The top entry's text becomes a number; 0, or -1 after 108210.
int ExprToNumber();

// The text of a quoted text item's payload ('M') as the item puts it in its slot: at most
// EXPR_TEXT_BYTES - 1 bytes written to `out` (no NUL after them), their count; `*cut` when the text was
// longer. Backslash escapes \\, \n and \t; a backslash before anything else is dropped. Double-byte
// characters are copied whole, so a trail byte 0x5C is never an escape.
size_t ExprUnquoteText(const uint8_t* payload, uint16_t length, char* out, bool* cut);
// True for the quoted text item's routine.
bool ExprIsQuotedText(ExprOpcodeHandler routine);
// The routine of a quoted text item unquoted beforehand: the `length` bytes at `text` (the whole text,
// which fits a slot) pushed as the item pushes its text.
int ExprPushUnquotedText(const uint8_t* text, uint16_t length);

int ExprBadOpcode(const uint8_t* payload, uint16_t length);
// The routine of an item whose header or payload runs past its bytecode: the refusal.
int ExprRefuseItem(const uint8_t* payload, uint16_t length);

// A literal item's value in integer and in floating context (B, W, I, L sign-extended, F truncated
// toward zero for the integer one): 1, 0 for another opcode, -1 for a payload shorter than it needs.
struct ExprLiteral {
    int64_t asInt = 0;
    double asReal = 0.0;
};
int ExprReadLiteral(uint8_t opcode, const uint8_t* payload, uint16_t length, ExprLiteral* literal);
// The marker byte and u16 id of a variable item (H, V, v); false when the payload is too short.
bool ExprReadVarItem(const uint8_t* payload, uint16_t length, uint8_t* marker, uint16_t* id);
int ExprRejectVariable(const uint8_t* payload, uint16_t length);
