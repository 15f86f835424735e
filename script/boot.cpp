// Booting the scripts: the project files in their order, the initial values, the labels, then the main
// thread "SYSTEM" started at the label "SYSTEM_START".
#include <cstring>

#include "core/errors.h"
#include "resource/error_text_file.h"
#include "core/object_tree.h"
#include "script/flow.h"
#include "script/project.h"

namespace {

// Brings the script side from nothing loaded to a main thread standing at its first instruction.
// BootScripts loads the tables in turn and stops at the first failure, then looks up the start
// label and the thread's tree node, and points that thread at the label's file and instruction. It
// answers 1 for a failed load, label or file step, and -1 when the tree has no usable main thread
// node.
constexpr char START_LABEL[] = "SYSTEM_START";
constexpr char MAIN_THREAD[] = "SYSTEM";

ObjectNode* FindMainThreadNode()
{
    ObjectNode* root = g_treeRoots[TREE_THREADS];
    if (!root) return nullptr;
    // The terminator is left out, giving 6 for "SYSTEM", because nameLength is compared with this
    // count.
    const size_t length = sizeof MAIN_THREAD - 1;
    const uint32_t hash = NodeNameHash(MAIN_THREAD, length, 0);
    for (ObjectNode* child = root->firstChild; child; child = child->nextSibling) {
        // The cheap tests come first; equal hashes do not prove equal names, so the bytes are
        // still compared below.
        if (child->isFolder || child->nameHash != hash || size_t(child->nameLength) != length) continue;
        if (std::memcmp(child->name, MAIN_THREAD, length) == 0 && child->payload) return child;
    }
    return nullptr;
}

}  // namespace

int BootScripts()
{
    if (LoadErrorTexts() != 0) return 1;
    if (LoadCommandTable() != 0 || LoadScriptTotals() != 0 || LoadScriptFileList() != 0) return 1;
    if (LoadVariableFile() != 0 || ApplyInitialValues(-1) != 0 || LoadLabelTable() != 0) return 1;
    const int32_t start = FindLabel(START_LABEL, sizeof START_LABEL - 1);
    if (start < 0) {
        ReportErrorF(ERR_NO_LABEL, 1, START_LABEL);
        return 1;
    }
    ObjectNode* node = FindMainThreadNode();
    if (!node) return -1;
    ScriptThread* thread = static_cast<ScriptThread*>(node->payload);
    const LabelRecord& label = g_labelTable[size_t(start)];
    if (EnterScriptFile(thread, label.fileNumber) != 0) return 1;
    if (SetThreadLabelDepths(thread, label, 0, 0) != 0) return 1;
    // The label's ip is an index within its own file, so it is set once that file has been
    // entered.
    thread->ip = int32_t(label.ip);
    return 0;
}
