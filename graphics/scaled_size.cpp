// Fitting the game picture into the display by the fit rule.
#include "core/config.h"
#include "graphics/display_state.h"
#include "core/startup.h"

namespace {

struct Fit {
    uint8_t kind;
    int32_t width, height;
};

// A side of 0 divides as 1, so an empty game size cannot divide by zero.
int64_t Divisor(int32_t side) { return side == 0 ? 1 : side; }

Fit FullWidth(int32_t gw, int32_t gh, int32_t dw) { return {1, dw, int32_t(int64_t(gh) * dw / Divisor(gw))}; }
Fit FullHeight(int32_t gw, int32_t gh, int32_t dh) { return {2, int32_t(int64_t(gw) * dh / Divisor(gh)), dh}; }

// The display is taller than the picture scaled to its width.
bool DisplayTaller(int32_t gw, int32_t gh, int32_t dw, int32_t dh)
{
    return double(dh) > double(gh) * double(dw) / double(Divisor(gw));
}

}  // namespace

int ComputeScaledScreenSize(int32_t gw, int32_t gh, int32_t dw, int32_t dh)
{
    Fit old{g_fitKind, g_scaledSize[0], g_scaledSize[1]};
    Fit fit = old;
    int32_t mode = g_aspectMode;
    bool taller = DisplayTaller(gw, gh, dw, dh);
    if (mode == 1 || (!g_fullScreen && g_scaledWindow == 1)) {
        fit = taller ? FullWidth(gw, gh, dw) : FullHeight(gw, gh, dh);
    } else if (mode == 2) {
        fit = taller ? FullHeight(gw, gh, dh) : FullWidth(gw, gh, dw);
    } else if (mode == 3) {
        fit = {3, dw, dh};
    } else if (mode == 0) {
        fit = {0, gw, gh};
    }
    // In full screen the display mode is the screen: g_monitorSize may still hold the desktop's size.
    int32_t limitW = g_fullScreen ? g_displaySize[0].load() : g_monitorSize[0];
    int32_t limitH = g_fullScreen ? g_displaySize[1].load() : g_monitorSize[1];
    if (mode != 2 && (fit.width > limitW || fit.height > limitH)) {
        fit.width = limitW / 2;
        fit.height = limitH / 2;
    }
    g_fitKind = fit.kind;
    g_scaledSize[0] = fit.width;
    g_scaledSize[1] = fit.height;
    if (fit.width != old.width || fit.height != old.height) ReallocScreenBufferOrReport(fit.width, fit.height);
    return 0;
}
