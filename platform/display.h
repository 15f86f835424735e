// Displays: the desktop, its work area and the monitors on the virtual screen.
#pragma once
#include <vector>

struct DisplayRect {
    int x, y, width, height;
};

// The primary desktop's size and colour depth in bits per pixel. 0, or -1 when unknown.
int DisplayGetDesktop(int* width, int* height, int* bitsPerPixel);
// The primary desktop without panels and docks.
int DisplayGetWorkArea(DisplayRect* area);
// Every monitor's rectangle on the virtual screen, the primary first.
int DisplayGetMonitors(std::vector<DisplayRect>& monitors);
