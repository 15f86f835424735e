// The menu strip: a borderless window owned by window 0 that carries the menu bar in full screen, shown
// while the pointer is near the top of the screen.
#include "graphics/display_state.h"
#include "shell/engine_window.h"
#include "shell/frame.h"
#include "core/object_tree.h"
#include "core/window_record.h"
#include "graphics/layer.h"
#include "platform/input.h"
#include "platform/window.h"

int g_menuStripWindow = 0;

namespace {
// The menu strip's height: the height of the main window's menu bar.
int32_t g_menuStripHeight = 0;
}  // namespace

// Whether window 0 has a menu bar: never, as the engine makes no menus.
bool MainMenuBarExists() { return false; }

void CreateMenuPopupWindow()
{
    g_menuStripHeight = WindowMenuBarHeight();
    if (WindowRegisterClass("ovMncl") != 0) return;
    WindowDesc desc{};
    desc.title = "ovMncl";
    desc.x = 0;
    desc.y = 0;
    desc.width = g_windowRecords[0] ? g_windowRecords[0]->width : 0;
    desc.height = g_menuStripHeight;
    desc.flags = WINDOW_NO_TASKBAR;
    desc.className = "ovMncl";
    g_menuStripWindow = WindowCreate(desc);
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
    if (g_menuStripWindow) WindowShow(g_menuStripWindow, shown);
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
