// The window-sized image a window shows; blits write into it. Internal to platform/.
#pragma once
#include <cstdint>
#include <vector>

#include "present.h"

struct BackingImage {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // B, G, R, X; width * 4 bytes a row
};

// Resizes to width x height, black; keeps nothing of the old picture.
void BackingResize(BackingImage& image, int width, int height);
void BackingBlit(BackingImage& image, const BlitSource& src, int sx, int sy, int sw, int sh,
                 int dx, int dy, int dw, int dh, PresentFilter filter);
void BackingClear(BackingImage& image, int dx, int dy, int dw, int dh);
