// A popup menu in a window of its own, for a popup asked for outside its window or while that window is
// hidden or minimised (a game hidden to the notification area shows the icon's menu so): a borderless
// window above the others, as large as the menu with its submenus open, cut to what is open where the
// platform cuts windows, and placed on the monitor that holds the point.
#include <algorithm>
#include <vector>

#include "backend.h"
#include "menu_state.h"
#include "menus.h"

namespace {

// The monitor that holds the point, else the first.
DisplayRect MonitorAt(int x, int y)
{
    std::vector<DisplayRect> monitors;
    if (Backend().getMonitors(monitors) != 0 || monitors.empty()) return {0, 0, 0, 0};
    for (const DisplayRect& m : monitors)
        if (x >= m.x && y >= m.y && x < m.x + m.width && y < m.y + m.height) return m;
    return monitors.front();
}

// The point moved so that a box of width x height stays on the monitor where it can.
int Fit(int at, int size, int start, int extent)
{
    if (extent <= 0) return at;
    return std::max(start, std::min(at, start + extent - size));
}

}  // namespace

uint32_t MenusTrackPopupInOwnWindow(int menu, int x, int y)
{
    if (MenuItemCount(menu) <= 0) return 0;
    int width = 1, height = 1;
    MenusPopupExtent(menu, &width, &height);
    const DisplayRect m = MonitorAt(x, y);
    if (m.width > 0) width = std::min(width, m.width);
    if (m.height > 0) height = std::min(height, m.height);
    WindowDesc desc{"", Fit(x, width, m.x, m.width), Fit(y, height, m.y, m.height), width, height,
                    WINDOW_POPUP_MENU | WINDOW_TOPMOST | WINDOW_NO_TASKBAR, "popup-menu"};
    const int window = Backend().windowCreate(desc);
    if (!window) return 0;
    uint32_t answer = 0;
    if (MenusOpenPopup(window, menu, 0, 0, width, height)) {
        const std::vector<WindowShapeRect> shape = MenusOpenRects(window);
        Backend().windowSetShape(window, shape.data(), int(shape.size()));
        Backend().windowShow(window, true);
        Backend().windowRefresh(window);
        answer = Backend().runPopup(window, menu, x, y);
        MenusEndPopup(window, answer);
    }
    Backend().windowDestroy(window);
    return answer;
}
