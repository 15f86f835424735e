// The 1:1 blit into a backing image against the per-pixel rule: destination pixel (x, y) of the
// visible part shows source pixel (sx + (x - dx) * sw / dw, sy + (y - dy) * sh / dh) clamped to the
// source rectangle, with 0 in its fourth byte, and nothing outside the visible part changes. Odd sizes,
// rectangles that leave the window on each side, and sources with padded rows; a changed blit's mirror.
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

// The case's source image of random bytes, its rows padded.
struct RandomSource {
    std::vector<uint8_t> pixels;
    BlitSource src;
    RandomSource(const Case& c, std::mt19937& rng)
        : pixels(size_t(c.srcW * 4 + c.padding) * size_t(c.srcH)),
          src{nullptr, c.srcW, c.srcH, c.srcW * 4 + c.padding}
    {
        for (uint8_t& b : pixels) b = uint8_t(rng());
        src.pixels = pixels.data();
    }
};

TEST(BackingBlit, OneToOneEqualsThePerPixelRule)
{
    std::mt19937 rng(1211);
    for (const Case& c : CASES) {
        const RandomSource source(c, rng);
        const BlitSource& src = source.src;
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

// A changed blit with a mirror (rows `pitch` bytes apart, wider than the image's): the mirror takes the
// bytes the image takes in the part written and keeps its own everywhere else.
TEST(BackingBlit, TheMirrorTakesTheWrittenPartAsTheImageDoes)
{
    std::mt19937 rng(1212);
    for (const Case& c : CASES) {
        const RandomSource source(c, rng);
        const BlitSource& src = source.src;
        BackingImage got;
        BackingResize(got, c.windowW, c.windowH);
        const int pitch = c.windowW * 4 + 12;
        std::vector<uint8_t> mirror(size_t(pitch) * size_t(c.windowH) + 4);
        for (uint8_t& b : mirror) b = uint8_t(rng());
        const std::vector<uint8_t> before = mirror;
        const PresentRect written =
            BackingBlitChanged(got, src, c.dx, c.dy, {0, 0, c.srcW, c.srcH}, {mirror.data() + 4, pitch});
        for (size_t i = 0; i < mirror.size(); i++) {
            const bool inRows = i >= 4 && (i - 4) % size_t(pitch) < size_t(c.windowW) * 4;
            const int y = int((i - 4) / size_t(pitch)), x = int((i - 4) % size_t(pitch) / 4);
            const bool inside = inRows && x >= written.x && x < written.x + written.w && y >= written.y &&
                                y < written.y + written.h;
            const uint8_t want = inside ? got.pixels[(size_t(y) * size_t(c.windowW) + size_t(x)) * 4 + (i - 4) % 4]
                                        : before[i];
            ASSERT_EQ(mirror[i], want) << "window " << c.windowW << "x" << c.windowH << ", source at (" << c.dx
                                       << ", " << c.dy << "), mirror byte " << i;
        }
    }
}

}  // namespace
