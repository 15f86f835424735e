// The four object trees as start-up makes them.
#include "shell/root_objects.h"

#include "shell/menu_item.h"
#include "core/object_tree.h"
#include "core/window_record.h"
#include "graphics/layer.h"
#include "script/types.h"
#include "sound/sound_channel.h"

namespace {

// An unnamed root holding a zeroed record of its tree's type.
template <class Record>
ObjectNode* MakeRoot(Record** record)
{
    ObjectNode* root = AllocTreeNode("", 0, 0);
    if (!root) return nullptr;
    *record = NewZeroedRecord<Record>();
    if (!*record) {
        FreeTreeNode(root);
        return nullptr;
    }
    root->payload = *record;
    return root;
}

int CreateLayerTree()
{
    LayerRecord* rootRecord = nullptr;
    g_treeRoots[TREE_LAYERS] = MakeRoot(&rootRecord);
    if (!g_treeRoots[TREE_LAYERS]) return -1;
    WindowRecord* window = g_windowRecords[0];
    rootRecord->width = window->width;
    rootRecord->height = window->height;

    LayerRecord* group = CreateGroupLayer("W0", window->width, window->height, 0);
    if (!group) return -1;
    window->rootLayer = FindNodeByPath(g_treeRoots[TREE_LAYERS], "W0", 1);
    // The window shows this layer: deleting it must clear the window's root layer.
    group->isWindowRoot = 1;
    return 0;
}

int CreateThreadTree()
{
    ScriptThread* rootRecord = nullptr;
    ObjectNode* root = g_treeRoots[TREE_THREADS] = MakeRoot(&rootRecord);
    if (!root) return -1;
    // The main thread follows the unnamed folder: equal keys keep the order of insertion.
    ObjectNode* folder = CreateNode(root, "", 100, 1);
    if (!folder || !CreateScriptThread(folder)) return -1;
    ObjectNode* main = CreateNode(root, "SYSTEM", 100, 0);
    ScriptThread* thread = main ? CreateScriptThread(main) : nullptr;
    if (!thread) return -1;
    thread->isMainThread = 1;
    return 0;
}

int CreateSoundTree()
{
    SoundChannel* rootRecord = nullptr;
    ObjectNode* root = g_treeRoots[TREE_SOUNDS] = MakeRoot(&rootRecord);
    if (!root) return -1;
    ObjectNode* folder = CreateNode(root, "S0", 1, 1);
    return folder && CreateSoundChannel(folder) ? 0 : -1;
}

int CreateMenuTree()
{
    MenuItemRecord* rootRecord = nullptr;
    ObjectNode* root = g_treeRoots[TREE_MENUS] = MakeRoot(&rootRecord);
    if (!root) return -1;
    ObjectNode* folder = CreateNode(root, "M0", 0, 1);
    return folder && AttachNamedRecord(folder, "M0") ? 0 : -1;
}

}  // namespace

int CreateRootObjects()
{
    if (CreateLayerTree() != 0) return -1;
    if (CreateThreadTree() != 0) return -1;
    if (CreateSoundTree() != 0) return -1;
    if (CreateMenuTree() != 0) return -1;
    return 0;
}
