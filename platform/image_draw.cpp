/*
 * Draws rectangles, outlines and text into an image of four bytes a pixel, with one blending step
 * that they all share. Rectangles are cut to the image before the loops run. Text goes first into
 * a coverage buffer as large as the visible clip, then is blended in the wanted colour.
 */
#include "image_draw.h"

#include <algorithm>
#include <vector>

#include "fonts.h"

DialogRect DrawInset(const DialogRect& r, int by) { return {r.x + by, r.y + by, r.w - 2 * by, r.h - 2 * by}; }

DialogRect DrawIntersect(const DialogRect& a, const DialogRect& b)
{
    int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    // Rectangles that do not meet give a width or height of 0, never a negative one, so loops over
    // the result do nothing.
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

void DrawBlend(BackingImage& image, int x, int y, uint32_t rgb, unsigned coverage)
{
    if (x < 0 || y < 0 || x >= image.width || y >= image.height || coverage == 0) return;
    uint8_t* p = image.pixels.data() + (size_t(y) * size_t(image.width) + size_t(x)) * 4;
    const unsigned color[3] = {rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF};
    // Adding 127 rounds to the nearest value: colour 3 over 0 at coverage 128 is 384 / 255, about
    // 1.5, and 511 / 255 stores 2.
    for (int c = 0; c < 3; c++) p[c] = uint8_t((p[c] * (255 - coverage) + color[c] * coverage + 127) / 255);
    p[3] = 255;
}

void DrawFill(BackingImage& image, const DialogRect& r, uint32_t rgb)
{
    DialogRect c = DrawIntersect(r, {0, 0, image.width, image.height});
    for (int y = c.y; y < c.y + c.h; y++)
        for (int x = c.x; x < c.x + c.w; x++) DrawBlend(image, x, y, rgb, 255);
}

void DrawFrame(BackingImage& image, const DialogRect& r, uint32_t rgb)
{
    DrawFill(image, {r.x, r.y, r.w, 1}, rgb);
    DrawFill(image, {r.x, r.y + r.h - 1, r.w, 1}, rgb);
    DrawFill(image, {r.x, r.y, 1, r.h}, rgb);
    DrawFill(image, {r.x + r.w - 1, r.y, 1, r.h}, rgb);
}

void DrawText(BackingImage& image, int face, int pixelSize, std::string_view text, int x, int baseline,
              const DialogRect& clip, uint32_t rgb)
{
    DialogRect c = DrawIntersect(clip, {0, 0, image.width, image.height});
    if (c.w <= 0 || c.h <= 0 || text.empty() || face == 0) return;
    std::vector<uint8_t> coverage(size_t(c.w) * size_t(c.h), 0);
    // The buffer starts at the clip's corner, so the pen moves with it: pen 15 in a clip from 10
    // becomes 5.
    FontDraw(face, pixelSize, text, {coverage.data(), c.w, c.h, c.w}, x - c.x, baseline - c.y);
    for (int y = 0; y < c.h; y++)
        for (int col = 0; col < c.w; col++)
            DrawBlend(image, c.x + col, c.y + y, rgb, coverage[size_t(y * c.w + col)]);
}
