// The menus module's state and what the backends ask of it: the menus, each window's bar, strip and open
// menus, the drawing of them into a window's image, and the pointer and keys they take. Everything here
// runs on the main thread, apart from the drawing, which takes the module's own lock and may run inside a
// backend's window lock (never the other way round). Internal to platform/.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "backing_image.h"
#include "events.h"
#include "window.h"

// Strip ids start here, above every window id.
constexpr int MENU_STRIP_ID_BASE = 0x40000000;

// Height of the strip and of the bar.
int MenusBarHeight();
// Draws what is shown over the window's client area: its strip while shown, its open drop-downs and its
// popup. True when anything was drawn.
bool MenusDrawOverlay(int window, BackingImage& image);
// Whether anything is shown over the window's client area.
bool MenusHaveOverlay(int window);
// Draws the window's bar into a band image of the client's width and the bar's height.
void MenusDrawBar(int window, BackingImage& band);
// Offers one event (pointer coordinates in the client area, a press on the bar above it negative) to the
// window's menus. True when the menus took it; a choice is appended to `out` as EVENT_MENU_COMMAND.
// *redraw is set when what is shown changed.
bool MenusTakeEvent(const PlatformEvent& event, int clientWidth, int clientHeight, std::vector<PlatformEvent>& out,
                    bool* redraw);
// The window is gone: its bar, strip and open menus go.
void MenusForgetWindow(int window);

// An open popup of the window: placed at client point (x, y) within clientWidth x clientHeight. False for
// a menu without items (nothing opens).
bool MenusOpenPopup(int window, int menu, int x, int y, int clientWidth, int clientHeight);
// The popup's state: still open (false), or ended with its answer.
bool MenusPopupEnded(int window, uint32_t* answer);
// Closes the popup with the answer (0 dismissed).
void MenusEndPopup(int window, uint32_t answer);
// Runs a popup in a borderless window of its own at the screen point (x, y), moved onto the monitor that
// holds the point; the window goes when the popup ends. Main thread. Answers as MenuTrackPopup does.
uint32_t MenusTrackPopupInOwnWindow(int menu, int x, int y);
// What the window's open menus cover, as shape rectangles of its client area: a popup's own window
// (WINDOW_POPUP_MENU) is cut to them.
std::vector<WindowShapeRect> MenusOpenRects(int window);
// The client area a popup's own window needs for the menu with every submenu open beside it, from the
// popup's top-left corner: at least 1 x 1.
void MenusPopupExtent(int menu, int* width, int* height);

// What a menu holds, for the headless backend's records: texts in UTF-8.
struct MenuItemView {
    std::string text;
    uint32_t id;
    uint32_t flags;
    int submenu;
};
std::vector<MenuItemView> MenusItems(int menu);
struct MenuWindowView {
    int bar = 0;
    int strip = 0;
    int stripMenu = 0;
    bool stripShown = false;
};
MenuWindowView MenusWindowView(int window);
