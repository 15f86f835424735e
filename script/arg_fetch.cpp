// The argument fetch: every argument record of the current instruction is evaluated by its parameter's
// value type, range-checked by its check kind and left in g_commandArgs for the command's handler.
#include <cstring>
#include <new>

#include "core/error_codes.h"
#include "core/errors.h"
#include "core/window_record.h"
#include "script/arg_programs.h"
#include "script/args.h"
#include "script/expr.h"

namespace {

char g_emptyArgText[ARG_TEXT_BYTES] = {};
std::unique_ptr<char[]> g_argTextStorage[ARG_POSITIONS];

CommandArgs MakeCommandArgs()
{
    CommandArgs args;
    args.text[0] = g_emptyArgText;
    return args;
}

}  // namespace

CommandArgs g_commandArgs = MakeCommandArgs();
uint8_t g_commandArgCount = 0;
uint8_t g_commandArgEvalFailed = 0;

namespace {

int RefuseRecord(uint8_t slot, int32_t paramIndex)
{
    ReportErrorAtLineF(ERR_ARG_RECORD, 1, int32_t(slot), paramIndex);
    return -1;
}

const char* NameOrEmpty(const char* name) { return name ? name : ""; }

void ReportFailedCheck(int32_t code, uint8_t slot, uint8_t param, uint8_t kind, int64_t value)
{
    const char* command = NameOrEmpty(g_commandNames[slot]);
    const char* name = NameOrEmpty(g_commandParamNames[slot][param]);
    const WindowRecord* main = g_windowRecords[0];
    int64_t min = 0, max = 0;
    CheckRange(kind, main ? main->width : 0, main ? main->height : 0, &min, &max);
    switch (code) {
    case ERR_ARG_MINIMUM: ReportErrorAtLineF(code, 1, command, name, value, min); break;
    case ERR_ARG_RANGE: ReportErrorAtLineF(code, 1, command, name, value, min, max); break;
    case ERR_ARG_ABOVE_3: ReportErrorAtLineF(code, 1, command, name, value, int64_t(3)); break;
    default: ReportErrorAtLineF(code, 1, command, name, value); break;
    }
}

// The position's text buffer, made the first time it holds a string, now its text: NULL after 100010.
char* PositionText(int position)
{
    std::unique_ptr<char[]>& storage = g_argTextStorage[position];
    if (!storage) {
        storage.reset(new (std::nothrow) char[ARG_TEXT_BYTES]);
        if (!storage) {
            ReportErrorAtLine(ERR_OUT_OF_MEMORY, 1);
            return nullptr;
        }
    }
    g_commandArgs.text[position] = storage.get();
    return storage.get();
}

// After an evaluation: the variable reference it reported, and whether it failed (its error reported).
void NoteEvaluation(int position)
{
    g_commandArgs.varId[position] = g_exprVarId;
    g_commandArgs.varElement[position] = int32_t(uint32_t(uint64_t(g_exprVarElement)));
    g_commandArgs.varRefFlag[position] = g_exprOutputRef;
    if (g_exprLastResult != 0) g_commandArgEvalFailed = 1;
}

// The current instruction's record count and records: 0, or -1 after 900340 when no thread is current
// or the instruction has more records than fit.
int CurrentRecords(uint8_t slot, uint8_t* count, const ScriptArgument** records)
{
    const ScriptThread* thread = g_currentThread;
    if (!thread || !thread->argCounts || !thread->argRecords || g_currentInstruction < 0)
        return RefuseRecord(slot, -1);
    *count = thread->argCounts[g_currentInstruction];
    *records = thread->argRecords[g_currentInstruction];
    if (*count > MAX_ARGS || (*count > 0 && !*records)) return RefuseRecord(slot, -1);
    return 0;
}

// A raw record is read by its handler, which knows what its length means (a jump record holds an
// instruction index there, not a byte count): its bytes when they lie inside the argument data, else NULL.
const uint8_t* RawRecordBytes(const ScriptArgument& record)
{
    const ScriptThread* thread = g_currentThread;
    if (!thread->argData) return nullptr;
    uint64_t end = uint64_t(record.exprOffset) + record.exprLength;
    return end <= thread->argDataSize ? thread->argData + record.exprOffset : nullptr;
}

// Evaluates the record at the position by its parameter's value type.
int EvaluatePosition(int position, uint8_t type, const ScriptArgument& record, const uint8_t* code, bool gosub)
{
    if (type == PARAM_INT) {
        IntExprEval eval = IntEvaluatorFor(g_commandArgs.exprKind[position]);
        if (!eval) return -1;
        g_commandArgs.intValue[position] = EvalArgInt(eval, record, code);
        NoteEvaluation(position);
    } else if (type == PARAM_STRING) {
        char* text = PositionText(position);
        if (!text) return -1;
        StringExprEval eval = gosub ? EvalExprStringIntMath : StringEvaluatorFor(g_commandArgs.exprKind[position]);
        if (!eval) return -1;
        // A number result leaves the buffer as it is: start from an empty text, not the last command's.
        text[0] = '\0';
        EvalArgString(eval, text, record, code);
        NoteEvaluation(position);
    } else {
        g_commandArgs.rawExpr[position] = code;
    }
    return 0;
}

// The parameters that PlaceRecord gave positions since the last clear: the only entries of argPosition
// that are not 0, so that a clear touches only those.
uint8_t g_placedParams[PARAM_SLOTS];
int g_placedCount = 0;

// The start of a fetch: no parameter given yet.
void ClearFetchedArgs()
{
    for (int k = 0; k < g_placedCount; k++) g_commandArgs.argPosition[g_placedParams[k]] = 0;
    g_placedCount = 0;
    g_commandArgs.text[0] = g_emptyArgText;
    g_commandArgEvalFailed = 0;
}

// The record's fields at its position. Until its evaluation by value type
// says otherwise the position has the empty text and no raw bytes: a handler reading a parameter as a
// type the definition does not give it finds nothing, never an earlier instruction's text or bytes.
void PlaceRecordFields(int position, const ScriptArgument& record)
{
    g_commandArgs.text[position] = g_emptyArgText;
    g_commandArgs.rawExpr[position] = nullptr;
    g_commandArgs.paramIndex[position] = record.paramIndex;
    g_commandArgs.exprKind[position] = record.exprKind;
    g_commandArgs.assignOp[position] = record.assignOp;
    g_commandArgs.exprLength[position] = int32_t(record.exprLength);
    g_commandArgs.exprOffset[position] = int32_t(record.exprOffset);
}

// The record at its position, which gives its parameter.
void PlaceRecord(int position, const ScriptArgument& record)
{
    PlaceRecordFields(position, record);
    // A parameter given twice is noted once: its entry ends up at its last position.
    if (!g_commandArgs.argPosition[record.paramIndex]) g_placedParams[g_placedCount++] = record.paramIndex;
    g_commandArgs.argPosition[record.paramIndex] = uint8_t(position);
}

int FetchArgs(uint8_t slot, bool gosub)
{
    ClearFetchedArgs();
    uint8_t count = 0;
    const ScriptArgument* records = nullptr;
    if (CurrentRecords(slot, &count, &records) != 0) return -1;
    g_commandArgCount = count;
    // No evaluation changes the definitions: their rows are read once.
    const uint32_t declared = DeclaredParamCount(slot);
    const uint8_t* const types = declared ? g_commandParamTypes[slot].data() : nullptr;
    const uint8_t* const checks = declared ? g_commandParamChecks[slot].data() : nullptr;
    for (int position = 1; position <= count; position++) {
        const ScriptArgument& record = records[position - 1];
        const uint8_t param = record.paramIndex;
        if (param >= PARAM_SLOTS || param >= declared) return RefuseRecord(slot, param);
        PlaceRecord(position, record);
        const uint8_t type = types[param];
        const uint8_t* code = nullptr;
        if (type == PARAM_RAW)
            code = RawRecordBytes(record);
        else if (ArgExprBytes(record, slot, &code) != 0)
            return -1;
        if (EvaluatePosition(position, type, record, code, gosub) != 0) return -1;
        // Only integer parameters are checked: a string or raw parameter has no number of its own. Kind 0
        // checks nothing.
        const uint8_t kind = checks[param];
        if (type != PARAM_INT || kind == 0) continue;
        const WindowRecord* main = g_windowRecords[0];
        int64_t value = g_commandArgs.intValue[position];
        int32_t failed = CheckArgValue(kind, value, main ? main->width : 0, main ? main->height : 0);
        if (failed) {
            ReportFailedCheck(failed, slot, param, kind, value);
            return -1;
        }
    }
    return 0;
}

}  // namespace

