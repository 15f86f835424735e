// The command table and the small commands of the script machine: wait, the commands that only read
// their arguments, the no-op, the unknown slot and the missing-object report switches.
#include "script/dispatch.h"

#include "core/errors.h"
#include "core/startup_steps.h"
#include "platform/clock.h"
#include "script/args.h"
#include "script/flow.h"
#include "script/project.h"
#include "script/variables.h"

CommandHandler g_commandHandlers[COMMAND_SLOTS] = {};

namespace {

struct SlotHandler {
    uint8_t slot;
    CommandHandler handler;
};

constexpr SlotHandler FIXED_HANDLERS[] = {
    {0, CmdArgsOnly0},           {1, CmdLayerSet},          {2, CmdLayerImageOp},     {3, CmdLayerDelete},
    {4, CmdLayerQuery},          {5, CmdClipboardCopy},     {6, CmdClipboardPaste},   {7, CmdCsvLoad},
    {8, CmdCsvCount},            {9, CmdNoOp},              {10, CmdDialogBox},       {11, CmdElse},
    {12, CmdExit},               {13, CmdMissingObjectReport}, {14, CmdArgsOnly14},   {15, CmdFile},
    {16, CmdFileQuery},          {17, CmdFlashPlay},        {18, CmdFlashClose},      {19, CmdFlashQuery},
    {20, CmdDeclareFloat},       {21, CmdTextStyle},        {22, CmdTextStyleQuery},  {23, CmdFrameRate},
    {28, CmdGoto},               {29, CmdGosub},            {30, CmdIf},              {31, CmdIfJumpEnd},
    {32, CmdIfBreak},            {33, CmdIfRepeat},         {34, CmdIfEnd},           {35, CmdInputEnable},
    {36, CmdDeclareInt},         {37, CmdNoOp},             {38, CmdLabelExists},     {39, CmdAssign},
    {40, CmdSaveDataLoad},       {41, CmdLoop},             {42, CmdLoopBreak},       {43, CmdLoopContinue},
    {44, CmdLoopEnd},            {46, CmdMath},             {47, CmdProjection},      {48, CmdMenuSet},
    {49, CmdMenuShow},           {50, CmdMenuDelete},       {51, CmdMenuQuery},       {52, CmdArgsOnly52},
    {53, CmdArgsOnly53},         {54, CmdArgsOnly54},       {55, CmdMouseCursor},     {56, CmdMoviePlay},
    {57, CmdMovieStop},          {58, CmdMovieQuery},       {59, CmdArgsOnly59},      {60, CmdNoOp},
    {61, CmdRegistryRead},       {62, CmdReturn},           {63, CmdNoOp},            {64, CmdMessageEnd},
    {65, CmdNoOp},               {66, CmdNoOp},             {67, CmdNoOp},            {69, CmdSaveDataWrite},
    {70, CmdSaveDataDiscard},    {71, CmdArgsOnly71},       {72, CmdSoundSet},        {73, CmdSoundDelete},
    {74, CmdSoundQuery},         {75, CmdDeclareString},    {76, CmdPauseSettings},   {77, CmdThreadSet},
    {78, CmdThreadEnd},          {79, CmdThreadQuery},      {80, CmdMessageControl},  {81, CmdMessageQuery},
    {82, CmdTrayIcon},           {83, CmdArgsOnly83},       {84, CmdVarEdit},         {85, CmdVarQuery},
    {86, CmdMessageAppendValue}, {87, CmdWait},             {88, CmdWindowSet},       {89, CmdWindowHide},
    {90, CmdWindowQuery},        {91, CmdMessageAppendText}, {92, CmdJpegContainerShow},
    {93, CmdJpegContainerRelease}, {94, CmdJpegContainerQuery},
};

// The value of a parameter when the instruction gives it.
bool GivenValue(int param, int64_t* value)
{
    const uint8_t position = g_commandArgs.argPosition[param];
    if (!position) return false;
    *value = g_commandArgs.intValue[position];
    return true;
}

}  // namespace

void FillCommandHandlers()
{
    for (CommandHandler& h : g_commandHandlers) h = CmdUnknown;
    for (const SlotHandler& s : FIXED_HANDLERS) g_commandHandlers[s.slot] = s.handler;
}

int ReadCommandArgsOnly(uint8_t slot) { return FetchCommandArgs(slot) != 0 ? -1 : 0; }

int CmdArgsOnly0() { return ReadCommandArgsOnly(SLOT_ARGS_ONLY_0); }
int CmdArgsOnly14() { return ReadCommandArgsOnly(SLOT_ARGS_ONLY_14); }
int CmdArgsOnly83() { return ReadCommandArgsOnly(SLOT_ARGS_ONLY_83); }

int CmdNoOp() { return 0; }

int CmdUnknown()
{
    ReportErrorAtLine(ERR_UNKNOWN_COMMAND, 1);
    return -1;
}

int CmdWait()
{
    if (FetchCommandArgs(SLOT_WAIT) != 0) return -1;
    ScriptThread* thread = g_currentThread;
    int64_t value = 0;
    if (GivenValue(0, &value) && value != 0) {
        thread->waitFrames = int32_t(uint32_t(uint64_t(value)));
        return -1;
    }
    if (GivenValue(1, &value) && value != 0) {
        // 0 means no wait: a wake time that comes out as 0 waits until 1.
        const uint32_t until = ClockNowMs() + uint32_t(uint64_t(value));
        thread->waitUntil = until ? until : 1;
        return -1;
    }
    return 0;
}

int CmdMissingObjectReport()
{
    if (FetchCommandArgs(SLOT_MISSING_OBJECT_REPORT) != 0) return -1;
    for (int p = 2; p < PARAM_SLOTS; p++) {
        int64_t value = 0;
        if (GivenValue(p, &value)) g_reportMissingObject[p - 1] = uint8_t(uint64_t(value));
    }
    return 0;
}
