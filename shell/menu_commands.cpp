// The menu-tree commands: set (make or change an item or folder), show (a popup of a folder), delete and
// query.
#include <cstring>

#include "common/sjis_lead.h"
#include "core/errors.h"
#include "core/object_tree.h"
#include "graphics/display_state.h"
#include "platform/input.h"
#include "script/args.h"
#include "script/arg_access.h"
#include "script/variables.h"
#include "shell/arg_node.h"
#include "shell/frame.h"
#include "shell/menu_handles.h"
#include "shell/menu_item.h"
#include "shell/system_commands.h"

namespace {

enum MenuSetArg { SET_PATH = 0, SET_TEXT = 1, SET_KEY = 2, SET_VISIBLE = 3, SET_ENABLED = 4, SET_CHECKED = 5,
                  SET_COMMAND = 6 };
enum MenuQueryArg { QUERY_OUT = 0, QUERY_PATH = 1, QUERY_TEXT = 2 };

// The selectors of the query in the order they are tested; the first one given decides.
constexpr int QUERY_SELECTORS[] = {3, 5, 6, 4, 7, 8, 2};

MenuItemRecord* ItemOf(ObjectNode* node) { return node ? static_cast<MenuItemRecord*>(node->payload) : nullptr; }

// The node a path argument names, leaf or folder by its trailing '/', with its parent. 0, or -1 after a
// report (a path refused, a missing folder on the way: 100230).
int FindMenuArg(int param, char* path, size_t size, ObjectNode** parent, ObjectNode** node, int32_t* kind)
{
    *parent = *node = nullptr;
    *kind = ResolveNodePath(path, size, ArgText(param), g_treeBasePaths[TREE_MENUS], 0);
    ObjectNode* root = g_treeRoots[TREE_MENUS];
    if (*kind < 0 || !root) return -1;
    *parent = FindParentNodeByPath(path, root);
    if (!*parent) return -1;
    *node = FindNodeByPath(root, path, *kind);
    return 0;
}

// A new item or folder under the parent, named by the path's last component, with the text and key.
ObjectNode* CreateMenuNode(ObjectNode* parent, const char* path, int32_t kind, int64_t key)
{
    size_t length = 0;
    const char* name = LastPathComponent(path, &length);
    ObjectNode* node = AllocTreeNode(name, length, uint8_t(kind));
    if (!node) return nullptr;
    InsertChildSorted(parent, node, key);
    if (!AttachNamedRecord(node, ArgText(SET_TEXT))) {
        UnlinkTreeNode(node);
        FreeTreeNode(node);
        return nullptr;
    }
    return node;
}

void SetItemText(MenuItemRecord* item, const char* text)
{
    const size_t n = SjisFitLength(text, MENU_TEXT_BYTES - 1);
    std::memcpy(item->text.get(), text, n);
    item->text[n] = '\0';
}

}  // namespace

void FreeMenuNode(ObjectNode* node)
{
    if (!node) return;
    UnlinkTreeNode(node);
    delete ItemOf(node);
    node->payload = nullptr;
    FreeTreeNode(node);
}

void DeleteMenuFolder(ObjectNode* node)
{
    if (!node) return;
    while (ObjectNode* child = node->firstChild) {
        if (child->firstChild) DeleteMenuFolder(child);
        else FreeMenuNode(child);
    }
    FreeMenuNode(node);
}

