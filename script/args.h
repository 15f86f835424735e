// Command arguments: the evaluator tables chosen by an argument's kind, the fetch that evaluates and
// range-checks the current instruction's arguments into g_commandArgs, and the operator functions that
// apply an argument's assignment operator to a stored property.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "script/types.h"

constexpr int ARG_POSITIONS = 100;   // position 0 is never filled; 1..99 hold the records in order
constexpr size_t ARG_TEXT_BYTES = 4096;

// Error codes of the argument checks (all fatal, reported at the instruction's line).
constexpr int32_t ERR_ARG_RANGE = 101000;      // command, parameter, value, minimum, maximum
constexpr int32_t ERR_ARG_MINIMUM = 101010;    // command, parameter, value, minimum
constexpr int32_t ERR_ARG_COLOUR = 101020;     // command, parameter, value
constexpr int32_t ERR_ARG_RGB = 101030;        // command, parameter, value
constexpr int32_t ERR_ARG_ABOVE_3 = 101210;    // command, parameter, value, 3
constexpr int32_t ERR_ARG_BELOW_0 = 101220;    // command, parameter, value
// An instruction whose argument records do not fit its command's definition: more than 99 records, a
// parameter index of 100 or more or not below the command's declared count, or expression bytes outside
// the file's argument data. Arguments: command slot, parameter index.
constexpr int32_t ERR_ARG_RECORD = 900340;

// The evaluated arguments of the current instruction, by position (parallel arrays).
struct CommandArgs {
    uint8_t argPosition[PARAM_SLOTS] = {};  // by parameter index: the position giving it, 0 not given
    int32_t paramIndex[ARG_POSITIONS] = {};
    int32_t exprKind[ARG_POSITIONS] = {};
    int32_t exprLength[ARG_POSITIONS] = {};
    int32_t exprOffset[ARG_POSITIONS] = {};
    int32_t assignOp[ARG_POSITIONS] = {};  // 0 =, 1 +=, 2 -=, 3 *=, 4 /=
    int64_t intValue[ARG_POSITIONS] = {};
    // A string parameter's value (ARG_TEXT_BYTES, a buffer made the first time its position holds a
    // string); a position the fetch fills with an integer or raw parameter, and position 0, hold the
    // empty text.
    char* text[ARG_POSITIONS] = {};
    // A raw parameter's expression bytes; NULL at a position the fetch fills with another type.
    const uint8_t* rawExpr[ARG_POSITIONS] = {};
    int32_t varId[ARG_POSITIONS] = {};
    int32_t varElement[ARG_POSITIONS] = {};
    uint8_t varRefFlag[ARG_POSITIONS] = {};
};

extern CommandArgs g_commandArgs;
extern uint8_t g_commandArgCount;
// 1 when an evaluation of the last fetch failed inside its evaluator (its error reported; the fetch went
// on with the value the evaluator returned), else 0.
extern uint8_t g_commandArgEvalFailed;

// Evaluates and checks the current instruction's arguments for the command slot: 0, or -1 after the
// first failed check (later records are not evaluated) or a refused record.
int FetchCommandArgs(uint8_t slot);
// The same, with every string parameter evaluated by string evaluator 3 whatever its kind.
int FetchGosubArgs(uint8_t slot);
// Leaves g_commandArgs as a fetch of the records leaves it before it evaluates them: each record at its
// position (no text, no raw bytes), the parameters they give noted.
void LeaveFetchedRecords(const ScriptArgument* records, uint8_t count);
// Leaves a position past the last fetch's records as an earlier fetch of the record left it: the record's
// fields, no text, no raw bytes, and no parameter noted.
void LeaveFetchedRecordAt(int position, const ScriptArgument& record);
// Leaves the position as the evaluation of its integer record leaves it: the value and the variable the
// evaluation named, with no output reference.
void LeaveFetchedInt(int position, int64_t value, int32_t varId, int64_t varElement);
// The same for a string record: the position's text buffer, emptied, for the text (NULL after 100010).
char* LeaveFetchedText(int position, int32_t varId, int64_t varElement);

// Tests a value of the command's parameter with check kind `kind`, whatever its definition declares, and
// reports a failure as the fetch does: 0, or -1 after the report.
int CheckArgAs(uint8_t slot, uint8_t param, uint8_t kind, int64_t value);

// The check kind's test of a value: 0 passed, else the error code it reports. `windowWidth` and
// `windowHeight` are the main window's, for kinds 25 and 26.
int32_t CheckArgValue(uint8_t kind, int64_t value, int32_t windowWidth, int32_t windowHeight);
// The bounds a kind tests (for its report); false for a kind that tests nothing.
bool CheckRange(uint8_t kind, int32_t windowWidth, int32_t windowHeight, int64_t* min, int64_t* max);

// The expression bytes of an argument record of the current thread: 0, or -1 after 900340 when they lie
// outside its argument data (or no thread is current).
int ArgExprBytes(const ScriptArgument& record, uint8_t slot, const uint8_t** bytes);

// The current instruction's argument records, for the commands that read them themselves: 0, or -1
// after 900340 when it has fewer than `needed`.
int InstructionRecords(uint8_t slot, int needed, const ScriptArgument** records);

// Assignment operators on a stored property: 0 =, 1 +, 2 -, 3 *, 4 / (a divisor of 0 keeps the old
// value); any other operator keeps the old value. Integers wrap at 64 bits.
int64_t ApplyArgOperator(int32_t op, int64_t old, int64_t v);
// Op 0 is not clamped; + is lowered to max, - raised to min, * and / both.
int64_t ApplyArgOperatorClamped(int32_t op, int64_t old, int64_t v, int64_t min, int64_t max);
// Ops 0 and + are not clamped; -, * and / are raised to min.
int64_t ApplyArgOperatorClampMin(int32_t op, int64_t old, int64_t v, int64_t min);

// The evaluator tables, by an argument's kind. A numeric entry has exactly one of its two functions
// (one giving an integer, one a floating value), or neither.
using IntExprEval = int64_t (*)(const uint8_t* code, uint32_t length);
using FloatExprEval = double (*)(const uint8_t* code, uint32_t length);
using StringExprEval = int32_t (*)(char* buffer, const uint8_t* code, uint32_t length);
struct NumericExprEval {
    IntExprEval asInt;
    FloatExprEval asFloat;
};
constexpr int NUMERIC_EVAL_KINDS = 15;
constexpr int STRING_EVAL_KINDS = 5;
extern NumericExprEval g_numericExprEval[NUMERIC_EVAL_KINDS];
// Fills both tables (once, at start-up).
void FillExprEvalTables();

// The one lookup of an evaluator by kind: NULL after 900030 (fatal) for a kind outside the table or
// without an evaluator of that sort.
IntExprEval IntEvaluatorFor(int32_t kind);
FloatExprEval FloatEvaluatorFor(int32_t kind);
StringExprEval StringEvaluatorFor(int32_t kind);
// True when the kind has a numeric evaluator of either sort, or a string evaluator; nothing is reported.
bool HasNumericEvaluator(int32_t kind);
bool HasStringEvaluator(int32_t kind);
// Evaluates an argument record's expression bytes with the numeric entry of its kind, whichever of its
// functions it has, for the variable it names: 0, or -1 after 900030.
int EvalNumericForReference(const ScriptArgument& record, const uint8_t* code);
