/*
 * Sets up the script engine's global state for a test, boots a written project and runs its
 * threads pass by pass. The constructor fills the engine's tables and makes the thread tree;
 * scripts and variables are then collected in the project, Boot writes and loads them, and Pass or
 * RunUntilQuit runs them. The tree, the quit flag and the error text are globals, so only one
 * world may exist at a time.
 */
#include "tests/support/project_world.h"

#include <algorithm>
#include <vector>

#include <cstdlib>
#include <cstring>

#include "core/errors.h"
#include "shell/frame.h"
#include "core/object_tree.h"
#include "core/startup.h"
#include "shell/process_shell.h"
#include "resource/pack_index.h"
#include "script/args.h"
#include "script/expr.h"
#include "script/project.h"
#include "script/scheduler.h"
#include "script/variables.h"
#include "shell/subsystem_calls.h"

namespace {

// Every node the world made, linked or not, freed with its thread record at the end.
std::vector<ObjectNode*> g_worldNodes;

// The destructor tells the world's own nodes from those the scripts made by this list, so a node
// made here must pass through it.
ObjectNode* Track(ObjectNode* node)
{
    if (node) g_worldNodes.push_back(node);
    return node;
}

// The thread nodes under `node` that the scripts made (thread set), innermost first.
void CollectUntracked(ObjectNode* node, std::vector<ObjectNode*>& out)
{
    for (ObjectNode* child = node->firstChild; child; child = child->nextSibling) {
        CollectUntracked(child, out);
        if (std::find(g_worldNodes.begin(), g_worldNodes.end(), child) == g_worldNodes.end()) out.push_back(child);
    }
}

}  // namespace

ProjectWorld::ProjectWorld()
{
    RegisterSubsystemCalls();
    InitUnscrambleTables();
    RegisterAssignOps();
    RegisterExprOpcodes(1);
    FillExprEvalTables();
    InitPathSpecialChars();
    ObjectNode* root = Track(AllocTreeNode("", 0, 0));
    root->payload = NewZeroedRecord<ScriptThread>();
    g_treeRoots[TREE_THREADS] = root;
    ObjectNode* unnamed = Track(CreateNode(root, "", 100, 1));
    CreateScriptThread(unnamed);
    ObjectNode* main = Track(CreateNode(root, "SYSTEM", 100, 0));
    CreateScriptThread(main)->isMainThread = 1;
    // These globals outlive a world: a quit flag left from an earlier one would make RunUntilQuit
    // return 0 at once.
    g_quitRequested = 0;
    g_errorMessageText[0] = '\0';
    g_exprTextCutReported = 0;
}


ProjectWorld::~ProjectWorld()
{
    g_currentThread = nullptr;
    g_currentThreadNode = nullptr;
    // The list is complete before the first node is freed, because the walk follows the links of
    // live nodes and looks them up in g_worldNodes.
    std::vector<ObjectNode*> made;
    if (g_treeRoots[TREE_THREADS]) CollectUntracked(g_treeRoots[TREE_THREADS], made);
    g_treeRoots[TREE_THREADS] = nullptr;
    for (ObjectNode* node : made) {
        delete static_cast<ScriptThread*>(node->payload);
        node->parent = nullptr;
        FreeTreeNode(node);
    }
    for (ObjectNode* node : g_worldNodes) {
        delete static_cast<ScriptThread*>(node->payload);
        node->parent = nullptr;
        FreeTreeNode(node);
    }
    g_worldNodes.clear();
}

void ProjectWorld::AddScript(const ScriptAssembler& script, const std::string& name)
{
    // The index in project.scripts becomes the file number for the labels, the list entry and the
    // default name alike: the first script is number 0, "script0.txt". The labels are changed in
    // copies, so the assembler keeps its own.
    const uint32_t number = uint32_t(project.scripts.size());
    project.scripts.push_back(script.Build());
    for (LabelDef label : script.labels) {
        label.file = uint16_t(number);
        project.labels.labels.push_back(label);
    }
    project.list.entries.push_back({number, name.empty() ? "script" + std::to_string(number) + ".txt" : name});
}

void ProjectWorld::DeclareInt(uint16_t id, int64_t value, std::vector<uint32_t> dims)
{
    InitialValue v = DeclaredVariable(id, VAR_INT, std::move(dims));
    v.intValue = value;
    project.initialValues.push_back(v);
}

void ProjectWorld::DeclareReal(uint16_t id, double value)
{
    InitialValue v;
    v.id = id;
    v.type = VAR_REAL;
    v.realValue = value;
    project.initialValues.push_back(v);
}

void ProjectWorld::DeclareText(uint16_t id, const std::string& value)
{
    InitialValue v;
    v.id = id;
    v.type = VAR_TEXT;
    v.text.Text(value);
    project.initialValues.push_back(v);
}

void ProjectWorld::Write() { WriteProject(folder, project); }

int ProjectWorld::BootWritten() { return BootScripts(); }

int ProjectWorld::Boot()
{
    Write();
    return BootWritten();
}

ObjectNode* ProjectWorld::ThreadRoot() const { return g_treeRoots[TREE_THREADS]; }

ScriptThread* ProjectWorld::Main() const
{
    ObjectNode* node = FindNodeByPath(ThreadRoot(), "SYSTEM", 0);
    return node ? static_cast<ScriptThread*>(node->payload) : nullptr;
}

ObjectNode* ProjectWorld::AddThread(const std::string& name, int64_t key, const std::string& label,
                                    ObjectNode* parent, bool isFolder)
{
    ObjectNode* node = Track(AllocTreeNode(name.c_str(), name.size(), isFolder ? 1 : 0));
    InsertChildSorted(parent ? parent : ThreadRoot(), node, key);
    ScriptThread* thread = CreateScriptThread(node);
    if (!label.empty()) {
        // An unknown label leaves the thread without a script. Otherwise the file is the one the
        // label's entry names, and ip is set only once that file was entered.
        const int32_t index = FindLabel(label.data(), label.size());
        if (index >= 0 && EnterScriptFile(thread, g_labelTable[size_t(index)].fileNumber) == 0)
            thread->ip = int32_t(g_labelTable[size_t(index)].ip);
    }
    return node;
}

void ProjectWorld::Pass()
{
    g_frameCounter += 1;
    RunScriptThreads(ThreadRoot());
}

// A quit in the third pass returns 3, and one already requested returns 0. A return of limit can
// still mean a quit in the last pass, so g_quitRequested decides.
int ProjectWorld::RunUntilQuit(int limit)
{
    int passes = 0;
    while (!g_quitRequested && passes < limit) {
        Pass();
        passes++;
    }
    return passes;
}

int32_t ProjectWorld::LastError()
{
    // The last '#' counts, and atoi stops at the first character that is no digit: "#101010" gives
    // 101010.
    const char* mark = std::strrchr(g_errorMessageText, '#');
    return mark ? int32_t(std::atoi(mark + 1)) : 0;
}

std::string ProjectWorld::LastMessage() { return g_errorMessageText; }
