// Script-thread records: a new thread's defaults.
#include "core/object_tree.h"
#include "script/types.h"

ScriptThread* CreateScriptThread(ObjectNode* node)
{
    if (!node) return nullptr;
    ScriptThread* thread = NewZeroedRecord<ScriptThread>();
    if (!thread) return nullptr;
    // The scheduler skips a thread unless these two share a set bit, so the zeroed record alone
    // would never run.
    thread->enabled = 1;
    thread->enabled2 = 1;
    node->payload = thread;
    return thread;
}
