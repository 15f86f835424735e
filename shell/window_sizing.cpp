// The size and position handlers of the engine windows: aspect-keeping sizing of window 0, forced client
// sizes of the others and of full screen, the drag limits, the maximised state's sizes and the monitor.
#include "shell/window_sizing.h"

#include <algorithm>

#include "core/config.h"
#include "graphics/display_state.h"
#include "core/startup.h"
#include "shell/frame.h"
#include "shell/process_shell.h"
#include "core/window_record.h"
#include "graphics/presentation.h"
#include "platform/window.h"
#include "sound/movie.h"

int GetFrameExtents(int window, int32_t* extraW, int32_t* extraH)
{
    FrameExtents frame{};
    if (!window || WindowGetFrameExtents(window, &frame) != 0) {
        *extraW = *extraH = 0;
        return -1;
    }
    *extraW = frame.left + frame.right;
    *extraH = frame.top + frame.bottom;
    return 0;
}

namespace {

// Index in the monitor table of the monitor that holds window 0.
std::atomic<int32_t> g_currentMonitor{0};

// The client area back at its nominal size: the display size for window 0, the game size for the others.
// A pending re-centre keeps the window centred across a change of its frame.
void ForceNominalClient(WindowRecord* record, DisplayRect outer, int32_t fw, int32_t fh)
{
    bool moved = false;
    if (g_recentrePending) {
        g_recentrePending = 0;
        int32_t dx = (g_savedFrameExtent[0] - fw) / 2, dy = (g_savedFrameExtent[1] - fh) / 2;
        outer.x += dx;
        outer.y += dy;
        moved = dx != 0 || dy != 0;
    }
    int32_t cw = record->number == 0 ? g_displaySize[0].load() : record->width;
    int32_t ch = record->number == 0 ? g_displaySize[1].load() : record->height;
    if (moved || outer.width != cw + fw || outer.height != ch + fh)
        WindowSetRect(record->hwnd, outer.x, outer.y, cw + fw, ch + fh);
}

// Window 0 in window mode keeps the game aspect: the side that is too long is cut back.
void KeepMainAspect(WindowRecord* record, const DisplayRect& outer, int32_t fw, int32_t fh)
{
    double r = GameAspect(record->width, record->height);
    AspectFit fit = KeepAspect(outer.width - fw, outer.height - fh, g_monitorSize[0], g_monitorSize[1], r);
    int32_t cutSide = fit.tooWide ? fit.width : fit.height;
    if (cutSide > 0 && (outer.width != fit.width + fw || outer.height != fit.height + fh))
        WindowSetRect(record->hwnd, outer.x, outer.y, fit.width + fw, fit.height + fh);
    if (fit.width > 0) g_displaySize[0] = g_scaledSize[0] = fit.width;
    if (fit.height > 0) g_displaySize[1] = g_scaledSize[1] = fit.height;
    ReallocScreenBufferOrReport(g_scaledSize[0], g_scaledSize[1]);
}

// The Flash host and the movie follow window 0: output width and height over the game size.
void PlaceMediaWindows(const WindowRecord* record, int32_t outputWidth, int32_t outputHeight)
{
    const double sx = double(outputWidth) / std::max(record->width, 1);
    const double sy = double(outputHeight) / std::max(record->height, 1);
    PlaceFlashWindow(sx, sy);
    PlaceMovieWindow(sx, sy);
}

}  // namespace

void HandleSize(WindowRecord* record)
{
    if (!record->hwnd) return;
    if (!g_fullScreen && g_frameStyleCountdown != 0) return;
    DisplayRect outer{};
    if (WindowGetRect(record->hwnd, &outer) != 0) return;
    int32_t fw = 0, fh = 0;
    GetFrameExtents(record->hwnd, &fw, &fh);
    if (g_recentrePending || g_fullScreen || g_scaledWindow || record->number != 0) {
        ForceNominalClient(record, outer, fw, fh);
        if (record->number == 0) PlaceMediaWindows(record, g_displaySize[0], g_displaySize[1]);
        return;
    }
    KeepMainAspect(record, outer, fw, fh);
    PlaceMediaWindows(record, g_scaledSize[0], g_scaledSize[1]);
}

void HandleSizing(WindowRecord* record, int edge, SizingRect* rect)
{
    if (record->number != 0) return;
    int32_t fw = 0, fh = 0;
    GetFrameExtents(record->hwnd, &fw, &fh);
    AdjustSizingRect(edge, rect, fw, fh, GameAspect(record->width, record->height));
}

void HandleGetMinMaxInfo(WindowRecord* record, MinMaxInfo* info)
{
    if (record->number != 0 || g_fullScreen || g_scaledWindow) return;
    if (g_scaledSize[0] == 0 && g_scaledSize[1] == 0) return;
    int32_t fw = 0, fh = 0;
    GetFrameExtents(record->hwnd, &fw, &fh);
    if (!ComputeTrackSizes(record->width, record->height, g_monitorSize[0], g_monitorSize[1], fw, fh, info)) return;
    // Any size the user can drag to fits the screen buffer.
    ReallocScreenBufferOrReport(info->maxTrackWidth, info->maxTrackHeight);
}

void ApplySizeLimits(WindowRecord* record)
{
    if (!record->hwnd || record->number != 0) return;
    MinMaxInfo info{};
    HandleGetMinMaxInfo(record, &info);
    int32_t fw = 0, fh = 0;
    GetFrameExtents(record->hwnd, &fw, &fh);
    if (info.maxTrackWidth > 0)
        WindowSetSizeLimits(record->hwnd, info.minTrackWidth - fw, info.minTrackHeight - fh,
                            info.maxTrackWidth - fw, info.maxTrackHeight - fh);
    else
        WindowSetSizeLimits(record->hwnd, 0, 0, 0, 0);
}

void HandleWindowPosChanged(WindowRecord* record)
{
    if (record->number != 0 || g_fullScreen) return;
    if (g_restorePending) {
        g_restorePending = 0;
        g_scaledWindow = 0;
        for (int i = 0; i < 2; i++) {
            g_scaledSize[i] = g_savedScaledSize[i];
            g_displaySize[i] = g_savedDisplaySize[i];
            g_savedScaledSize[i] = g_savedDisplaySize[i] = 0;
        }
        ReallocScreenBufferOrReport(g_scaledSize[0], g_scaledSize[1]);
        RequestDeviceReset();
        return;
    }
    if (g_scaledWindow != 1) return;
    int cw = 0, ch = 0;
    if (WindowGetClientSize(record->hwnd, &cw, &ch) != 0) return;
    if (cw == g_displaySize[0] && ch == g_displaySize[1]) return;
    g_displaySize[0] = cw;
    g_displaySize[1] = ch;
    ComputeScaledScreenSize(record->width, record->height, cw, ch);
}

int32_t CurrentMonitorIndex() { return g_currentMonitor; }

void HandleMove(WindowRecord* record)
{
    if (record->number != 0) return;
    EnumerateMonitors();
    int32_t display = 0;
    int32_t index = FindWindowMonitorIndex(record->hwnd, &display);
    g_monitorSize[0] = g_monitors[index].width;
    g_monitorSize[1] = g_monitors[index].height;
    if (index == g_currentMonitor) return;
    g_currentMonitor = index;
    if (!g_fullScreen && !g_scaledWindow) RequestDeviceReset();
}
