// The menu bar: set 0 built from a node of the menu tree, on the window or, in full screen, on the strip.
#include "shell/menu_bar.h"

#include "core/errors.h"
#include "core/object_tree.h"
#include "graphics/display_state.h"
#include "platform/menus.h"
#include "script/types.h"
#include "shell/engine_window.h"
#include "shell/error_codes.h"
#include "shell/menu_handles.h"

namespace {

constexpr uint8_t WINDOW_COMMAND_SLOT = 88;

const char* WindowCommandName()
{
    return WINDOW_COMMAND_SLOT < g_commandNames.size() && g_commandNames[WINDOW_COMMAND_SLOT]
               ? g_commandNames[WINDOW_COMMAND_SLOT]
               : "";
}

}  // namespace

bool MainMenuBarExists() { return g_menuHandles[0][0] != 0; }

void AttachMenuBar(int window, int menu)
{
    if (!g_fullScreen) MenuSetWindowBar(window, menu);
    else if (g_menuStripWindow) MenuStripSetMenu(g_menuStripWindow, menu);
}

int32_t SetWindowMenuFromNode(const char* menuPath, int window)
{
    if (!menuPath || !menuPath[0]) {
        DestroyMenuSet(0);
        g_menuBuildCount = 0;
        AttachMenuBar(window, 0);
        return 0;
    }
    ObjectNode* root = g_treeRoots[TREE_MENUS];
    // A missing folder on the way is reported by the walk.
    if (!root || !FindParentNodeByPath(menuPath, root)) return -1;
    ObjectNode* node = FindNodeByPath(root, menuPath, 2);
    if (!node) {
        ReportErrorAtLineF(ERR_MENU_NOT_FOUND, 1, WindowCommandName(), menuPath);
        return -1;
    }
    DestroyMenuSet(0);
    g_menuBuildCount = 0;
    g_menuHandles[0][0] = MenuCreate();
    if (BuildMenuFromNode(0, node) != 0) {
        // Nothing half-built stays: entry 0 empty, no bar and no strip.
        DestroyMenuSet(0);
        g_menuBuildCount = 0;
        return 0;
    }
    AttachMenuBar(window, g_menuHandles[0][0]);
    return 0;
}
