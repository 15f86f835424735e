// Jumps and calls: goto, gosub with its parameters, return with its values, the label test and the end
// command. A jump into another script file links that file and binds the thread to it.
#include <cstring>
#include <memory>

#include "core/errors.h"
#include "core/object_tree.h"
#include "core/startup.h"
#include "script/arg_access.h"
#include "script/arg_programs.h"
#include "script/args.h"
#include "script/expr.h"
#include "script/flow.h"
#include "script/variables.h"

namespace {

int ReportNoLabel(const char* name)
{
    ReportErrorAtLineF(ERR_NO_LABEL, 1, name);
    return -1;
}

char* LabelBuffer()
{
    static std::unique_ptr<char[]> buffer(new char[EXPR_TEXT_BYTES]);
    return buffer.get();
}

// The label a name names: its index, or -1 after 108180 (also for a name that does not fit 1023 bytes).
int32_t FindNamedLabel(const char* name, size_t length)
{
    const int32_t label = length < LABEL_NAME_BYTES ? FindLabel(name, length) : -1;
    if (label < 0) ReportNoLabel(name);
    return label;
}

bool ValidLabel(int64_t label) { return label >= 0 && label < g_labelCount; }

// The given position's raw expression evaluated as a floating value; 0.0 when it lies outside the data.
double EvalRawFloat(int position, uint8_t slot)
{
    const ScriptThread* t = g_currentThread;
    const ScriptArgument& record = t->argRecords[g_currentInstruction][position - 1];
    const uint8_t* code = nullptr;
    if (ArgExprBytes(record, slot, &code) != 0) return 0.0;
    return EvalArgFloat(EvalExprFloat, record, code);
}

// The call slots (bits 1..10) that the fetched parameters give as integers (from intBase), floating
// values (from rawBase) and texts (from textBase), each base giving slot 1.
struct GivenSlots {
    uint32_t ints = 0, reals = 0, texts = 0;
};

// The bit of a parameter's call slot when it lies in the ten parameters from `base`, else 0.
uint32_t SlotBit(int param, int base)
{
    const uint32_t k = uint32_t(param - base);
    return k < uint32_t(CALL_SLOTS - 1) ? 2u << k : 0;
}

GivenSlots FetchedSlots(int intBase, int rawBase, int textBase)
{
    GivenSlots g;
    for (int position = 1; position <= g_commandArgCount; position++) {
        const int param = g_commandArgs.paramIndex[position];
        g.ints |= SlotBit(param, intBase);
        g.reals |= SlotBit(param, rawBase);
        g.texts |= SlotBit(param, textBase);
    }
    return g;
}

// The ten slots of one call level from the given parameters: integers from intBase, floating values
// from rawBase, texts from textBase (each + slot - 1). The slots not given are cleared before the given
// ones are filled in order: no evaluation reads the level being filled.
void FillCallSlots(uint8_t slot, int intBase, int rawBase, int textBase, uint32_t* held, int64_t* ints,
                   double* reals, std::string* texts, uint8_t* given)
{
    const GivenSlots g = FetchedSlots(intBase, rawBase, textBase);
    const uint32_t any = g.ints | g.reals | g.texts;
    ClearCallSlots(any, held, ints, reals, texts, given);
    for (uint32_t left = any; left; left &= left - 1) {
        const int p = __builtin_ctz(left);
        const uint32_t bit = 1u << p;
        if (g.ints & bit) ints[p] = g_commandArgs.intValue[g_commandArgs.argPosition[intBase + p - 1]];
        else if (g.reals & bit) reals[p] = EvalRawFloat(g_commandArgs.argPosition[rawBase + p - 1], slot);
        else CopyStringGrow(texts[p], ArgText(textBase + p - 1));
    }
}

// The pre-resolved label of the gosub's label record, 0 when it is looked up by name.
uint32_t ResolvedGosubLabel()
{
    const ScriptThread* t = g_currentThread;
    const ScriptArgument* records = t->argRecords[g_currentInstruction];
    for (int k = 0; k < t->argCounts[g_currentInstruction]; k++)
        if (records[k].paramIndex == 0) return uint32_t(records[k].exprKind) | uint32_t(records[k].assignOp) << 8;
    return 0;
}

}  // namespace

void CopyStringGrow(std::string& slot, const char* text) { slot.assign(text ? text : ""); }

void ClearCallSlots(uint32_t given, uint32_t* held, int64_t* ints, double* reals, std::string* texts,
                    uint8_t* flags)
{
    given &= CALL_SLOT_BITS;
    for (uint32_t left = *held & CALL_SLOT_BITS & ~given; left; left &= left - 1) {
        const int p = __builtin_ctz(left);
        flags[p] = 0;
        ints[p] = 0;
        reals[p] = 0.0;
        if (!texts[p].empty()) texts[p].clear();
    }
    for (uint32_t left = given; left; left &= left - 1) flags[__builtin_ctz(left)] = 1;
    *held = given;
}

