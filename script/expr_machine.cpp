// The expression machine's core: its state, the item loop, the entry points, the stack and text-slot
// helpers and the opcode table.
#include <cstring>
#include <new>

#include "common/le_load.h"
#include "core/errors.h"
#include "core/int_math.h"
#include "core/sjis.h"
#include "core/startup.h"
#include "script/expr.h"
#include "script/expr_program.h"

// The integer, real and text-slot arrays are parallel: one position in all three describes one
// entry, and g_exprTop counts the entries in use.
int64_t g_exprIntStack[EXPR_STACK_ENTRIES];
double g_exprRealStack[EXPR_STACK_ENTRIES];
uint16_t g_exprEntryText[EXPR_STACK_ENTRIES];
uint16_t g_exprTop = 0;
// Allocated on first use and kept for later evaluations. Slot 0 is not handed out, which leaves 0
// free to mean failure in ExprNewTextSlot.
std::unique_ptr<char[]> g_exprTextSlots[EXPR_TEXT_SLOTS];

ExprIndexFrame g_exprIndexFrames[EXPR_INDEX_FRAMES];
uint8_t g_exprIndexDepth = 0;

uint8_t g_exprMode = EXPR_MODE_INT;
int32_t g_exprVarId = 0;
int64_t g_exprVarElement = 0;
uint8_t g_exprMarker = 0;
uint8_t g_exprOutputRef = 0;
uint8_t g_exprIndexCount = 0;
int64_t g_exprIndexValues[EXPR_MAX_INDEXES];
uint8_t g_exprDimMode = 0;
uint8_t g_exprUsedVariable = 0;
int g_exprLastResult = 0;
// ExprResetEvaluation leaves this set, so one report covers later evaluations too, until the flag
// is cleared elsewhere.
uint8_t g_exprTextCutReported = 0;

ExprOpcodeHandler g_exprOpcodes[256];

uint8_t g_exprVariablesAllowed = 1;

namespace {

// The next text slot to hand out.
uint16_t g_exprNextText = 1;
// The text evaluators' buffer (EXPR_TEXT_BYTES) and the length of the text put there.
char* g_exprResultBuffer = nullptr;
int32_t g_exprResultLength = 0;

}  // namespace

int ExprRefuse()
{
    ReportErrorAtLine(ERR_EXPR_DAMAGED, 1);
    return -1;
}

void ExprReportTextCut()
{
    if (g_exprTextCutReported) return;
    g_exprTextCutReported = 1;
    ReportErrorAtLineF(ERR_EXPR_DAMAGED, 0, "a text longer than 4095 bytes was cut to 4095 bytes");
}

int ExprBadOpcode(const uint8_t*, uint16_t)
{
    ReportErrorAtLine(ERR_BAD_OPCODE, 1);
    return -1;
}

int ExprRefuseItem(const uint8_t*, uint16_t) { return ExprRefuse(); }

// Returns the new entry's position, or -1 once the error is reported. The entry still holds old
// contents, so the caller must set it.
int ExprReserveEntry()
{
    if (g_exprTop >= EXPR_STACK_ENTRIES) return ExprRefuse();
    return g_exprTop++;
}

// The value is stored in the type of the context: 3 becomes 3.0 in floating context, so operators
// find both operands in the same array.
int ExprPushInt(int64_t value)
{
    int pos = ExprReserveEntry();
    if (pos < 0) return -1;
    if (ExprIntContext()) ExprSetInt(uint16_t(pos), value);
    else ExprSetReal(uint16_t(pos), double(value));
    return 0;
}

int ExprPushReal(double value)
{
    int pos = ExprReserveEntry();
    if (pos < 0) return -1;
    if (ExprIntContext()) ExprSetInt(uint16_t(pos), FloatToInt(value));
    else ExprSetReal(uint16_t(pos), value);
    return 0;
}

