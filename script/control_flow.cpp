// Conditional blocks and counted loops. The compiler stores the jump targets as instruction indexes in
// the exprLength of the second and third records (checked against the instruction count at link time).
#include "core/errors.h"
#include "core/int_math.h"
#include "script/arg_programs.h"
#include "script/args.h"
#include "script/flow.h"

namespace {

const char* CommandName(uint8_t slot)
{
    return slot < g_commandNames.size() && g_commandNames[slot] ? g_commandNames[slot] : "";
}

// A record evaluated with the numeric entry of its kind: the value as an integer (a floating value
// converted) and whether it is non-zero.
int EvalRecord(const ScriptArgument& record, uint8_t slot, int64_t* value, bool* nonZero = nullptr)
{
    const uint8_t* code = nullptr;
    if (ArgExprBytes(record, slot, &code) != 0) return -1;
    if (record.exprKind < NUMERIC_EVAL_KINDS && !g_numericExprEval[record.exprKind].asInt &&
        g_numericExprEval[record.exprKind].asFloat) {
        const double v = EvalArgFloat(g_numericExprEval[record.exprKind].asFloat, record, code);
        *value = FloatToInt(v);
        if (nonZero) *nonZero = v != 0.0;
        return 0;
    }
    IntExprEval eval = IntEvaluatorFor(record.exprKind);
    if (!eval) return -1;
    *value = EvalArgInt(eval, record, code);
    if (nonZero) *nonZero = *value != 0;
    return 0;
}

// n of the leave, re-test and continue commands: parameter 0 when given, else 1.
int CountArg(uint8_t slot, int64_t* n)
{
    if (FetchCommandArgs(slot) != 0) return -1;
    *n = 1;
    const uint8_t position = g_commandArgs.argPosition[0];
    if (position) *n = g_commandArgs.intValue[position];
    return 0;
}

// The level that the leave, re-test and continue commands name, counted from the innermost open one:
// 1 found (*target = depth - n + 1), 0 nothing to do (n of 0 or below), -1 failed.
int TargetLevel(uint8_t slot, uint8_t opener, int depth, int64_t* target)
{
    int64_t n = 0;
    if (CountArg(slot, &n) != 0) return -1;
    if (n <= 0) return 0;
    *target = int64_t(depth) - n + 1;
    if (*target <= 0) return ReportNoOpenBlock(slot, opener);
    return 1;
}

// Moves the thread to the saved end of block level `level` (0-based). A level whose if command never
// ran (the depth came from a damaged label or a lost end command) has no end to go to, and an end that is
// the jumping command itself (its end command replaced) would repeat it for ever: both fatal 101300.
int JumpToIfEnd(ScriptThread* t, int level, uint8_t slot)
{
    const uint32_t end = t->ifEnd[size_t(level)];
    if (end == IF_END_UNSAVED || end == uint32_t(g_currentInstruction)) return ReportNoOpenBlock(slot, SLOT_IF);
    t->ip = int32_t(end);
    return 0;
}

}  // namespace

int ReportStackDepth(uint8_t slot)
{
    ReportErrorAtLineF(ERR_STACK_DEPTH, 1, CommandName(slot), CommandName(slot), int32_t(THREAD_STACK_LEVELS));
    return -1;
}

int ReportNoOpenBlock(uint8_t slot, uint8_t opener)
{
    ReportErrorAtLineF(ERR_NO_OPEN_BLOCK, 1, CommandName(slot), CommandName(slot), CommandName(opener));
    return -1;
}

int CmdIf()
{
    ScriptThread* t = g_currentThread;
    const ScriptArgument* records = nullptr;
    if (InstructionRecords(SLOT_IF, 3, &records) != 0) return -1;
    const int k = t->ifDepth;
    if (k + 1 >= THREAD_STACK_LEVELS) return ReportStackDepth(SLOT_IF);
    t->ifStart[k] = uint32_t(g_currentInstruction);
    t->loopDepthAtIf[k] = uint8_t(t->loopDepth);
    t->ifEnd[k] = records[2].exprLength;
    t->ifDepth = int8_t(k + 1);
    int64_t value = 0;
    bool condition = false;
    if (EvalRecord(records[0], SLOT_IF, &value, &condition) != 0) return -1;
    if (!condition) t->ip = int32_t(records[1].exprLength ? records[1].exprLength : t->ifEnd[k]);
    return 0;
}

int CmdElse()
{
    ScriptThread* t = g_currentThread;
    if (t->ifDepth <= 0) return ReportNoOpenBlock(SLOT_ELSE, SLOT_IF);
    const ScriptArgument* records = nullptr;
    if (InstructionRecords(SLOT_ELSE, 0, &records) != 0) return -1;
    if (t->argCounts[g_currentInstruction] == 0) return 0;
    if (InstructionRecords(SLOT_ELSE, 2, &records) != 0) return -1;
    int64_t value = 0;
    bool condition = false;
    if (EvalRecord(records[0], SLOT_ELSE, &value, &condition) != 0) return -1;
    if (condition) return 0;
    if (!records[1].exprLength) return JumpToIfEnd(t, t->ifDepth - 1, SLOT_ELSE);
    t->ip = int32_t(records[1].exprLength);
    return 0;
}

