// The screen-mode switch of window 0: full screen on the monitor that holds it, with the display mode
// the settings ask for, and back.
#include "shell/window_mode.h"

#include "core/config.h"
#include "core/startup.h"
#include "core/window_record.h"
#include "graphics/display_state.h"
#include "graphics/presentation.h"
#include "platform/input.h"
#include "platform/menus.h"
#include "platform/window.h"
#include "shell/engine_window.h"
#include "shell/menu_bar.h"
#include "shell/process_shell.h"

namespace {

// Monitor `index`'s size becomes g_monitorSize; the pointer goes to its centre.
void TakeMonitor(int32_t index, bool warp)
{
    const MonitorEntry& m = g_monitors[index];
    g_monitorSize[0] = m.width;
    g_monitorSize[1] = m.height;
    if (warp) CursorSetPosition(m.left + m.width / 2, m.top + m.height / 2);
}

// The output sizes before a mode change, put back when it fails.
struct DisplaySizes {
    int32_t display[2], scaled[2];
    uint8_t fitKind;
};

DisplaySizes SaveSizes()
{
    return {{g_displaySize[0], g_displaySize[1]}, {g_scaledSize[0], g_scaledSize[1]}, g_fitKind};
}

void RestoreSizes(const DisplaySizes& saved)
{
    for (int i = 0; i < 2; i++) {
        g_displaySize[i] = saved.display[i];
        g_scaledSize[i] = saved.scaled[i];
    }
    g_fitKind = saved.fitKind;
    if (g_screenBuffer.width != saved.scaled[0] || g_screenBuffer.height != saved.scaled[1])
        ReallocScreenBufferOrReport(saved.scaled[0], saved.scaled[1]);
}

// The display size of full screen: the monitor's, or the searched mode's.
void ChooseDisplaySize(const WindowRecord* record, int32_t display)
{
    int32_t w = g_monitorSize[0], h = g_monitorSize[1];
    if (g_changeDisplayResolution) {
        std::vector<DisplayMode> modes;
        DisplayGetModes(display, modes);
        int32_t mw = 0, mh = 0;
        if (SearchDisplayMode(g_monitorSize[0], g_monitorSize[1], record->width, record->height, g_displayBpp, modes,
                              &mw, &mh)) {
            w = mw;
            h = mh;
        }
    }
    g_displaySize[0] = w;
    g_displaySize[1] = h;
}

}  // namespace

int SearchDisplayMode(int32_t monitorW, int32_t monitorH, int32_t gameW, int32_t gameH, int32_t bpp,
                      const std::vector<DisplayMode>& modes, int32_t* width, int32_t* height)
{
    // A monitor of no height has no aspect, and a mode of no height never qualifies.
    int64_t a = monitorH > 0 ? int64_t(monitorW) * 1000 / monitorH : 0;
    int32_t bestW = 0x7FFFFFFF, bestH = 0x7FFFFFFF;
    bool found = false;
    for (size_t i = 0; i < modes.size() && i <= 9999; i++) {
        const DisplayMode& m = modes[i];
        if (a <= 0 || m.height <= 0 || m.width < 0) continue;
        bool qualifies = uint64_t(m.width) * 1000 / uint64_t(m.height) == uint64_t(a) && m.width >= gameW &&
                         m.height >= gameH && m.bitsPerPixel == bpp;
        if (qualifies && m.width < bestW && m.height < bestH) {
            bestW = m.width;
            bestH = m.height;
            found = true;
        }
    }
    if (found) {
        *width = bestW;
        *height = bestH;
    }
    return found ? 1 : 0;
}

int SetScreenMode(uint8_t mode)
{
    WindowRecord* main = g_windowRecords[0];
    if (mode == g_fullScreen || !main) return 0;
    if (mode == 1) {
        g_fullScreen = 1;
        EnterFullScreen(main);
    } else {
        EnterWindowMode(main);
        g_fullScreen = 0;
        g_scaledWindow = 0;
    }
    return 1;
}

void EnterFullScreen(WindowRecord* record)
{
    EnumerateMonitors();
    int32_t display = -1;
    int32_t index = FindWindowMonitorIndex(record->hwnd, &display);
    TakeMonitor(index, false);
    SaveOtherWindowPlacements();
    MenuSetWindowBar(record->hwnd, 0);
    DisplaySizes before = SaveSizes();
    ChooseDisplaySize(record, display);
    ComputeScaledScreenSize(record->width, record->height, g_displaySize[0], g_displaySize[1]);
    WindowSetFramed(record->hwnd, false);
    WindowSetResizable(record->hwnd, false);
    ApplySizeLimits(record);  // none in full screen
    if (ChangeDisplayModeGdi(record, display) != 0) {
        // Window mode keeps its own sizes, not the ones made for the display mode.
        RestoreSizes(before);
        return;
    }
    WindowRaise(record->hwnd);
    TakeMonitor(index, true);
    // The platform has placed and sized the window; its handlers see that now.
    HandleMove(record);
    HandleSize(record);
    g_mainMaximized = 0;
    SetWindowMenuFromNode(record->menuPath, record->hwnd);
}

int EnterWindowMode(WindowRecord* record)
{
    if (g_menuStripWindow) MenuStripSetMenu(g_menuStripWindow, 0);
    for (int i = 0; i < 2; i++) {
        g_scaledSize[i] = i == 0 ? record->width : record->height;
        g_displaySize[i] = g_scaledSize[i].load();
    }
    EnterWindowModeGdi(record);
    RequestDeviceReset();
    if (ReallocScreenBufferOrReport(g_scaledSize[0], g_scaledSize[1]) != 0) return -1;
    EnumerateMonitors();
    TakeMonitor(FindWindowMonitorIndex(record->hwnd, nullptr), true);
    ApplySizeLimits(record);
    return 0;
}
