// Thread set: makes a thread at a start label or restarts one there, sets its priority (the node's sort
// key), start parameters and enable flags, and loads a state string into it.
#include <cstring>

#include "core/errors.h"
#include "core/object_tree.h"
#include "script/arg_access.h"
#include "script/command_slots.h"
#include "script/flow.h"
#include "script/project.h"
#include "script/scheduler.h"
#include "script/thread_commands.h"
#include "script/thread_find.h"

namespace {

constexpr int PARAM_PATH = 0, PARAM_ENABLED = 1, PARAM_ENABLED2 = 2, PARAM_PRIORITY = 3;
constexpr int PARAM_INTS = 4, PARAM_REALS = 14, PARAM_LABEL = 34, PARAM_STATE = 35, PARAM_RERUN = 37;

// The priority argument applied to the base with its operator: a result of -, * or / below 1 is 1; the
// key is the low 32 bits, signed.
int64_t Priority(int64_t base)
{
    const int32_t op = ArgOp(PARAM_PRIORITY);
    int64_t key = ApplyArgOperator(op, base, ArgInt(PARAM_PRIORITY));
    if (op >= 2 && op <= 4 && key < 1) key = 1;
    return int32_t(uint32_t(uint64_t(key)));
}

const char* CommandName() { return CommandNameOf(SLOT_THREAD_SET); }

// A new leaf node named by the path's last component, inserted by its key, with a new thread record.
ObjectNode* MakeThreadNode(const char* path, int64_t key)
{
    ObjectNode* parent = FindParentNodeByPath(path, g_treeRoots[TREE_THREADS]);
    if (!parent) return nullptr;
    size_t length = 0;
    const char* name = LastPathComponent(path, &length);
    ObjectNode* node = AllocTreeNode(name, length, 0);
    if (!node) return nullptr;
    if (!CreateScriptThread(node)) {
        FreeTreeNode(node);
        return nullptr;
    }
    InsertChildSorted(parent, node, key);
    return node;
}

// Starts the thread at the label: its file entered, the start parameters cleared and the given ones set.
int StartAtLabel(ScriptThread* t, const LabelRecord& label)
{
    if (EnterScriptFile(t, label.fileNumber) != 0) return -1;
    t->ip = int32_t(label.ip);
    for (int p = 0; p < THREAD_PARAMS; p++) {
        t->threadIntParam[p] = ArgGiven(PARAM_INTS + p) ? ArgInt(PARAM_INTS + p) : 0;
        t->threadRealParam[p] = ArgGiven(PARAM_REALS + p) ? double(ArgInt(PARAM_REALS + p)) : 0.0;
        t->threadTextParam[p].clear();
    }
    return 0;
}

// Loads the state string; a reported load goes on with the command. -1 only when the thread's new file
// cannot be entered.
int LoadState(ScriptThread* t)
{
    const char* text = ArgText(PARAM_STATE);
    const uint16_t before = t->fileNumber;
    if (LoadThreadState(text, std::strlen(text), t) < 0) return -1;
    if (t->fileNumber != before || !t->handlerTables[1]) return EnterScriptFile(t, t->fileNumber);
    return 0;
}

}  // namespace

int CmdThreadSet()
{
    if (FetchCommandArgs(SLOT_THREAD_SET) != 0) return -1;
    const char* given = ArgText(PARAM_PATH);
    ThreadPath path;
    ObjectNode* node = g_currentThreadNode;
    if (given[0]) {
        if (FindThreadPath(given, &path) != 0) return -1;
        if (path.kind == 1) {
            ReportErrorAtLineF(ERR_THREAD_FOLDER_PATH, 1, CommandName(), given);
            return -1;
        }
        node = path.node;
    }
    int64_t key = -1;
    if (ArgGiven(PARAM_PRIORITY)) {
        key = Priority(node ? node->sortKey : 1);
        if (node) SetNodeSortKey(node, key);
    }
    if (!node && !ArgGiven(PARAM_LABEL)) {
        ReportErrorAtLineF(ERR_NO_THREAD, 1, CommandName(), given);
        return -1;
    }
    if (ArgGiven(PARAM_LABEL)) {
        const char* name = ArgText(PARAM_LABEL);
        const size_t length = std::strlen(name);
        const int32_t label = length < LABEL_NAME_BYTES ? FindLabel(name, length) : -1;
        if (label < 0) {
            ReportErrorAtLineF(ERR_NO_LABEL, 1, name);
            return -1;
        }
        if (!node && !(node = MakeThreadNode(path.resolved, key == -1 ? 1 : key))) return -1;
        if (!node->payload && !CreateScriptThread(node)) return -1;
        if (StartAtLabel(static_cast<ScriptThread*>(node->payload), g_labelTable[size_t(label)]) != 0) return -1;
    }
    ScriptThread* t = static_cast<ScriptThread*>(node->payload);
    if (!t) return 0;
    if (ArgGiven(PARAM_ENABLED)) t->enabled = uint8_t(ArgInt(PARAM_ENABLED));
    if (ArgGiven(PARAM_ENABLED2)) t->enabled2 = uint8_t(ArgInt(PARAM_ENABLED2));
    if (ArgGiven(PARAM_STATE) && LoadState(t) != 0) return -1;
    if (ArgGiven(PARAM_RERUN)) {
        g_rerunScheduler = 1;
        if (ArgGiven(PARAM_PRIORITY)) SetNodeSortKey(node, Priority(node->sortKey));
    }
    return 0;
}
