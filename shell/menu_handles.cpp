// The three menu sets: building a menu from the menu tree's nodes and destroying a set.
#include "shell/menu_handles.h"

#include "core/object_tree.h"
#include "platform/menus.h"
#include "shell/menu_item.h"

int g_menuHandles[MENU_SET_COUNT][MENU_SET_SIZE] = {};
// Index of the next free entry, shared by all the sets, so it must be reset before each build: to
// 0 for the bar, to 1 for a popup.
int32_t g_menuBuildCount = 0;

void DestroyMenuSet(int set)
{
    if (set < 0 || set >= MENU_SET_COUNT) return;
    for (int& menu : g_menuHandles[set]) {
        if (menu) MenuDestroy(menu);
        // Zeroing the entry makes a repeated destroy harmless.
        menu = 0;
    }
}

void DestroyMenuHandles()
{
    for (int set = 0; set < MENU_SET_COUNT; set++) DestroyMenuSet(set);
}

namespace {

// The item a visible child becomes; *submenu tells whether it opens one.
MenuItemDesc ItemOf(const ObjectNode* child, const MenuItemRecord& record, bool* submenu)
{
    const char* text = record.text ? record.text.get() : "";
    MenuItemDesc item{text, uint32_t(uint64_t(record.commandId)), 0, 0};
    if (record.enabled == 0) item.flags |= MENU_ITEM_GREYED;
    if (record.checked == 1) item.flags |= MENU_ITEM_CHECKED;
    // A separator is greyed and never a submenu.
    *submenu = text[0] != '\0' && child->isFolder && child->childCount > 0;
    if (text[0] == '\0') item.flags |= MENU_ITEM_SEPARATOR | MENU_ITEM_GREYED;
    return item;
}

}  // namespace

// Fills the menu already stored at the current build index, then recurses depth first. From index
// 1, the first submenu goes to entry 2 and, if it holds none itself, the next to entry 3.
int BuildMenuFromNode(int set, ObjectNode* node)
{
    int32_t m = g_menuBuildCount;
    g_menuBuildCount += 1;
    // Keeping the count below MENU_SET_SIZE after the increment keeps the submenu store in the
    // loop within the array.
    if (g_menuBuildCount >= MENU_SET_SIZE || !node) return -1;
    for (int64_t position = 1; position <= node->childCount; position++) {
        ObjectNode* child = GetNthChildNode(node, position);
        const auto* record = child ? static_cast<const MenuItemRecord*>(child->payload) : nullptr;
        if (!record || record->visible == 0) continue;
        bool submenu = false;
        MenuItemDesc item = ItemOf(child, *record, &submenu);
        if (submenu) {
            item.submenu = MenuCreate();
            // Stored before the recursion, which takes this index as its own menu; after a failure
            // DestroyMenuSet can still find the handle.
            g_menuHandles[set][g_menuBuildCount] = item.submenu;
        }
        MenuAppendItem(g_menuHandles[set][m], item);
        if (submenu && BuildMenuFromNode(set, child) != 0) return -1;
    }
    return 0;
}

int BuildPopupMenuSet(int set, ObjectNode* node)
{
    DestroyMenuSet(set);
    int top = MenuCreate(), sub = MenuCreate();
    g_menuHandles[set][0] = top;
    g_menuHandles[set][1] = sub;
    MenuAppendItem(top, MenuItemDesc{"MENUSET", 1, 0, sub});
    // Entry 0 is finished with its single item, so the build starts at entry 1 and the node's
    // items land in the submenu.
    g_menuBuildCount = 1;
    return BuildMenuFromNode(set, node);
}
