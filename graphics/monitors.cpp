// The monitor table and the monitor that holds a window.
#include <vector>

#include "graphics/display_state.h"
#include "platform/display.h"
#include "platform/window.h"

// Rebuilds g_monitors in the order the platform lists the displays, so FindWindowMonitorIndex can
// use a display's list index as its slot. When listing fails or finds nothing, one desktop-sized
// monitor at (0, 0) stands in.
void EnumerateMonitors()
{
    g_monitorCount = 0;
    std::vector<DisplayRect> monitors;
    if (DisplayGetMonitors(monitors) != 0 || monitors.empty()) {
        int width = 0, height = 0, bpp = 0;
        DisplayGetDesktop(&width, &height, &bpp);
        monitors.assign(1, DisplayRect{0, 0, width, height});
    }
    for (const DisplayRect& m : monitors) {
        g_monitors[g_monitorCount] = {m.x, m.y, m.width, m.height};
        // The 16th entry is stored and ends the table.
        if (++g_monitorCount >= MONITOR_SLOTS) break;
    }
}

namespace {

int64_t DistanceSquared(const DisplayRect& m, int x, int y)
{
    // Zero within the display's columns, else the distance to the nearest one: for m.x = 0 and
    // width 1920, x = 1920 gives 1920 - 1919 = 1.
    int64_t dx = x < m.x ? m.x - x : x >= m.x + m.width ? x - (m.x + m.width - 1) : 0;
    int64_t dy = y < m.y ? m.y - y : y >= m.y + m.height ? y - (m.y + m.height - 1) : 0;
    return dx * dx + dy * dy;
}

// The display that holds the point, else the nearest; -1 when the displays cannot be listed.
int DisplayAtPoint(int x, int y)
{
    std::vector<DisplayRect> displays;
    if (DisplayGetMonitors(displays) != 0 || displays.empty()) return -1;
    int best = 0;
    // The strict comparison keeps the lower index on a tie.
    for (size_t i = 1; i < displays.size(); i++)
        if (DistanceSquared(displays[i], x, y) < DistanceSquared(displays[best], x, y)) best = int(i);
    return best;
}

bool HasSize(int index) { return g_monitors[index].width != 0 && g_monitors[index].height != 0; }

}  // namespace

int32_t FindWindowMonitorIndex(int window, int32_t* displayIndex)
{
    DisplayRect outer{};
    if (!window || WindowGetRect(window, &outer) != 0) return 0;
    int centreX = outer.x + outer.width / 2, centreY = outer.y + outer.height / 2;
    int candidate = DisplayAtPoint(centreX, centreY);
    // With no display listed, or one beyond the table, slot 0 is tried and *displayIndex stays
    // unwritten.
    if (candidate < 0 || candidate >= MONITOR_SLOTS) {
        candidate = 0;
    } else if (displayIndex) {
        *displayIndex = candidate;
    }
    if (HasSize(candidate)) return candidate;
    // The first slot with a size replaces an unsized candidate, so the result can differ from
    // *displayIndex.
    for (int i = 0; i < MONITOR_SLOTS; i++)
        if (HasSize(i)) return i;
    return candidate;
}
