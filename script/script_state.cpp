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
    if (thread->lineTable && g_currentInstruction >= 0 && g_currentInstruction < thread->lineCount)
        *line = thread->lineTable[g_currentInstruction];
    return true;
}

bool CommandDeclaresParam(uint32_t slot, uint32_t paramIndex)
{
    if (slot >= g_commandNames.size() || slot >= g_commandParamCounts.size()) return false;
    if (slot >= g_commandParamNames.size() || slot >= g_commandParamTypes.size() ||
        slot >= g_commandParamChecks.size())
        return false;
    return paramIndex < g_commandParamCounts[slot] && paramIndex < g_commandParamNames[slot].size() &&
           paramIndex < g_commandParamTypes[slot].size() && paramIndex < g_commandParamChecks[slot].size();
}
