// The menus of the engine, built from the menu tree into three sets of 128 menus: set 0 the menu bar of
// window 0 (one set for all windows), set 1 the menu-show command's popup, set 2 the tray icon's. Entry 0
// of a set is its top menu; the others are its submenus in the order they were built.
#pragma once
#include <cstdint>

struct ObjectNode;

constexpr int MENU_SET_COUNT = 3;
constexpr int MENU_SET_SIZE = 128;
extern int g_menuHandles[MENU_SET_COUNT][MENU_SET_SIZE];
// Menus of the set being built.
extern int32_t g_menuBuildCount;

// Destroys every menu of the set once and clears its entries.
void DestroyMenuSet(int set);
// Destroys every menu of the three sets.
void DestroyMenuHandles();
// Fills menu g_menuBuildCount of the set from the node's visible children, folders with children as
// submenus (recursively). 0, or -1 when the set runs out of menus (127 filled at most).
int BuildMenuFromNode(int set, ObjectNode* node);
// Rebuilds popup set 1 or 2: a top menu (entry 0) with one item "MENUSET" (id 1) opening a submenu
// (entry 1) that BuildMenuFromNode fills from the node. 0, or -1 when the set ran out of menus.
int BuildPopupMenuSet(int set, ObjectNode* node);
