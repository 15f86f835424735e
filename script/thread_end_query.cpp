// Thread end (the node leaves the thread tree; node and record stay allocated) and thread query (one
// property of a thread, or its state string, into a variable element).
#include <cstring>
#include <vector>

#include "core/errors.h"
#include "core/object_tree.h"
#include "script/arg_access.h"
#include "script/command_slots.h"
#include "script/project.h"
#include "script/thread_commands.h"
#include "script/thread_find.h"
#include "script/variables.h"

namespace {

// Ended threads: their nodes and records stay allocated, and reachable, for the rest of the run.
std::vector<ObjectNode*>* g_endedThreads = new std::vector<ObjectNode*>();

void EndThread(ObjectNode* node)
{
    UnlinkTreeNode(node);
    g_endedThreads->push_back(node);
}

int ReportMainThread()
{
    ReportErrorAtLineF(ERR_END_MAIN_THREAD, 1, CommandNameOf(SLOT_THREAD_END));
    return -1;
}

int32_t LineOf(const ScriptThread& t, int64_t instruction)
{
    return t.lineTable && instruction >= 0 && instruction < t.lineCount ? t.lineTable[instruction] : 0;
}

const char* FileName(uint16_t n)
{
    return g_scriptFileNames && n < g_scriptFileCount && g_scriptFileNames[n] ? g_scriptFileNames[n] : "";
}

// The query's view of a thread: its node, its current line and its outer line and file.
struct Target {
    const ObjectNode* node;
    const ScriptThread* t;
    int32_t line, outerLine;
    uint16_t outerFile;
};

Target Describe(const ObjectNode* node, bool running)
{
    const ScriptThread* t = static_cast<const ScriptThread*>(node->payload);
    Target target{node, t, 0, 0, t->fileNumber};
    // Another thread's line is the one of its last executed instruction, when that lies in its file.
    target.line = running ? LineOf(*t, g_currentInstruction) : LineOf(*t, int64_t(t->ip) - 1);
    target.outerLine = t->callDepth > 0 ? int32_t(t->returnLine[0]) : target.line;
    if (t->callDepth > 0) target.outerFile = t->returnFile[0];
    return target;
}

// The selectors in the order they are looked at.
constexpr int SELECTORS[] = {2, 3, 4, 5, 6, 9, 8, 11, 12, 13, 16, 17, 18, 7, 10, 19};

int StoreState(const Target& target, int32_t id, int32_t element)
{
    std::vector<char> buffer(ThreadStateLength(*target.t));
    const int64_t length = MakeThreadState(buffer.data(), target.t);
    if (length < 0) return -1;
    SetVarElementStringN(id, element, buffer.data(), size_t(length));
    return 0;
}

int StoreSelected(int selector, const Target& target, int32_t id, int32_t element)
{
    const ScriptThread& t = *target.t;
    const ScriptVariable* var = FindVariable(id);
    const bool text = var && var->type == VAR_TEXT;
    switch (selector) {
    case 2: SetVarElementInt(id, element, 1); return 0;
    case 3: SetVarElementInt(id, element, t.enabled); return 0;
    case 4: SetVarElementInt(id, element, t.enabled2); return 0;
    case 5: SetVarElementInt(id, element, target.node->sortKey); return 0;
    case 6: if (text) SetVarElementString(id, element, FileName(t.fileNumber)); return 0;
    case 9: if (text) SetVarElementString(id, element, FileName(target.outerFile)); return 0;
    case 8: SetVarElementInt(id, element, target.line); return 0;
    case 11: SetVarElementInt(id, element, target.outerLine); return 0;
    case 12: SetVarElementInt(id, element, t.textBlockRef[0]); return 0;
    case 13: SetVarElementInt(id, element, t.textBlockRef[1]); return 0;
    case 16: SetVarElementInt(id, element, t.ifDepth); return 0;
    case 17: SetVarElementInt(id, element, t.callDepth); return 0;
    case 18: SetVarElementInt(id, element, t.loopDepth); return 0;
    case 7: SetVarElementInt(id, element, t.fileNumber); return 0;
    case 10:
        SetVarElementInt(id, element, target.outerFile);
        return ArgGiven(19) ? StoreSelected(19, target, id, element) : 0;
    case 19: return text ? StoreState(target, id, element) : 0;
    default: return 0;
    }
}

}  // namespace

int CmdThreadEnd()
{
    if (FetchCommandArgs(SLOT_THREAD_END) != 0) return -1;
    const char* given = ArgText(0);
    if (!given[0]) {
        if (g_currentThread->isMainThread) return ReportMainThread();
        EndThread(g_currentThreadNode);
        return -1;
    }
    ThreadPath path;
    if (FindThreadPath(given, &path) != 0) return -1;
    if (std::strcmp(path.resolved, "SYSTEM") == 0) return ReportMainThread();
    if (!path.node) {
        ReportErrorAtLineF(ERR_NO_THREAD, 1, CommandNameOf(SLOT_THREAD_END), given);
        return -1;
    }
    // The running thread may end itself so: it goes on to the end of its slice.
    EndThread(path.node);
    return 0;
}

int CmdThreadQuery()
{
    if (FetchCommandArgs(SLOT_THREAD_QUERY) != 0) return -1;
    if (!ArgGiven(1)) return 0;
    const int32_t id = ArgVarId(1), element = ArgVarElement(1);
    const char* given = ArgText(0);
    const ObjectNode* node = g_currentThreadNode;
    if (given[0]) {
        ThreadPath path;
        const int found = FindThreadPath(given, &path);
        if (found != 0 && path.kind < 0) return -1;
        node = path.node;
    }
    if (!node || !node->payload) {
        SetVarElementEmpty(id, element);
        return 0;
    }
    const Target target = Describe(node, node == g_currentThreadNode);
    for (int selector : SELECTORS)
        if (ArgGiven(selector)) return StoreSelected(selector, target, id, element) == 0 ? 0 : -1;
    return 0;
}
