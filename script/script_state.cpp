/*
 * Gives the script position to name for the running thread and the parameter count of a command
 * slot. Both check their indexes against the shared tables before reading.
 */
#include "script/types.h"

bool CurrentScriptLocation(const char** file, int32_t* line)
{
    const ScriptThread* thread = g_currentThread;
    if (!thread || !g_scriptFileNames) return false;
    if (int32_t(thread->fileNumber) >= g_scriptFileCount) return false;
    const char* name = g_scriptFileNames[thread->fileNumber];
    if (!name) return false;
    *file = name;
    *line = 0;
    // The scheduler stores the instruction before calling its handler, so this names the one now
    // running; without a line table the line stays 0.
    if (thread->lineTable && g_currentInstruction >= 0 && g_currentInstruction < thread->lineCount)
        *line = thread->lineTable[g_currentInstruction];
    return true;
}

uint32_t DeclaredParamCount(uint32_t slot)
{
    if (slot >= g_commandNames.size() || slot >= g_commandParamCounts.size()) return 0;
    if (slot >= g_commandParamNames.size() || slot >= g_commandParamTypes.size() ||
        slot >= g_commandParamChecks.size())
        return 0;
    // The smallest length wins, so an index below the result fits all three rows: a count of 5
    // with 3 checks gives 3.
    size_t count = g_commandParamCounts[slot];
    for (size_t rows : {g_commandParamNames[slot].size(), g_commandParamTypes[slot].size(),
                        g_commandParamChecks[slot].size()})
        count = rows < count ? rows : count;
    return uint32_t(count);
}

bool CommandDeclaresParam(uint32_t slot, uint32_t paramIndex) { return paramIndex < DeclaredParamCount(slot); }