int ArgExprBytes(const ScriptArgument& record, uint8_t slot, const uint8_t** bytes)
{
    const ScriptThread* thread = g_currentThread;
    if (!thread) return RefuseRecord(slot, record.paramIndex);
    uint64_t end = uint64_t(record.exprOffset) + record.exprLength;
    if (end > thread->argDataSize || (record.exprLength && !thread->argData))
        return RefuseRecord(slot, record.paramIndex);
    *bytes = thread->argData ? thread->argData + record.exprOffset : nullptr;
    return 0;
}

int InstructionRecords(uint8_t slot, int needed, const ScriptArgument** records)
{
    uint8_t count = 0;
    if (CurrentRecords(slot, &count, records) != 0) return -1;
    if (count < needed) return RefuseRecord(slot, -1);
    return 0;
}

int CheckArgAs(uint8_t slot, uint8_t param, uint8_t kind, int64_t value)
{
    const WindowRecord* main = g_windowRecords[0];
    int32_t failed = CheckArgValue(kind, value, main ? main->width : 0, main ? main->height : 0);
    if (!failed) return 0;
    ReportFailedCheck(failed, slot, param, kind, value);
    return -1;
}

int FetchCommandArgs(uint8_t slot) { return FetchArgs(slot, false); }

void LeaveFetchedRecords(const ScriptArgument* records, uint8_t count)
{
    ClearFetchedArgs();
    g_commandArgCount = count;
    for (int position = 1; position <= count; position++) PlaceRecord(position, records[position - 1]);
}

void LeaveFetchedRecordAt(int position, const ScriptArgument& record) { PlaceRecordFields(position, record); }

void LeaveFetchedInt(int position, int64_t value, int32_t varId, int64_t varElement)
{
    g_commandArgs.intValue[position] = value;
    g_commandArgs.varId[position] = varId;
    g_commandArgs.varElement[position] = int32_t(uint32_t(uint64_t(varElement)));
    g_commandArgs.varRefFlag[position] = 0;
}

char* LeaveFetchedText(int position, int32_t varId, int64_t varElement)
{
    char* text = PositionText(position);
    if (text) text[0] = '\0';
    g_commandArgs.varId[position] = varId;
    g_commandArgs.varElement[position] = int32_t(uint32_t(uint64_t(varElement)));
    g_commandArgs.varRefFlag[position] = 0;
    return text;
}

int FetchGosubArgs(uint8_t slot) { return FetchArgs(slot, true); }
