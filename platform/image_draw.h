// Drawing into a backing image: solid rectangles, outlines and text in the fonts module's faces, each cut
// to the image. Colours are 0xRRGGBB. Internal to platform/.
#pragma once
#include <cstdint>
#include <string_view>

#include "backing_image.h"
#include "dialog_layout.h"

DialogRect DrawIntersect(const DialogRect& a, const DialogRect& b);
DialogRect DrawInset(const DialogRect& r, int by);
// Mixes the colour into the pixel by coverage (0 to 255); the pixel's fourth byte becomes 255.
void DrawBlend(BackingImage& image, int x, int y, uint32_t rgb, unsigned coverage);
void DrawFill(BackingImage& image, const DialogRect& r, uint32_t rgb);
void DrawFrame(BackingImage& image, const DialogRect& r, uint32_t rgb);
// A UTF-8 text with its pen at x on the baseline, cut to the clip rectangle.
void DrawText(BackingImage& image, int face, int pixelSize, std::string_view text, int x, int baseline,
              const DialogRect& clip, uint32_t rgb);
