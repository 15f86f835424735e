// Menus: menu objects holding copies of their items' texts, ids and flags, shown as a window's menu bar,
// as a strip across the top of a window's client area, or as a popup. The platform draws them inside the
// window with the fonts module: '&' underlines the next character ("&&" is a plain '&'), a tab
// right-aligns the rest of the text, greyed items cannot be chosen, checked items carry a mark, separators
// are lines and submenus open to the side. Either button chooses; Up, Down, Left, Right, Enter and Escape
// move in an open menu, whose mouse and keys go to the menu only (the frames go on meanwhile). A choice
// from a bar or a strip arrives as EVENT_MENU_COMMAND with key = the item's id, for the window (or the
// strip) it was made in. Calls from another thread run on the main thread while the caller waits.
#pragma once
#include <cstdint>

// A menu id is 1 or above; 0 names no menu.
int MenuCreate();
// Destroys the menu alone: its submenus stay, and an item naming a destroyed menu opens nothing. A menu
// shown as a bar or a strip is taken off it first.
void MenuDestroy(int menu);
bool MenuExists(int menu);

enum MenuItemFlags : uint32_t { MENU_ITEM_SEPARATOR = 1, MENU_ITEM_GREYED = 2, MENU_ITEM_CHECKED = 4 };
struct MenuItemDesc {
    const char* text;  // Shift-JIS; not shown for a separator
    uint32_t id;
    uint32_t flags;    // MenuItemFlags
    int submenu;       // the menu the item opens, 0 none
};
// Appends an item. 0, or -1 for no such menu.
int MenuAppendItem(int menu, const MenuItemDesc& item);
// The number of items, -1 for no such menu.
int MenuItemCount(int menu);
// The menu that item `position` (from 0) opens; 0 for none, no such item or no such menu.
int MenuGetSubmenu(int menu, int position);

// The window's menu bar, 0 none: a band of WindowMenuBarHeight rows above the client area, outside it
// (the window grows by it; the client size and position, and pointer coordinates, leave it out).
void MenuSetWindowBar(int window, int menu);
// A strip: a menu bar drawn across the top rows of the window's client area, over the picture, while it
// is shown. Its id is above every window id and is the window of the menu commands chosen from it; 0
// when the window does not exist.
int MenuStripCreate(int window);
void MenuStripDestroy(int strip);
void MenuStripSetMenu(int strip, int menu);
void MenuStripShow(int strip, bool shown);
// Shows the menu as a popup inside the window with its top-left corner at the screen point (x, y), moved
// to fit the window, and waits (pumping) until an item is chosen, which answers its id, or the menu is
// dismissed by Escape or a click outside it, which answers 0. An empty menu shows nothing and answers 0.
uint32_t MenuTrackPopup(int window, int menu, int x, int y);
