// Presentation: a window keeps a window-sized backing image, black at first; each blit writes its
// destination rectangle into it (clipped to the window) and WindowPresent shows the image, again on expose.
// Pixels are 32-bit B, G, R and one ignored byte.
#pragma once
#include <cstdint>

enum PresentFilter { PRESENT_NEAREST = 0, PRESENT_LINEAR = 1 };

struct BlitSource {
    const uint8_t* pixels;  // top row first
    int width, height;
    int stride;             // bytes per row
};

// A rectangle of the backing image or of a source, in pixels; empty when w or h is not positive.
struct PresentRect {
    int x, y, w, h;
};

// Scales the source rectangle (sx, sy, sw, sh) onto the destination rectangle (dx, dy, dw, dh).
void WindowBlit(int window, const BlitSource& src, int sx, int sy, int sw, int sh,
                int dx, int dy, int dw, int dh, PresentFilter filter);
// Fills a destination rectangle of the backing image with black.
void WindowClearRect(int window, int dx, int dy, int dw, int dh);
// Blits the whole source 1:1 with its top-left pixel at (dx, dy), or only its rectangle `changed` when the
// backing image still holds this source's last such blit at the same place, untouched since: the caller
// promises that the source changed nowhere else meanwhile. Gives the part of the backing image written.
PresentRect WindowBlitChanged(int window, const BlitSource& src, int dx, int dy, const PresentRect& changed);
// Shows the backing image; `changed` is the part written since the last present (null: any of it).
void WindowPresent(int window, const PresentRect* changed = nullptr);
// WindowBlitChanged and then WindowPresent of the part written, which it gives.
PresentRect WindowPresentChanged(int window, const BlitSource& src, int dx, int dy, const PresentRect& changed);
