// Rotation of a layer's image about its centre, by the nearest source pixel in 16.16 fixed point.
#include <cmath>
#include <cstring>
#include <vector>

#include "graphics/image_ops.h"
#include "graphics/layer.h"

namespace {

// Turns a layer's image by whole degrees: the source pixel is worked out for each target position,
// so the covered area has no holes. RotateLayer chooses the target buffer and calls the variant
// its type asks for; both lead to Rotate, which copies directly at 0 and 180 degrees and goes row
// by row otherwise. Source and target must be different buffers, because later rows still read the
// source.
constexpr double PI = 3.1415926535;

void CopyPixel(uint8_t* target, const uint8_t* source, int64_t to, int64_t from)
{
    std::memcpy(target + size_t(to) * 4, source + size_t(from) * 4, 4);
}

// The target row y of a turn by r (not 0 or 180): the run of columns x < W - 1 whose source pixel lies
// inside, copied; the rest cleared when `clearUncovered`.
void RotateRow(uint8_t* target, const uint8_t* source, int64_t width, int64_t height, int64_t y, int64_t c,
               int64_t s, bool clearUncovered)
{
    const int64_t cx = width / 2, cy = height / 2;
    // The shift rounds down, so a position just left of column 0 becomes -1 and is rejected
    // instead of landing on 0. At 90 degrees c = 0 and s = 65536: in a 4 x 4 image, target (0, 1)
    // reads source (3, 0).
    auto sourceOf = [&](int64_t x, int64_t* sx, int64_t* sy) {
        *sx = ((cx << 16) + c * (x - cx) - s * (y - cy)) >> 16;
        *sy = ((cy << 16) + s * (x - cx) + c * (y - cy)) >> 16;
        return *sx >= 0 && *sx < width && *sy >= 0 && *sy < height;
    };
    int64_t sx = 0, sy = 0, first = 0;
    while (first < width - 1 && !sourceOf(first, &sx, &sy)) first++;
    int64_t end = first;
    uint8_t* row = target + size_t(y) * size_t(width) * 4;
    // The source position moves linearly with x, so the columns that land inside form one run and
    // the first miss ends it.
    for (; end < width - 1 && sourceOf(end, &sx, &sy); end++) CopyPixel(row, source, end, sy * width + sx);
    if (!clearUncovered) return;
    // A row that hits nothing has first = end = width - 1, so the two clears together cover it
    // whole.
    std::memset(row, 0, size_t(first) * 4);
    std::memset(row + size_t(end) * 4, 0, size_t(width - end) * 4);
}

void Rotate(uint8_t* target, const uint8_t* source, int32_t width, int32_t height, int32_t angle, bool clear)
{
    if (width <= 0 || height <= 0) return;
    int32_t r = angle % 360;
    // The remainder keeps the sign of the angle: -90 stays -90 and becomes 270 here.
    if (r < 0) r += 360;
    const int64_t w = width, h = height, pixels = w * h;
    if (r == 0) {
        std::memcpy(target, source, size_t(pixels) * 4);
        return;
    }
    if (r == 180) {
        for (int64_t k = 0; k < pixels; k++) CopyPixel(target, source, k, pixels - 1 - k);
        return;
    }
    const int64_t c = int64_t(std::trunc(65536 * std::cos(r * PI / 180)));
    const int64_t s = int64_t(std::trunc(65536 * std::sin(r * PI / 180)));
    const bool clearUncovered = clear || r == 90 || r == 270;
    for (int64_t y = 0; y < h; y++) RotateRow(target, source, w, h, y, c, s, clearUncovered);
}

}  // namespace

void RotateNearestClear(uint8_t* target, const uint8_t* source, int32_t width, int32_t height, int32_t angle)
{
    Rotate(target, source, width, height, angle, true);
}

void RotateNearestOverlay(uint8_t* target, const uint8_t* source, int32_t width, int32_t height, int32_t angle)
{
    Rotate(target, source, width, height, angle, false);
}

int RotateLayer(ObjectNode* source, ObjectNode* output, int32_t, int32_t, int32_t, int32_t, int32_t angle,
                int32_t layerMode, int32_t type)
{
    ObjectNode* targetNode = layerMode != 0 ? output : source;
    LayerRecord* src = LayerRecordOf(source);
    LayerRecord* dst = LayerRecordOf(targetNode);
    if (!src || !dst || !src->pixels) return 0;
    const int32_t w = src->width, h = src->height;
    const bool reuse = layerMode != 0 && dst->pixels && dst->width == w && dst->height == h;
    PixelBuffer fresh;
    uint8_t* out = dst->pixels.get();
    if (!reuse) {
        out = AllocLayerPixels(fresh, w, h, nullptr);
        if (!out) return -1;
        // The overlay variant can leave uncovered pixels as they are, so a new buffer has to start
        // transparent.
        std::memset(out, 0, size_t(PixelBufferBytes(w, h)));
    }
    const uint8_t* in = src->pixels.get();
    std::vector<uint8_t> copy;
    if (out == in) {
        copy.assign(in, in + PixelBufferBytes(w, h));
        in = copy.data();
    }
    MarkLayerDirty(targetNode);
    // Angles other than multiples of 180 can leave transparent corners, whatever the source had.
    dst->hasAlpha = angle % 180 != 0 ? 1 : src->hasAlpha;
    if (type == ROTATE_CLEAR) RotateNearestClear(out, in, w, h, angle);
    if (type == ROTATE_OVERLAY) RotateNearestOverlay(out, in, w, h, angle);
    if (reuse) return 0;
    dst->pixels = std::move(fresh);
    dst->width = w;
    dst->height = h;
    // The first mark covered the layer's old size; this one covers the new.
    MarkLayerDirty(targetNode);
    return 0;
}
