/*
 * Works out sizes that keep the game's aspect while window 0 is dragged, after it was resized, and
 * for its drag limits. The aspect applies to client sizes, so the frame is taken off or added
 * around it. Results depend on the arguments alone.
 */
#include <algorithm>
#include <cmath>

#include "shell/window_sizing.h"

double GameAspect(int32_t width, int32_t height) { return height <= 0 ? 1.0 : double(width) / double(height); }

namespace {
// Halves go towards positive: 2.5 gives 3, -2.5 gives -2.
int32_t Round(double v) { return int32_t(std::trunc(v + 0.5)); }
}

void AdjustSizingRect(int edge, SizingRect* rect, int32_t fw, int32_t fh, double r)
{
    int32_t cw = rect->right - rect->left - fw;
    int32_t ch = rect->bottom - rect->top - fh;
    // For 600 x 480 at aspect 4/3, dw is 640 - 600 = 40 and dh is 450 - 480 = -30. A corner drag
    // applies just one of them, so the client area grows.
    int32_t dw = Round(ch * r) - cw;
    int32_t dh = Round(cw / r) - ch;
    switch (edge) {
    case SIZING_LEFT: case SIZING_RIGHT: rect->bottom += dh; break;
    case SIZING_TOP: case SIZING_BOTTOM: rect->right += dw; break;
    case SIZING_TOPLEFT: if (dw > 0) rect->left -= dw; else rect->top -= dh; break;
    case SIZING_TOPRIGHT: if (dw > 0) rect->right += dw; else rect->top -= dh; break;
    case SIZING_BOTTOMLEFT: if (dw > 0) rect->left -= dw; else rect->bottom += dh; break;
    case SIZING_BOTTOMRIGHT: if (dw > 0) rect->right += dw; else rect->bottom += dh; break;
    default: break;
    }
}

AspectFit KeepAspect(int32_t cw, int32_t ch, int32_t monitorW, int32_t monitorH, double r)
{
    int32_t w = std::min(monitorW, cw), h = std::min(monitorH, ch);
    double q = h == 0 ? 1.0 : double(w) / double(h);
    // 800 x 480 at 4/3 is too wide and becomes 640 x 480.
    if (q > r) return {Round(r * h), h, true};
    return {w, Round(w / r), false};
}

bool ComputeTrackSizes(int32_t gameW, int32_t gameH, int32_t monitorW, int32_t monitorH, int32_t fw, int32_t fh,
                       MinMaxInfo* info)
{
    double r = GameAspect(gameW, gameH);
    int32_t mw = monitorW, mh = int32_t(std::trunc(monitorW / r));
    // On 1920 x 1080 at 4/3 the full width would need 1440 rows, so the height limits and mw
    // becomes 1440.
    if (monitorW / r > monitorH) {
        mw = int32_t(std::trunc(monitorH * r));
        mh = monitorH;
    }
    if (fw < 0 || fh < 0) return false;
    int32_t s = std::min(mw, mh);
    int32_t q = std::min(gameW, gameH) / 4;
    info->minTrackWidth = int32_t(std::trunc(q * r)) + fw;
    info->minTrackHeight = q + fh;
    info->maxTrackWidth = int32_t(std::trunc(s * r)) + fw;
    info->maxTrackHeight = s + fh;
    return true;
}