int CmdIfJumpEnd()
{
    ScriptThread* t = g_currentThread;
    if (t->ifDepth <= 0) return ReportNoOpenBlock(SLOT_ELSE, SLOT_IF);
    return JumpToIfEnd(t, t->ifDepth - 1, SLOT_ELSE);
}

int CmdIfEnd()
{
    ScriptThread* t = g_currentThread;
    if (t->ifDepth <= 0) return ReportNoOpenBlock(SLOT_IF_END, SLOT_IF);
    t->ifDepth--;
    t->ifEnd[size_t(t->ifDepth)] = IF_END_UNSAVED;
    return 0;
}

int CmdIfBreak()
{
    ScriptThread* t = g_currentThread;
    int64_t target = 0;
    const int found = TargetLevel(SLOT_IF_BREAK, SLOT_IF, t->ifDepth, &target);
    if (found <= 0) return found;
    if (JumpToIfEnd(t, int(target - 1), SLOT_IF_BREAK) != 0) return -1;
    t->ifDepth = int8_t(target);
    t->loopDepth = int8_t(t->loopDepthAtIf[target - 1]);
    return 0;
}

int CmdIfRepeat()
{
    ScriptThread* t = g_currentThread;
    int64_t target = 0;
    const int found = TargetLevel(SLOT_IF_REPEAT, SLOT_IF, t->ifDepth, &target);
    if (found <= 0) return found;
    t->ip = int32_t(t->ifStart[target - 1]);
    t->loopDepth = int8_t(t->loopDepthAtIf[target - 1]);
    t->ifDepth = int8_t(target - 1);
    return 0;
}

int CmdLoop()
{
    if (FetchCommandArgs(SLOT_LOOP) != 0) return -1;
    ScriptThread* t = g_currentThread;
    const ScriptArgument* records = nullptr;
    if (InstructionRecords(SLOT_LOOP, 2, &records) != 0) return -1;
    const int k = t->loopDepth;
    // The level's counter lives at depth k + 1: the depth is checked before anything is written.
    if (k + 1 >= THREAD_STACK_LEVELS) return ReportStackDepth(SLOT_LOOP);
    t->loopStart[k] = uint32_t(g_currentInstruction + 1);
    t->ifDepthAtLoop[k] = uint8_t(t->ifDepth);
    int64_t count = 0;
    if (EvalRecord(records[0], SLOT_LOOP, &count) != 0) return -1;
    t->loopEnd[k] = records[1].exprLength;
    t->loopCounter[k + 1] = 1;
    t->loopCount[k + 1] = count;
    t->loopDepth = int8_t(k + 1);
    if (count == 0) {
        t->loopCounter[k + 1] = 0;
        t->ip = int32_t(t->loopEnd[k]);
    }
    return 0;
}

int CmdLoopEnd()
{
    ScriptThread* t = g_currentThread;
    const int d = t->loopDepth;
    if (d <= 0) {
        ReportErrorAtLine(ERR_NO_OPEN_LOOP, 1);
        return -1;
    }
    if (t->loopCount[d] == -1 || t->loopCounter[d] < t->loopCount[d]) {
        t->loopCounter[d] = WrapAdd(t->loopCounter[d], 1);
        t->ip = int32_t(t->loopStart[d - 1]);
        t->ifDepth = int8_t(t->ifDepthAtLoop[d - 1]);
        return 0;
    }
    t->loopDepth = int8_t(d - 1);
    t->loopCounter[d] = 0;
    t->loopCount[d] = 0;
    t->loopStart[d - 1] = 0;
    return 0;
}

namespace {

// Leave (clear = true) or continue the named loop: its end command closes or repeats it.
int MoveToLoopEnd(uint8_t slot, bool clear)
{
    ScriptThread* t = g_currentThread;
    int64_t target = 0;
    const int found = TargetLevel(slot, SLOT_LOOP, t->loopDepth, &target);
    if (found <= 0) return found;
    t->loopDepth = int8_t(target);
    t->ip = int32_t(t->loopEnd[target - 1]);
    t->ifDepth = int8_t(t->ifDepthAtLoop[target - 1]);
    if (clear) {
        t->loopCounter[target] = 0;
        t->loopCount[target] = 0;
    }
    return 0;
}

}  // namespace

int CmdLoopBreak() { return MoveToLoopEnd(SLOT_LOOP_BREAK, true); }
int CmdLoopContinue() { return MoveToLoopEnd(SLOT_LOOP_CONTINUE, false); }
