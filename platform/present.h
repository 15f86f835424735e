// Presentation: a window keeps a window-sized backing image, black at first; each blit writes its
// destination rectangle into it (clipped to the window) and the whole image is shown by WindowPresent and
// again on expose. Pixels are 32-bit B, G, R and one ignored byte.
#pragma once
#include <cstdint>

enum PresentFilter { PRESENT_NEAREST = 0, PRESENT_LINEAR = 1 };

struct BlitSource {
    const uint8_t* pixels;  // top row first
    int width, height;
    int stride;             // bytes per row
};

// Scales the source rectangle (sx, sy, sw, sh) onto the destination rectangle (dx, dy, dw, dh).
void WindowBlit(int window, const BlitSource& src, int sx, int sy, int sw, int sh,
                int dx, int dy, int dw, int dh, PresentFilter filter);
// Fills a destination rectangle of the backing image with black.
void WindowClearRect(int window, int dx, int dy, int dw, int dh);
// Shows the backing image.
void WindowPresent(int window);
