/*
 * Reads the running thread's loop, call and return state for the three general getters, which ask
 * here before trying their own rows. A true result means the id is served, even when a missing
 * thread or bad sub-index leaves the value at 0 or empty, so the caller must stop there. Level
 * picks the stack row and ValidSlot guards the column.
 */
#include "script/system_values_flow.h"

#include <cstring>

#include "core/object_tree.h"
#include "script/project.h"
#include "script/variables.h"

namespace {

// Slot 0 is refused, so the sub-index is used directly as the array index, unlike the start
// parameters, which subtract one.
bool ValidSlot(int32_t n) { return n >= 1 && n < CALL_SLOTS; }

// The level whose call parameters (returned = false) or last return values (true) are read, or -1.
int Level(bool returned)
{
    const ScriptThread* t = g_currentThread;
    if (!t) return -1;
    // Return values lie one level above the current depth: at depth 2, parameters are read from
    // level 2 and return values from level 3. At the last level the latter has no row and gives
    // -1.
    const int level = t->callDepth + (returned ? 1 : 0);
    return level >= 0 && level < THREAD_STACK_LEVELS ? level : -1;
}

void CopyText(char* buffer, size_t size, const std::string& text)
{
    // A size of 0 would wrap in size - 1, so the buffer needs at least one byte.
    const size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

}  // namespace

bool GetFlowSystemInt(int32_t id, int32_t n, int64_t* out)
{
    const ScriptThread* t = g_currentThread;
    *out = 0;
    switch (id) {
    case LOOP_COUNTER_ID: *out = LoopCounterOf(t); return true;
    case 49: *out = 999; return true;
    case CALL_INT_ID:
    case RETURN_INT_ID: {
        const int level = Level(id == RETURN_INT_ID);
        // Level is -1 without a thread, so this test also keeps t from being used when null.
        if (level >= 0 && ValidSlot(n))
            *out = id == RETURN_INT_ID ? t->returnInt[level][n] : t->callIntParam[level][n];
        return true;
    }
    case 76: *out = SCRIPT_DATA_VERSION; return true;
    case 89: *out = int64_t(g_scriptTotalsWord); return true;
    case 91: {
        const ObjectNode* root = g_treeRoots[TREE_THREADS];
        *out = root ? root->childCount : 0;
        return true;
    }
    default: return false;
    }
}

bool GetFlowSystemFloat(int32_t id, int32_t n, double* out)
{
    *out = 0.0;
    if (id != 51 && id != 55) return false;
    const int level = Level(id == 55);
    const ScriptThread* t = g_currentThread;
    if (level >= 0 && ValidSlot(n)) *out = id == 55 ? t->returnReal[level][n] : t->callRealParam[level][n];
    return true;
}

bool GetFlowSystemString(int32_t id, int32_t n, char* buffer, size_t size)
{
    // Emptied before the id is looked at, so even a false answer leaves a terminated text.
    buffer[0] = '\0';
    const ScriptThread* t = g_currentThread;
    if (id == 90) {
        const ObjectNode* node = g_currentThreadNode;
        if (t && node && node->name) CopyText(buffer, size, node->name);
        return true;
    }
    if (id != 52 && id != 56) return false;
    const int level = Level(id == 56);
    if (level >= 0 && ValidSlot(n)) CopyText(buffer, size, id == 56 ? t->returnText[level][n] : t->callTextParam[level][n]);
    return true;
}
