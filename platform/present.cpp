/*
 * Carries window drawing to the current backend. The blit and clear functions reach the window's
 * backing image through DrawBacking and change its pixels there, while showing the image is a
 * separate backend call. Presenting a changed part uses the backend's combined call where it has
 * one, else a blit and then a present of what was written.
 */
#include "present.h"

#include "backend.h"
#include "backing_image.h"

template <class F>
void DrawBacking(int window, F&& draw)
{
    // `draw` and what it captures are passed by address, so the backend must run the callback
    // before it returns.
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

PresentRect WindowBlitChanged(int window, const BlitSource& src, int dx, int dy, const PresentRect& changed)
{
    PresentRect written{0, 0, 0, 0};
    DrawBacking(window, [&](BackingImage& image) { written = BackingBlitChanged(image, src, dx, dy, changed); });
    return written;
}

void WindowPresent(int window, const PresentRect* changed) { Backend().windowPresent(window, changed); }

PresentRect WindowPresentChanged(int window, const BlitSource& src, int dx, int dy, const PresentRect& changed)
{
    if (Backend().windowPresentChanged) return Backend().windowPresentChanged(window, src, dx, dy, changed);
    PresentRect written = WindowBlitChanged(window, src, dx, dy, changed);
    WindowPresent(window, &written);
    return written;
}
