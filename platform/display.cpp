/*
 * Passes display queries to the active backend. The two mode queries go through OnMainThreadValue,
 * while the desktop, work area and monitor queries call the backend directly.
 */
#include "display.h"

#include "backend.h"
#include "window_calls.h"

int DisplayGetDesktop(int* width, int* height, int* bitsPerPixel)
{
    return Backend().getDesktop(width, height, bitsPerPixel);
}

int DisplayGetWorkArea(DisplayRect* area) { return Backend().getWorkArea(area); }

int DisplayGetMonitors(std::vector<DisplayRect>& monitors) { return Backend().getMonitors(monitors); }

int DisplayGetModes(int display, std::vector<DisplayMode>& modes)
{
    // Any negative index is asked for as display 0.
    return OnMainThreadValue([&] { return Backend().getModes(display < 0 ? 0 : display, modes); });
}

int DisplayGetDesktopMode(int display, DisplayMode* mode)
{
    return OnMainThreadValue([&] { return Backend().getDesktopMode(display < 0 ? 0 : display, mode); });
}