int CmdGoto()
{
    ScriptThread* t = g_currentThread;
    const ScriptArgument* records = nullptr;
    if (InstructionRecords(SLOT_GOTO, 1, &records) != 0) return -1;
    int64_t label = -1;
    if (records[0].exprLength & GOTO_RESOLVED_MASK) {
        label = int64_t(records[0].exprLength & ~GOTO_RESOLVED_MASK);
    } else {
        const uint8_t* code = nullptr;
        if (ArgExprBytes(records[0], SLOT_GOTO, &code) != 0) return -1;
        char* name = LabelBuffer();
        name[0] = '\0';
        const int32_t length = EvalArgString(EvalExprStringIntMath, name, records[0], code);
        label = FindNamedLabel(name, size_t(length > 0 ? length : 0));
        if (label < 0) return -1;
    }
    if (!ValidLabel(label)) return ReportNoLabel("");
    const LabelRecord& target = g_labelTable[size_t(label)];
    const int c = t->callDepth;
    const int64_t ifBase = c > 0 ? t->ifDepthAtCall[c - 1] : 0;
    const int64_t loopBase = c > 0 ? t->loopDepthAtCall[c - 1] : 0;
    if (SetThreadLabelDepths(t, target, ifBase, loopBase) != 0) return -1;
    return JumpThread(t, target.fileNumber, target.ip);
}

int CmdGosub()
{
    if (FetchGosubArgs(SLOT_GOSUB) != 0) return -1;
    ScriptThread* t = g_currentThread;
    if (t->callDepth + 1 >= THREAD_STACK_LEVELS) return ReportStackDepth(SLOT_GOSUB);
    const int d = t->callDepth + 1;
    FillCallSlots(SLOT_GOSUB, GOSUB_INT_PARAM, GOSUB_RAW_PARAM, GOSUB_TEXT_PARAM, &t->callSlotsHeld[d],
                  t->callIntParam[d], t->callRealParam[d], t->callTextParam[d], t->callParamSet[d]);
    int64_t label = ResolvedGosubLabel();
    if (label == 0) {
        const char* name = ArgText(0);
        label = FindNamedLabel(name, std::strlen(name));
        if (label < 0) return -1;
    }
    if (!ValidLabel(label)) return ReportNoLabel("");
    const int c = t->callDepth;
    t->returnIp[c] = uint32_t(g_currentInstruction + 1);
    t->returnFile[c] = t->fileNumber;
    t->returnLine[c] = t->lineTable && g_currentInstruction < t->lineCount ? uint32_t(t->lineTable[g_currentInstruction]) : 0;
    t->ifDepthAtCall[c] = uint8_t(t->ifDepth);
    t->loopDepthAtCall[c] = uint8_t(t->loopDepth);
    t->callDepth = int8_t(c + 1);
    const LabelRecord& target = g_labelTable[size_t(label)];
    return JumpThread(t, target.fileNumber, target.ip);
}

int CmdReturn()
{
    if (FetchCommandArgs(SLOT_RETURN) != 0) return -1;
    ScriptThread* t = g_currentThread;
    if (t->callDepth <= 0) {
        if (t->isMainThread) return ReportNoOpenBlock(SLOT_RETURN, SLOT_GOSUB);
        // A return without a call ends any other thread; its record stays with the node.
        UnlinkTreeNode(g_currentThreadNode);
        return -1;
    }
    const int c = t->callDepth;
    FillCallSlots(SLOT_RETURN, RETURN_INT_PARAM, RETURN_RAW_PARAM, RETURN_TEXT_PARAM, &t->returnSlotsHeld[c],
                  t->returnInt[c], t->returnReal[c], t->returnText[c], t->returnSet[c]);
    t->callDepth = int8_t(c - 1);
    return JumpThread(t, t->returnFile[c - 1], t->returnIp[c - 1]);
}

int CmdLabelExists()
{
    if (FetchCommandArgs(SLOT_LABEL_EXISTS) != 0) return -1;
    const uint8_t out = g_commandArgs.argPosition[1];
    const char* name = ArgText(0);
    // Without parameter 2 the command writes nothing.
    if (!g_commandArgs.argPosition[2]) return 0;
    const size_t length = std::strlen(name);
    if (length >= LABEL_NAME_BYTES) return ReportNoLabel(name);
    const bool found = FindLabel(name, length) >= 0;
    const int32_t id = g_commandArgs.varId[out];
    const int32_t element = g_commandArgs.varElement[out];
    const ScriptVariable* var = FindVariable(id);
    if (var && var->type == VAR_REAL) SetVarElementFloat(id, element, found ? 1.0 : 0.0);
    else SetVarElementInt(id, element, found ? 1 : 0);
    return 0;
}

int CmdExit()
{
    if (FetchCommandArgs(SLOT_EXIT) != 0) return -1;
    const uint8_t restart = g_commandArgs.argPosition[0];
    if (restart) g_restartRequested = uint8_t(uint64_t(g_commandArgs.intValue[restart]));
    g_quitRequested = 1;
    return 0;
}
