// The dispatch table made from the registered command table, and the small commands of the script
// machine: wait, the no-op, the unknown slot and the missing-object report switches.
#include "script/dispatch.h"

#include <array>
#include <utility>

#include "core/errors.h"
#include "script/missing_object_reports.h"
#include "platform/clock.h"
#include "script/args.h"
#include "script/command_table.h"
#include "script/flow.h"
#include "script/project.h"
#include "script/variables.h"

CommandHandler g_commandHandlers[COMMAND_SLOTS] = {};

namespace {

const CommandRow* g_commandRows = nullptr;
size_t g_commandRowCount = 0;

// For every slot, a handler that reads and checks that slot's arguments only.
template <size_t... Slot>
constexpr std::array<CommandHandler, COMMAND_SLOTS> MakeArgsOnlyHandlers(std::index_sequence<Slot...>)
{
    return {[]() -> int { return ReadCommandArgsOnly(uint8_t(Slot)); }...};
}
constexpr std::array<CommandHandler, COMMAND_SLOTS> ARGS_ONLY_HANDLERS =
    MakeArgsOnlyHandlers(std::make_index_sequence<COMMAND_SLOTS>());

// The value of a parameter when the instruction gives it.
bool GivenValue(int param, int64_t* value)
{
    const uint8_t position = g_commandArgs.argPosition[param];
    if (!position) return false;
    *value = g_commandArgs.intValue[position];
    return true;
}

}  // namespace

void SetCommandTable(const CommandRow* rows, size_t count)
{
    g_commandRows = rows;
    g_commandRowCount = rows ? count : 0;
}

const CommandRow* CommandTableRows(size_t* count)
{
    *count = g_commandRowCount;
    return g_commandRows;
}

void FillCommandHandlers()
{
    for (CommandHandler& h : g_commandHandlers) h = CmdUnknown;
    for (size_t n = 0; n < g_commandRowCount; n++) {
        const CommandRow& row = g_commandRows[n];
        if (row.slot >= COMMAND_SLOTS) continue;
        g_commandHandlers[row.slot] = row.handler ? row.handler : ARGS_ONLY_HANDLERS[row.slot];
    }
}

int ReadCommandArgsOnly(uint8_t slot) { return FetchCommandArgs(slot) != 0 ? -1 : 0; }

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
