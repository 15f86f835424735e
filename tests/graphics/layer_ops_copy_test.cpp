// The rectangle copies: every destination pixel against a per-pixel walk of the rectangle, guard pixels
// around the written area unchanged, for every kernel level.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "graphics/layer_ops.h"
#include "graphics/span_kernels.h"

namespace {

// Both tests fill a destination with one guard value, copy part of a numbered source image into
// it, and then work out for each destination pixel whether it must hold a source pixel or still
// the guard. FillSpanKernels(level) runs before the table of rows, so the same rectangles pass
// through each of the three kernel levels. Right and bottom edges are inclusive in both copies,
// and the last argument is the destination's row length in pixels.
constexpr uint32_t GUARD = 0xA5C3E1F7u;

// The top byte is the pixel's index modulo 251. The lower part is at most 0xFFFFFE, so it never
// carries into that byte. The largest image here has 72 pixels, so each pixel has its own top
// byte, and none reaches the guard's 0xA5.
std::vector<uint32_t> NumberedImage(int32_t w, int32_t h)
{
    std::vector<uint32_t> image(size_t(w) * size_t(h));
    for (size_t i = 0; i < image.size(); i++) image[i] = 0x01000000u * uint32_t(i % 251) + uint32_t(i * 2654435761u % 0xFFFFFF);
    return image;
}

uint8_t* Bytes(std::vector<uint32_t>& v) { return reinterpret_cast<uint8_t*>(v.data()); }
const uint8_t* Bytes(const std::vector<uint32_t>& v) { return reinterpret_cast<const uint8_t*>(v.data()); }

TEST(LayerOpsCopy, CopyPixelRectCopiesTheRectangleRowByRow)
{
    struct Row {
        const char* what;
        // An inclusive right edge means that left 2 and right 5 copy four columns, which exactly
        // fill a destination of width 4.
        int32_t sw, sh, left, top, right, bottom, dw, dh;
    } rows[] = {
        {"whole image into its own size", 7, 5, 0, 0, 6, 4, 7, 5},
        {"inside into a tight buffer", 9, 8, 2, 3, 5, 6, 4, 4},
        {"inside into a wider buffer", 9, 8, 2, 3, 5, 6, 11, 6},
        {"one row", 9, 8, 0, 4, 8, 4, 9, 1},
        {"one column", 9, 8, 3, 0, 3, 7, 1, 8},
        {"the last pixel", 9, 8, 8, 7, 8, 7, 1, 1},
        {"one pixel image", 1, 1, 0, 0, 0, 0, 3, 3},
        {"empty: right before left", 9, 8, 5, 1, 4, 3, 4, 4},
        {"empty: bottom above top", 9, 8, 1, 5, 3, 4, 4, 4},
    };
    for (int level = 1; level <= 3; level++) {
        FillSpanKernels(level);
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(r.what) + ", level " + std::to_string(level));
            const std::vector<uint32_t> src = NumberedImage(r.sw, r.sh);
            // Guard rows above and below and the destination's own columns past the rectangle's width.
            const int32_t guardRows = 2;
            std::vector<uint32_t> dst(size_t(r.dw) * size_t(r.dh + 2 * guardRows), GUARD);
            // The copy starts two rows into the buffer, for example 2 * 11 * 4 = 88 bytes for a
            // width of 11, so a write before its first row lands in guard pixels.
            uint8_t* start = Bytes(dst) + size_t(guardRows) * size_t(r.dw) * 4;
            CopyPixelRect(start, Bytes(src), r.left, r.top, r.right, r.bottom, r.sw, r.sh, r.dw);
            for (int32_t y = -guardRows; y < r.dh + guardRows; y++)
                for (int32_t x = 0; x < r.dw; x++) {
                    uint32_t want = GUARD;
                    const int32_t sx = r.left + x, sy = r.top + y;
                    // The test on y is needed because in the guard rows above, sy can still be a
                    // valid source row: top 3 and y -1 give row 2.
                    if (y >= 0 && sx <= r.right && sy <= r.bottom && r.left <= r.right && r.top <= r.bottom)
                        want = src[size_t(sy) * size_t(r.sw) + size_t(sx)];
                    ASSERT_EQ(dst[size_t(y + guardRows) * size_t(r.dw) + size_t(x)], want) << x << ", " << y;
                }
        }
    }
}

TEST(LayerOpsCopy, CopyPixelRectClippedCopiesThePartInsideTheSource)
{
    struct Row {
        const char* what;
        // The coordinates must stay 64 bits wide up to the clipping. Cut to 32 bits, -(1 << 40)
        // becomes 0, and the last row would copy columns 0 to 3 of rows 0 to 2 instead of nothing.
        int64_t x0, y0, x1, y1, ox, oy;
    } rows[] = {
        {"inside", 1, 2, 4, 5, 0, 0},
        {"the whole source", 0, 0, 6, 5, 0, 0},
        {"reaching out on the left and the top", -3, -2, 3, 2, 0, 0},
        {"reaching out on the right and the bottom", 4, 3, 12, 10, 0, 0},
        {"larger than the source on every side", -4, -3, 9, 8, 0, 0},
        {"with a destination offset", -2, 1, 3, 3, 3, 2},
        {"wholly left", -9, 0, -1, 5, 0, 0},
        {"wholly below", 0, 6, 6, 9, 0, 0},
        {"wholly right", 7, 0, 10, 5, 0, 0},
        {"reversed", 4, 0, 3, 5, 0, 0},
        {"far outside in 64 bits", -(int64_t(1) << 40), -(int64_t(1) << 40), -(int64_t(1) << 40) + 3, 2, 0, 0},
    };
    const int32_t sw = 7, sh = 6, dw = 16, dh = 14;
    const std::vector<uint32_t> src = NumberedImage(sw, sh);
    for (int level = 1; level <= 3; level++) {
        FillSpanKernels(level);
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(r.what) + ", level " + std::to_string(level));
            std::vector<uint32_t> dst(size_t(dw) * size_t(dh), GUARD);
            CopyPixelRectClipped(Bytes(dst), Bytes(src), r.x0, r.y0, r.x1, r.y1, sw, sh, r.ox, r.oy, dw);
            // Each destination pixel (x, y) shows source pixel (x - ox + x0, y - oy + y0) where that lies
            // inside both the rectangle and the source; the rest keeps the guard.
            for (int32_t y = 0; y < dh; y++)
                for (int32_t x = 0; x < dw; x++) {
                    // A clipped edge does not shift the image: with x0 = -3 and ox = 0, source
                    // column 0 lands in destination column 3.
                    const int64_t sx = x - r.ox + r.x0, sy = y - r.oy + r.y0;
                    uint32_t want = GUARD;
                    // The comparisons with x0 and y0 matter once there is an offset. With y0 = 1
                    // and oy = 2, destination row 1 maps to source row 0, which is inside the
                    // source but above the rectangle.
                    if (sx >= r.x0 && sy >= r.y0 && sx >= 0 && sy >= 0 && sx < sw && sy < sh && sx <= r.x1 &&
                        sy <= r.y1)
                        want = src[size_t(sy) * size_t(sw) + size_t(sx)];
                    ASSERT_EQ(dst[size_t(y) * size_t(dw) + size_t(x)], want) << x << ", " << y;
                }
        }
    }
}

}  // namespace
