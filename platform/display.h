// Displays: the desktop, its work area, the monitors on the virtual screen and their display modes.
#pragma once
#include <vector>

struct DisplayRect {
    int x, y, width, height;
};

// A display mode. The depth is measured as the desktop's: 32 for 24-bit colour in 4-byte pixels.
struct DisplayMode {
    int width, height, bitsPerPixel, refreshRate;
};

// The primary desktop's size and colour depth in bits per pixel. 0, or -1 when unknown.
int DisplayGetDesktop(int* width, int* height, int* bitsPerPixel);
// The primary desktop without panels and docks.
int DisplayGetWorkArea(DisplayRect* area);
// Every monitor's rectangle on the virtual screen, the primary first.
int DisplayGetMonitors(std::vector<DisplayRect>& monitors);
// The modes display `display` (an index of DisplayGetMonitors; -1 the primary) can be switched to,
// largest first and, of one size, the highest refresh rate first. 0, or -1 for no such display.
int DisplayGetModes(int display, std::vector<DisplayMode>& modes);
// The mode the display's desktop runs in. 0, or -1 for no such display.
int DisplayGetDesktopMode(int display, DisplayMode* mode);

// Keeps the desktop's screen saver (and display blanking) off while `inhibit` is true. sdl: SDL's inhibit
// (the desktop's screen-saver service over D-Bus, else the X screen-saver extension); headless: each
// change is recorded with its time. Asking for the state it is in changes nothing.
void DisplaySetScreenSaverInhibited(bool inhibit);
