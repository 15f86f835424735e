#include "present.h"

#include "backend.h"
#include "backing_image.h"

void WindowBlit(int window, const BlitSource& src, int sx, int sy, int sw, int sh,
                int dx, int dy, int dw, int dh, PresentFilter filter)
{
    if (BackingImage* image = Backend().windowBacking(window))
        BackingBlit(*image, src, sx, sy, sw, sh, dx, dy, dw, dh, filter);
}

void WindowClearRect(int window, int dx, int dy, int dw, int dh)
{
    if (BackingImage* image = Backend().windowBacking(window)) BackingClear(*image, dx, dy, dw, dh);
}

void WindowPresent(int window) { Backend().windowPresent(window); }
