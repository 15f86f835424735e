// The fetched arguments of the current instruction by parameter index (argument id), for the handlers
// that read them after FetchCommandArgs, and the names of a command and its parameters for reports.
#pragma once
#include <cstdint>

#include "script/args.h"
#include "script/types.h"

// Whether the argument is given; its integer value, operator and text (position 0, "not given", reads as
// 0 and the empty text).
inline bool ArgGiven(int id) { return g_commandArgs.argPosition[id] != 0; }
inline int64_t ArgInt(int id) { return g_commandArgs.intValue[g_commandArgs.argPosition[id]]; }
inline int32_t ArgOp(int id) { return g_commandArgs.assignOp[g_commandArgs.argPosition[id]]; }
inline const char* ArgText(int id)
{
    const char* text = g_commandArgs.text[g_commandArgs.argPosition[id]];
    return text ? text : "";
}
// The variable element a reference argument names.
inline int32_t ArgVarId(int id) { return g_commandArgs.varId[g_commandArgs.argPosition[id]]; }
inline int32_t ArgVarElement(int id) { return g_commandArgs.varElement[g_commandArgs.argPosition[id]]; }

// The command's name from its definition, "" without one.
inline const char* CommandNameOf(uint32_t slot)
{
    return slot < g_commandNames.size() && g_commandNames[slot] ? g_commandNames[slot] : "";
}

// The name of a command's parameter from its definition, "" without one.
inline const char* ParamNameOf(uint32_t slot, uint32_t param)
{
    if (slot >= g_commandParamNames.size() || param >= g_commandParamNames[slot].size()) return "";
    const char* name = g_commandParamNames[slot][param];
    return name ? name : "";
}
