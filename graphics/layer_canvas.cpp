// Changes of one layer's canvas: trimming transparent edges to the bounding box of the visible pixels,
// and resizing the canvas by borders that add neutral transparent pixels or cut. The result goes to an
// output layer or back into the source.
#include <cstddef>

#include "core/errors.h"
#include "core/object_tree.h"
#include "graphics/layer.h"
#include "graphics/layer_ops.h"
#include "graphics/span_kernels.h"

namespace {

// The neutral transparent pixel that a resized canvas starts with.
constexpr uint32_t NEUTRAL_TRANSPARENT = 0x00808080u;
// The largest side of an image.
constexpr int64_t IMAGE_SIDE_LIMIT = 8192;

int64_t ClampShift(int64_t v)
{
    constexpr int64_t LIMIT = int64_t(1) << 40;
    return v < -LIMIT ? -LIMIT : v > LIMIT ? LIMIT : v;
}

LayerRecord* RecordOf(ObjectNode* node) { return node ? static_cast<LayerRecord*>(node->payload) : nullptr; }

// The bounding box of the pixels whose alpha byte is not 0, scanned rows top to bottom and columns left
// to right; false when there is none.
bool FindVisibleBox(const LayerRecord* r, int32_t* left, int32_t* top, int32_t* right, int32_t* bottom)
{
    bool found = false;
    const uint8_t* p = r->pixels.get();
    for (int32_t y = 0; y < r->height; ++y)
        for (int32_t x = 0; x < r->width; ++x, p += 4) {
            if (p[3] == 0) continue;
            if (!found) {
                *top = y;
                *left = x;
                *right = x;
                found = true;
            }
            *bottom = y;
            if (x < *left) *left = x;
            if (x > *right) *right = x;
        }
    return found;
}

// The new buffer replaces the target's image.
void TakeCanvas(ObjectNode* targetNode, LayerRecord* target, PixelBuffer& canvas, int32_t width, int32_t height)
{
    target->pixels = std::move(canvas);
    target->width = width;
    target->height = height;
    MarkLayerDirty(targetNode);
}

}  // namespace

int TrimTransparentEdges(ObjectNode* src, ObjectNode* out, int32_t toOutput, int32_t edges)
{
    LayerRecord* s = RecordOf(src);
    ObjectNode* targetNode = toOutput ? out : src;
    LayerRecord* t = RecordOf(targetNode);
    if (!s || !t || !s->pixels) return 0;
    MarkLayerDirty(targetNode);

    int32_t left = 0, top = 0, right = s->width - 1, bottom = s->height - 1;
    int32_t boxLeft = 0, boxTop = 0, boxRight = 0, boxBottom = 0;
    if (FindVisibleBox(s, &boxLeft, &boxTop, &boxRight, &boxBottom)) {
        if (edges & TRIM_TOP) top = boxTop;
        if (edges & TRIM_BOTTOM) bottom = boxBottom;
        if (edges & TRIM_LEFT) left = boxLeft;
        if (edges & TRIM_RIGHT) right = boxRight;
    }
    const int32_t width = right - left + 1, height = bottom - top + 1;

    if (toOutput && t->pixels && t->width == width && t->height == height) {
        t->hasAlpha = s->hasAlpha;
        // An output that is the source itself at its own size already holds the rectangle.
        if (t->pixels != s->pixels)
            CopyPixelRect(t->pixels.get(), s->pixels.get(), left, top, right, bottom, s->width, s->height, width);
        return 0;
    }
    PixelBuffer canvas;
    if (!AllocLayerPixels(canvas, width, height, nullptr)) return -1;  // 104030 reported
    t->hasAlpha = s->hasAlpha;
    CopyPixelRect(canvas.get(), s->pixels.get(), left, top, right, bottom, s->width, s->height, width);
    TakeCanvas(targetNode, t, canvas, width, height);
    return 0;
}

int ResizeCanvas(ObjectNode* src, ObjectNode* out, int32_t toOutput, int64_t left, int64_t right, int64_t top,
                 int64_t bottom)
{
    LayerRecord* s = RecordOf(src);
    ObjectNode* targetNode = toOutput ? out : src;
    LayerRecord* t = RecordOf(targetNode);
    if (!s || !t || !s->pixels) return 0;
    MarkLayerDirty(targetNode);

    // The new size in 64 bits; a sum past them is refused like any other size out of range.
    int64_t width = 0, height = 0;
    const bool wraps = __builtin_add_overflow(left, int64_t(s->width), &width) ||
                       __builtin_add_overflow(width, right, &width) ||
                       __builtin_add_overflow(top, int64_t(s->height), &height) ||
                       __builtin_add_overflow(height, bottom, &height);
    if (wraps || width <= 0 || height <= 0 || width > IMAGE_SIDE_LIMIT || height > IMAGE_SIDE_LIMIT) {
        ShowMessageBoxF("", "リサイズ後のサイズが不正です。");
        return -1;
    }
    PixelBuffer canvas;
    if (!AllocLayerPixels(canvas, int32_t(width), int32_t(height), nullptr)) return -1;  // 104030 reported
    SpanKernel<SPAN_FILL_DWORD>()(canvas.get(), size_t(width) * size_t(height) * 4, NEUTRAL_TRANSPARENT);

    t->hasAlpha = (left > 0 || right > 0 || top > 0 || bottom > 0) ? 1 : s->hasAlpha;
    // The canvas seen from the source: its columns -left .. -left + width - 1, rows likewise. A border
    // past 2^40 moves the source wholly off a canvas of at most 8192 pixels as 2^40 does.
    const int64_t shiftX = ClampShift(left), shiftY = ClampShift(top);
    CopyPixelRectClipped(canvas.get(), s->pixels.get(), -shiftX, -shiftY, width - shiftX - 1, height - shiftY - 1,
                         s->width, s->height, 0, 0, int32_t(width));
    TakeCanvas(targetNode, t, canvas, int32_t(width), int32_t(height));
    return 0;
}
