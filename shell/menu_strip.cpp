// The menu strip: the menus module's strip across the top of window 0, which carries the menu bar in full
// screen, shown while the pointer is near the top of the screen.
#include "graphics/display_state.h"
#include "shell/engine_window.h"
#include "shell/frame.h"
#include "core/object_tree.h"
#include "core/window_record.h"
#include "graphics/layer.h"
#include "platform/input.h"
#include "platform/menus.h"
#include "platform/window.h"
#include "shell/menu_bar.h"

int g_menuStripWindow = 0;

namespace {
// The menu strip's height: the height of the main window's menu bar.
int32_t g_menuStripHeight = 0;
}  // namespace

void CreateMenuPopupWindow()
{
    g_menuStripHeight = WindowMenuBarHeight();
    if (WindowRegisterClass("ovMncl") != 0) return;
    // Drawn inside window 0, hidden until the auto-show shows it.
    g_menuStripWindow = g_windowRecords[0] ? MenuStripCreate(g_windowRecords[0]->hwnd) : 0;
}

void MenuStripWindowProc(const PlatformEvent& event)
{
    if (event.type == EVENT_MENU_COMMAND) g_lastMenuCommand = event.key & 0xFFFF;
    if (event.type == EVENT_POSTED && event.key == ENGINE_MSG_COMMAND) g_lastMenuCommand = event.x & 0xFFFF;
    // A close of the strip is swallowed.
}

namespace {

void ShowStrip(bool shown)
{
    if (g_menuStripWindow) MenuStripShow(g_menuStripWindow, shown);
    g_menuStripShown = shown ? 1 : 0;
}

// The pointer's y in window 0's client area, from the cursor now.
int32_t PointerClientY()
{
    int x = 0, y = 0, ox = 0, oy = 0;
    WindowRecord* main = g_windowRecords[0];
    if (!main || CursorGetPosition(&x, &y) != 0 || WindowGetClientOrigin(main->hwnd, &ox, &oy) != 0)
        return main ? main->mouseY : 0;
    return y - oy;
}

}  // namespace

void UpdateMenuBarAutoShow()
{
    if (g_fullScreen != 1) {
        if (g_menuStripShown) ShowStrip(false);
        return;
    }
    WindowRecord* main = g_windowRecords[0];
    if (!main) return;
    if (main->mouseY < g_menuStripHeight && !g_menuStripShown && MainMenuBarExists()) ShowStrip(true);
    int32_t y = PointerClientY();
    if (y >= g_menuStripHeight && g_menuStripShown) {
        ShowStrip(false);
        MarkRootLayerFullyChanged(g_windowRecords[0]);  // the area under the strip is repainted
    }
}