int CmdMenuSet()
{
    if (FetchCommandArgs(SLOT_MENU_SET) != 0) return -1;
    char path[PATH_SCRATCH_BYTES];
    ObjectNode *parent = nullptr, *node = nullptr;
    int32_t kind = 0;
    if (FindMenuArg(SET_PATH, path, sizeof path, &parent, &node, &kind) != 0) return -1;
    // The key by the argument's operator from the old key (1 for a new node); -=, *= and /= give at least 1.
    const int64_t key = ApplyArgOperatorClampMin(ArgOp(SET_KEY), node ? node->sortKey : 1, ArgInt(SET_KEY), 1);
    if (!node) {
        if (!ArgGiven(SET_TEXT)) {
            ReportErrorAtLineF(ERR_MENU_NO_TEXT, 1, CommandNameOf(SLOT_MENU_SET), path);
            return -1;
        }
        if (!ArgGiven(SET_KEY)) {
            ReportErrorAtLineF(ERR_MENU_NO_SORT_KEY, 1, CommandNameOf(SLOT_MENU_SET));
            return -1;
        }
        node = CreateMenuNode(parent, path, kind, key);
        if (!node) return -1;
    } else if (ArgGiven(SET_KEY)) {
        SetNodeSortKey(node, key);
    }
    MenuItemRecord* item = ItemOf(node);
    if (!item) return 0;
    if (ArgGiven(SET_TEXT)) SetItemText(item, ArgText(SET_TEXT));
    if (ArgGiven(SET_VISIBLE)) item->visible = ArgInt(SET_VISIBLE) != 0 ? 1 : 0;
    if (ArgGiven(SET_ENABLED)) item->enabled = int16_t(ArgInt(SET_ENABLED));
    if (ArgGiven(SET_CHECKED)) item->checked = ArgInt(SET_CHECKED) != 0 ? 1 : 0;
    if (ArgGiven(SET_COMMAND)) item->commandId = ArgInt(SET_COMMAND);
    return 0;
}

int CmdMenuShow()
{
    if (FetchCommandArgs(SLOT_MENU_SHOW) != 0) return -1;
    ObjectNode* node = nullptr;
    if (FindArgNodeAnyKind(0, TREE_MENUS, &node) != 0) return -1;
    if (!node || !ArgGiven(1) || ArgInt(1) != 1) return 0;
    BuildPopupMenuSet(1, node);
    // Armed at the pointer less the letterbox, as the tray's popup is; the next frame shows it.
    int x = 0, y = 0;
    CursorGetPosition(&x, &y);
    g_pendingPopupPos[0] = x - g_letterboxOffset[0];
    g_pendingPopupPos[1] = y - g_letterboxOffset[1];
    g_pendingPopupMenu = 1;
    return 0;
}

int CmdMenuDelete()
{
    if (FetchCommandArgs(SLOT_MENU_DELETE) != 0) return -1;
    char path[PATH_SCRATCH_BYTES];
    ObjectNode *parent = nullptr, *node = nullptr;
    int32_t kind = 0;
    if (FindMenuArg(0, path, sizeof path, &parent, &node, &kind) != 0) return -1;
    if (!node) return 0;
    // A first-level node ("M0") lives to the end of the run: only what it holds goes.
    if (node->parent == g_treeRoots[TREE_MENUS]) {
        while (ObjectNode* child = node->firstChild) DeleteMenuFolder(child);
        return 0;
    }
    if (kind == 1) DeleteMenuFolder(node);
    else FreeMenuNode(node);
    return 0;
}

int CmdMenuQuery()
{
    if (FetchCommandArgs(SLOT_MENU_QUERY) != 0) return -1;
    char path[PATH_SCRATCH_BYTES];
    ObjectNode *parent = nullptr, *node = nullptr;
    int32_t kind = 0;
    if (FindMenuArg(QUERY_PATH, path, sizeof path, &parent, &node, &kind) != 0) return -1;
    if (!ArgGiven(QUERY_OUT)) return 0;
    const int32_t var = ArgVarId(QUERY_OUT), element = ArgVarElement(QUERY_OUT);
    const MenuItemRecord* item = ItemOf(node);
    if (!item) {
        SetVarElementEmpty(var, element);
        return 0;
    }
    // Stored as the layer query stores: a variable of another type is reported by the setter.
    for (int selector : QUERY_SELECTORS) {
        if (!ArgGiven(selector)) continue;
        switch (selector) {
        case 3: SetVarElementInt(var, element, 1); break;
        case 5: SetVarElementInt(var, element, item->visible); break;
        case 6: SetVarElementInt(var, element, item->enabled); break;
        case 4: SetVarElementInt(var, element, node->sortKey); break;
        case 7: SetVarElementInt(var, element, item->checked); break;
        case 8: SetVarElementInt(var, element, item->commandId); break;
        default: {
            // The text goes into a text variable only.
            const ScriptVariable* v = FindVariable(var);
            if (v && v->type == VAR_TEXT) SetVarElementString(var, element, item->text.get());
            break;
        }
        }
        return 0;
    }
    return 0;
}
