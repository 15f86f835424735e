#include "present.h"

#include "backend.h"
#include "backing_image.h"

template <class F>
void DrawBacking(int window, F&& draw)
{
    Backend().windowDrawBacking(
        window, [](BackingImage& image, void* ctx) { (*static_cast<F*>(ctx))(image); }, &draw);
}

void WindowBlit(int window, const BlitSource& src, int sx, int sy, int sw, int sh,
                int dx, int dy, int dw, int dh, PresentFilter filter)
{
    DrawBacking(window, [&](BackingImage& image) { BackingBlit(image, src, sx, sy, sw, sh, dx, dy, dw, dh, filter); });
}

void WindowClearRect(int window, int dx, int dy, int dw, int dh)
{
    DrawBacking(window, [&](BackingImage& image) { BackingClear(image, dx, dy, dw, dh); });
}

void WindowPresent(int window) { Backend().windowPresent(window); }
