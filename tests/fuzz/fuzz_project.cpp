// Fuzzes the compiled project files and a run of what they hold: the files of the input (project_bundle.h)
// are written under ovbin\, loaded and linked by the boot, and when it boots the main thread runs for a
// bounded number of scheduler passes on the four trees as start-up makes them, made afresh for each
// input and freed after it. A script that never yields (a jump to itself) would hold one pass for ever,
// so a watchdog thread sets the quit request, which ends the pass, once an input has run RUN_LIMIT_MS.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "core/errors.h"
#include "core/object_tree.h"
#include "core/startup.h"
#include "core/window_record.h"
#include "graphics/layer.h"
#include "graphics/message_text.h"
#include "script/args.h"
#include "script/expr.h"
#include "script/project.h"
#include "script/scheduler.h"
#include "script/variables.h"
#include "shell/frame.h"
#include "shell/menu_item.h"
#include "shell/root_objects.h"
#include "sound/sound_channel.h"
#include "sound/sound_thread.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/project_bundle.h"

namespace {

constexpr int PASSES = 40;
constexpr int64_t RUN_LIMIT_MS = 100;

using Clock = std::chrono::steady_clock;
std::atomic<int64_t> g_runStartedMs{0};  // 0: no run under way

int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count() + 1;
}

void Watchdog()
{
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const int64_t started = g_runStartedMs.load();
        if (started != 0 && NowMs() - started > RUN_LIMIT_MS) g_quitRequested = 1;
    }
}

// Frees a node's children and then the node, with the payload of its tree's type.
void FreeSubtree(ObjectNode* node, int tree)
{
    for (ObjectNode* child = node->firstChild; child;) {
        ObjectNode* next = child->nextSibling;
        FreeSubtree(child, tree);
        child = next;
    }
    switch (tree) {
    case TREE_MENUS: delete static_cast<MenuItemRecord*>(node->payload); break;
    case TREE_THREADS: delete static_cast<ScriptThread*>(node->payload); break;
    case TREE_SOUNDS: delete static_cast<SoundChannel*>(node->payload); break;
    }
    node->payload = nullptr;
    node->parent = nullptr;
    node->firstChild = node->lastChild = nullptr;
    FreeTreeNode(node);
}

// The layers go through the engine's own deletion, which releases shared records once and clears what
// points at a deleted layer (the message target, the window roots); the root's record is no node's share.
void FreeLayers(ObjectNode* root)
{
    FreeLayerChildren(root);
    delete static_cast<LayerRecord*>(root->payload);
    root->payload = nullptr;
    root->firstChild = root->lastChild = nullptr;
    FreeTreeNode(root);
}

void FreeTrees()
{
    g_currentThread = nullptr;
    g_currentThreadNode = nullptr;
    if (g_treeRoots[TREE_SOUNDS]) {
        std::lock_guard<std::mutex> lock(g_engineLock);
        UnloadSoundTree(g_treeRoots[TREE_SOUNDS]->firstChild);
    }
    for (int tree = 0; tree < TREE_COUNT; tree++) {
        if (g_treeRoots[tree] && tree == TREE_LAYERS) FreeLayers(g_treeRoots[tree]);
        else if (g_treeRoots[tree]) FreeSubtree(g_treeRoots[tree], tree);
        g_treeRoots[tree] = nullptr;
    }
    g_windowRecords[0]->rootLayer = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzGame();
    RegisterAssignOps();
    RegisterExprOpcodes(1);
    FillExprEvalTables();
    if (AllocWindowRecords() != 0) std::abort();
    g_windowRecords[0]->width = 640;
    g_windowRecords[0]->height = 480;
    std::thread(Watchdog).detach();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ProjectBundle bundle = SplitProjectBundle(data, size);
    for (size_t i = 0; i < PROJECT_FILE_COUNT; i++) {
        if (bundle.present[i]) FuzzWrite(PROJECT_FILE_NAMES[i], bundle.files[i].data(), bundle.files[i].size());
        else FuzzRemove(PROJECT_FILE_NAMES[i]);
    }
    FuzzResetReports();
    // The message state starts afresh for each input, as at start-up.
    if (CreateMessageText() != 0 || CreateRootObjects() != 0) std::abort();
    g_runStartedMs = NowMs();
    if (BootScripts() == 0) {
        for (int pass = 0; pass < PASSES && !g_quitRequested; pass++) {
            g_frameCounter += 1;
            RunScriptThreads(g_treeRoots[TREE_THREADS]);
        }
    }
    g_runStartedMs = 0;
    FreeTrees();
    return 0;
}
