// The window-sized image a window shows; blits write into it. Internal to platform/.
#pragma once
#include <cstdint>
#include <vector>

#include "present.h"

// The source and place of the 1:1 blit that the image holds whole; pixels null when none.
struct BackingKept {
    const uint8_t* pixels = nullptr;
    int width = 0, height = 0, stride = 0, dx = 0, dy = 0;
};

// A second image of the backing image's size (a texture's pixels, `pitch` bytes a row) into which a
// 1:1 blit writes its rows too, so that it holds the same bytes there; pixels null for none.
struct BackingMirror {
    uint8_t* pixels = nullptr;
    int pitch = 0;
};

struct BackingImage {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // B, G, R, X; width * 4 bytes a row
    BackingKept kept;             // cleared by every other write
};

// Resizes to width x height, black; keeps nothing of the old picture.
void BackingResize(BackingImage& image, int width, int height);
void BackingBlit(BackingImage& image, const BlitSource& src, int sx, int sy, int sw, int sh,
                 int dx, int dy, int dw, int dh, PresentFilter filter);
void BackingClear(BackingImage& image, int dx, int dy, int dw, int dh);
// WindowBlitChanged on the image; gives the part written, clipped to the image.
PresentRect BackingBlitChanged(BackingImage& image, const BlitSource& src, int dx, int dy, const PresentRect& changed,
                               const BackingMirror& mirror = {});
// The smallest rectangle holding both (an empty one holds nothing).
PresentRect UniteRects(const PresentRect& a, const PresentRect& b);
