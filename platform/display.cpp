#include "display.h"

#include "backend.h"

int DisplayGetDesktop(int* width, int* height, int* bitsPerPixel)
{
    return Backend().getDesktop(width, height, bitsPerPixel);
}

int DisplayGetWorkArea(DisplayRect* area) { return Backend().getWorkArea(area); }

int DisplayGetMonitors(std::vector<DisplayRect>& monitors) { return Backend().getMonitors(monitors); }
