// The display part of the screen-mode switch: the display mode of full screen and the way back, with the
// window's frame, the main window's earlier maximised state and the menu bar.
#include "core/config.h"
#include "core/errors.h"
#include "core/startup.h"
#include "core/window_record.h"
#include "graphics/display_state.h"
#include "graphics/presentation.h"
#include "platform/display.h"
#include "platform/window.h"
#include "shell/engine_window.h"
#include "shell/error_codes.h"
#include "shell/frame.h"
#include "shell/menu_bar.h"
#include "shell/process_shell.h"
#include "shell/window_mode.h"

int32_t g_savedPlacementCount = 0;

void SaveOtherWindowPlacements() { g_savedPlacementCount = 0; }

void RestoreOtherWindowPlacements() {}

namespace {

constexpr int FRAME_STYLE_FRAMES = 20;

int FindMode(int32_t display, DisplayMode* found)
{
    std::vector<DisplayMode> modes;
    if (DisplayGetModes(display, modes) != 0) return -1;
    for (const DisplayMode& m : modes)
        if (m.width == g_displaySize[0] && m.height == g_displaySize[1] && m.bitsPerPixel == g_displayBpp) {
            *found = m;
            return 0;
        }
    return -1;
}

}  // namespace

int ChangeDisplayModeGdi(WindowRecord* record, int32_t display)
{
    RequestDeviceReset();
    DisplayMode mode{};
    bool hasMode = FindMode(display, &mode) == 0;
    if (hasMode && WindowSetFullScreen(record->hwnd, display, &mode) == 0) return 0;
    if (g_useGpu) g_deviceResetRequested = 0;
    g_fullScreen = 0;
    EnterWindowModeGdi(record);
    if (!hasMode)
        ShowMessageBoxF("", "PC環境が %d x %d 解像度でのフルスクリーンに対応していません。", g_displaySize[0].load(),
                        g_displaySize[1].load());
    else
        ReportError(ERR_DISPLAY_MODE_REFUSED, 0);
    return -1;
}

void EnterWindowModeGdi(WindowRecord* record)
{
    int window = record->hwnd;
    WindowLeaveFullScreen(window, g_displaySize[0], g_displaySize[1]);
    // The display is in window mode from here: the menu bar goes to the window, not to the strip.
    g_fullScreen = 0;
    if (!g_quitRequested) {
        WindowSetFramed(window, true);
        WindowSetResizable(window, true);
        g_frameStyleCountdown = FRAME_STYLE_FRAMES;
    }
    RestoreOtherWindowPlacements();
    if (g_scaledWindow == 1) {
        // Maximised before full screen: centred in the work area, then restored.
        DisplayRect area{}, outer{};
        int32_t x = 0, y = 0;
        if (DisplayGetWorkArea(&area) == 0) {
            x = area.x + area.width / 2 - record->width / 2;
            y = area.y + area.height / 2 - record->height / 2;
        }
        if (WindowGetRect(window, &outer) == 0) WindowSetRect(window, x, y, outer.width, outer.height);
        PostSystemCommand(record, SC_RESTORE);
    }
    if (!g_quitRequested) SetWindowMenuFromNode(record->menuPath, window);
}
