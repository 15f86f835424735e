// The 1:1 blit into a backing image against the per-pixel rule: destination pixel (x, y) of the
// visible part shows source pixel (sx + (x - dx) * sw / dw, sy + (y - dy) * sh / dh) clamped to the
// source rectangle, with 0 in its fourth byte, and nothing outside the visible part changes. Odd sizes,
// rectangles that leave the window on each side, and sources with padded rows.
#include "platform/backing_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace {

// The per-pixel rule, one pixel at a time.
void BlitPerPixel(BackingImage& image, const BlitSource& src, int sx, int sy, int sw, int sh, int dx, int dy,
                  int dw, int dh)
{
    if (!src.pixels || sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
    if (sx < 0 || sy < 0 || sx + sw > src.width || sy + sh > src.height) return;
    for (int y = std::max(dy, 0); y < std::min(dy + dh, image.height); y++)
        for (int x = std::max(dx, 0); x < std::min(dx + dw, image.width); x++) {
            int px = std::clamp(sx + int((int64_t(x - dx) * sw) / dw), sx, sx + sw - 1);
            int py = std::clamp(sy + int((int64_t(y - dy) * sh) / dh), sy, sy + sh - 1);
            uint8_t* out = image.pixels.data() + (size_t(y) * size_t(image.width) + size_t(x)) * 4;
            std::memcpy(out, src.pixels + size_t(py) * size_t(src.stride) + size_t(px) * 4, 3);
            out[3] = 0;
        }
}

struct Case {
    int windowW, windowH;      // the backing image
    int srcW, srcH, padding;   // the source image and the bytes after each of its rows
    int sx, sy, w, h, dx, dy;  // a w x h source rectangle shown 1:1 at (dx, dy)
};

const Case CASES[] = {
    {7, 5, 7, 5, 0, 0, 0, 7, 5, 0, 0},        // the whole window
    {13, 9, 11, 7, 4, 1, 2, 9, 5, 2, 3},      // inside, odd sizes
    {13, 9, 11, 7, 0, 0, 0, 11, 7, -3, 0},    // off the left edge
    {13, 9, 11, 7, 8, 2, 1, 9, 6, 7, -2},     // off the right and top edges
    {13, 9, 11, 7, 0, 1, 1, 10, 6, -4, 6},    // off the left and bottom edges
    {5, 3, 17, 11, 12, 3, 2, 13, 9, -5, -4},  // larger than the window on every side
    {9, 9, 3, 3, 0, 0, 0, 3, 3, 9, 0},        // wholly right of the window
    {9, 9, 3, 3, 0, 0, 0, 3, 3, 0, -3},       // wholly above the window
    {9, 9, 3, 3, 0, 1, 1, 1, 1, 8, 8},        // one pixel in the corner
    {9, 9, 3, 3, 0, 2, 0, 2, 3, 1, 1},        // a source rectangle past the image: nothing
};

TEST(BackingBlit, OneToOneEqualsThePerPixelRule)
{
    std::mt19937 rng(1211);
    for (const Case& c : CASES) {
        const int stride = c.srcW * 4 + c.padding;
        std::vector<uint8_t> pixels(size_t(stride) * size_t(c.srcH));
        for (uint8_t& b : pixels) b = uint8_t(rng());
        const BlitSource src{pixels.data(), c.srcW, c.srcH, stride};
        BackingImage got, expected;
        BackingResize(got, c.windowW, c.windowH);
        for (uint8_t& b : got.pixels) b = uint8_t(rng());
        expected = got;
        BackingImage linear = got;
        BackingBlit(got, src, c.sx, c.sy, c.w, c.h, c.dx, c.dy, c.w, c.h, PRESENT_NEAREST);
        BlitPerPixel(expected, src, c.sx, c.sy, c.w, c.h, c.dx, c.dy, c.w, c.h);
        EXPECT_EQ(got.pixels, expected.pixels) << "window " << c.windowW << "x" << c.windowH << ", " << c.w << "x"
                                               << c.h << " from (" << c.sx << ", " << c.sy << ") at (" << c.dx
                                               << ", " << c.dy << ")";
        // The linear filter has nothing to blend at 1:1.
        BackingBlit(linear, src, c.sx, c.sy, c.w, c.h, c.dx, c.dy, c.w, c.h, PRESENT_LINEAR);
        EXPECT_EQ(linear.pixels, expected.pixels);
    }
}

}  // namespace