// Inside an open array reference, entries up to and including its placeholder don't count, so an
// index expression can't consume operands of the outer one. With the placeholder at 2 and
// g_exprTop at 4, the base is 3 and one operand is available.
bool ExprHasOperands(int count)
{
    int base = g_exprIndexDepth > 0 ? g_exprIndexFrames[g_exprIndexDepth - 1].stackPos + 1 : 0;
    return int(g_exprTop) - base >= count;
}

// Returns 0 on failure. Slots come back only at ExprResetEvaluation, so an expression making many
// texts can run out while its stack is shallow.
uint16_t ExprNewTextSlot()
{
    if (g_exprNextText >= EXPR_TEXT_SLOTS) {
        ExprRefuse();
        return 0;
    }
    std::unique_ptr<char[]>& slot = g_exprTextSlots[g_exprNextText];
    if (!slot) {
        slot.reset(new (std::nothrow) char[EXPR_TEXT_BYTES]);
        if (!slot) {
            g_quitRequested = 1;
            return 0;
        }
    }
    slot[0] = '\0';
    return g_exprNextText++;
}

// The result can be one less than the room: with room 5 and three double-byte characters it is 4.
// The walk must start at the beginning, because a trail byte can have the value of a lead byte.
size_t ExprFitText(const char* text, size_t length, size_t room)
{
    if (length <= room) return length;
    // Walk whole characters so that a cut never splits a double-byte one.
    size_t n = 0;
    while (n < room) {
        size_t step = IsSjisLeadByte(text[n]) ? 2 : 1;
        if (n + step > room) break;
        n += step;
    }
    return n;
}

// `head` must not exceed EXPR_TEXT_BYTES - 1, or the unsigned subtraction wraps and the limit is
// lost.
size_t ExprAppendText(char* joined, size_t head, const char* tail, size_t length)
{
    const size_t add = ExprFitText(tail, length, EXPR_TEXT_BYTES - 1 - head);
    if (add < length) ExprReportTextCut();
    std::memcpy(joined + head, tail, add);
    joined[head + add] = '\0';
    return head + add;
}

int PushTextCopy(uint16_t pos, const char* text) { return PushTextCopyN(pos, text, text ? std::strlen(text) : 0); }

int PushTextCopyN(uint16_t pos, const char* text, size_t whole)
{
    uint16_t slot = ExprNewTextSlot();
    if (slot == 0) return -1;
    char* buffer = g_exprTextSlots[slot].get();
    const size_t length = ExprFitText(text, whole, EXPR_TEXT_BYTES - 1);
    if (length < whole) ExprReportTextCut();
    // A null text arrives with length 0 and must not reach memcpy; the entry then becomes an empty
    // text.
    if (length) std::memcpy(buffer, text, length);
    buffer[length] = '\0';
    // The number goes in first because setting one makes the entry a number; the slot assigned
    // afterwards turns it into a text.
    ExprSetInt(pos, 0);
    g_exprEntryText[pos] = slot;
    return 0;
}

// Restarting the slots lets the next evaluation overwrite earlier texts, so a pointer into a slot
// must not be kept across evaluations. The mode and the last named variable stay as they were.
void ExprResetEvaluation()
{
    g_exprNextText = 1;
    g_exprTop = 0;
    g_exprIndexDepth = 0;
    g_exprIndexCount = 0;
    g_exprIndexValues[0] = 0;
    g_exprMarker = 0;
    g_exprOutputRef = 0;
    g_exprUsedVariable = 0;
    // Entry 0 is where every result is read; an empty or failed evaluation reads 0, never an old value.
    ExprSetInt(0, 0);
}

