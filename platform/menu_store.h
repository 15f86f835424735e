// The menus module's records: menus with their items, and what each window shows of them. Guarded by the
// store's mutex. Internal to platform/.
#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "backing_image.h"
#include "dialog_layout.h"
#include "menus.h"

struct MenuItemData {
    std::string text;  // UTF-8
    uint32_t id = 0;
    uint32_t flags = 0;
    int submenu = 0;
};
struct MenuData {
    std::vector<MenuItemData> items;
};

// One open menu: a drop-down, a submenu or a popup, in client coordinates.
struct OpenLevel {
    int menu = 0;
    DialogRect rect;
    int hover = -1;
};
enum MenuSource { MENU_FROM_NONE = 0, MENU_FROM_BAR, MENU_FROM_STRIP, MENU_FROM_POPUP };

struct MenuWindow {
    int bar = 0;
    int strip = 0;
    int stripMenu = 0;
    bool stripShown = false;
    MenuSource source = MENU_FROM_NONE;  // where the open menus come from
    int openTitle = -1;                  // the bar's or strip's title whose drop-down is open
    std::vector<OpenLevel> open;
    bool popupEnded = false;
    uint32_t popupAnswer = 0;
};

struct MenuStore {
    std::mutex mutex;
    std::map<int, MenuData> menus;
    std::map<int, MenuWindow> windows;
    int nextMenu = 1;
    int nextStrip = 0;
};
MenuStore& Menus();
const MenuData* FindMenu(const MenuStore& store, int menu);
// The window that holds the strip, 0 for none.
int WindowOfStrip(const MenuStore& store, int strip);

// Layout, in pixels.
constexpr int MENU_BAR_HEIGHT = 20;
// The titles of a bar or strip drawn in the band from row y.
std::vector<DialogRect> MenuTitleRects(const MenuData& menu, int y);
// A drop-down, submenu or popup with its top-left corner at (x, y).
DialogRect MenuLevelRect(const MenuData& menu, int x, int y);
DialogRect MenuItemRect(const MenuData& menu, const DialogRect& level, int index);
// Whether an item can be chosen or opened: not greyed, not a separator.
bool MenuItemUsable(const MenuItemData& item);

void DrawMenuBand(BackingImage& image, const MenuData& menu, int y, int highlight);
void DrawMenuLevel(BackingImage& image, const MenuStore& store, const OpenLevel& level);