// An item is an opcode byte, a two-byte little-endian payload length and the payload; a payload of
// 4 bytes moves `at` by 7. The first failing item ends the run, but the result is still finished,
// so entry 0 may hold a partial value.
int RunExprBytecode(const uint8_t* code, uint32_t length)
{
    ExprResetEvaluation();
    int result = 0;
    uint32_t at = 0;
    while (at < length) {
        if (!ExprItemFits(code, length, at)) {
            result = ExprRefuse();
            break;
        }
        uint8_t opcode = code[at];
        uint16_t payloadLength = LoadU16Le(code + at + 1);
        if (g_exprOpcodes[opcode](code + at + 3, payloadLength) != 0) {
            result = -1;
            break;
        }
        at += 3u + payloadLength;
    }
    return ExprFinishEvaluation(result);
}

int ExprFinishEvaluation(int result)
{
    if ((g_exprMode == EXPR_MODE_TEXT_INT || g_exprMode == EXPR_MODE_TEXT_FLOAT) && ExprIsText(0)) {
        const char* text = ExprEntryText(0);
        size_t textLength = std::strlen(text);
        // The buffer is null when the run did not come through ExprRunIn or the caller gave none.
        // Otherwise it must have room for a whole slot, terminator included.
        if (g_exprResultBuffer) {
            std::memcpy(g_exprResultBuffer, text, textLength + 1);
            g_exprResultLength = int32_t(textLength);
        }
    }
    g_exprLastResult = result;
    return result;
}

// Mode and buffer must be set before the run, which reads both. Clearing the buffer afterwards
// keeps a later direct run from writing into this caller's memory. A returned 0 may mean an empty
// text or a number in entry 0; failure shows in g_exprLastResult.
int32_t ExprRunIn(uint8_t mode, char* buffer, const uint8_t* code, uint32_t length, const ExprProgram* program)
{
    g_exprMode = mode;
    g_exprResultBuffer = buffer;
    g_exprResultLength = 0;
    if (program) RunExprProgram(*program);
    else RunExprBytecode(code, length);
    g_exprResultBuffer = nullptr;
    return g_exprResultLength;
}

int64_t EvalExprInt(const uint8_t* code, uint32_t length)
{
    ExprRunIn(EXPR_MODE_INT, nullptr, code, length, nullptr);
    return ExprIntResult();
}

// Converts once, at the end: 7/2*2 gives 7 here, but 6 through EvalExprInt, where the division
// already drops the half.
int64_t EvalExprFloatAsInt(const uint8_t* code, uint32_t length)
{
    ExprRunIn(EXPR_MODE_FLOAT, nullptr, code, length, nullptr);
    return ExprFloatAsIntResult();
}

// Division happens on integers before the conversion, so 7/2 gives 3.0, not 3.5.
double EvalExprIntAsFloat(const uint8_t* code, uint32_t length)
{
    ExprRunIn(EXPR_MODE_INT, nullptr, code, length, nullptr);
    return ExprIntAsFloatResult();
}

double EvalExprFloat(const uint8_t* code, uint32_t length)
{
    ExprRunIn(EXPR_MODE_FLOAT, nullptr, code, length, nullptr);
    return ExprFloatResult();
}

int32_t EvalExprStringIntMath(char* buffer, const uint8_t* code, uint32_t length)
{
    return ExprRunIn(EXPR_MODE_TEXT_INT, buffer, code, length, nullptr);
}

int32_t EvalExprStringFloatMath(char* buffer, const uint8_t* code, uint32_t length)
{
    return ExprRunIn(EXPR_MODE_TEXT_FLOAT, buffer, code, length, nullptr);
}

// Filling the table first means an unclaimed opcode reports an error instead of calling a null
// pointer. Decoded programs copy these routines, so registration has to come before decoding.
void RegisterExprOpcodes(int allowVariables)
{
    g_exprVariablesAllowed = allowVariables ? 1 : 0;
    for (ExprOpcodeHandler& handler : g_exprOpcodes) handler = ExprBadOpcode;
    RegisterExprArithmeticOpcodes();
    RegisterExprTextOpcodes();
    RegisterExprVariableOpcodes(allowVariables);
}
