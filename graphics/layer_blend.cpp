// One layer's image combined into another's at a position: the clip of the placement, the blends of the
// over family, the blend through a third layer, and the comparisons that keep differing or matching
// pixels. Rows are processed one by one: destination row dstY + k with source row srcY + k, each over the
// clipped width.
#include <cstddef>
#include <cstring>

#include "core/object_tree.h"
#include "graphics/layer.h"
#include "graphics/layer_ops.h"
#include "graphics/span_kernels.h"

namespace {

// Positions beyond this place any image of at most 2^31 pixels a side wholly outside; the entry points
// bring theirs within it so that the clip's sums stay far from the 64-bit limits.
constexpr int64_t POSITION_LIMIT = int64_t(1) << 40;

int64_t ClampPosition(int64_t v) { return v < -POSITION_LIMIT ? -POSITION_LIMIT : v > POSITION_LIMIT ? POSITION_LIMIT : v; }

int32_t ClampOpacity(int32_t v) { return v < 0 ? 0 : v > 256 ? 256 : v; }

LayerRecord* RecordOf(ObjectNode* node) { return node ? static_cast<LayerRecord*>(node->payload) : nullptr; }

// The rows of a clipped placement: first destination and source pixel, the strides and the row length.
struct ClippedRows {
    uint8_t* dst = nullptr;
    const uint8_t* src = nullptr;
    size_t dstStride = 0, srcStride = 0, rowBytes = 0;
    int64_t count = 0;
    PasteClip clip;
};

// Clips the source placed at (x, y) into the destination: true with the rows when both records have
// pixels and the clipped area is not empty.
bool ClipRows(LayerRecord* d, const LayerRecord* s, int64_t x, int64_t y, ClippedRows* rows)
{
    x = ClampPosition(x);
    y = ClampPosition(y);
    PasteClip& c = rows->clip;
    ComputePasteClip(d, s, PasteClipCode(d, s, x, y), x, y, &c);
    if (!d->pixels || !s->pixels || c.width <= 0 || c.height <= 0) return false;
    rows->dstStride = size_t(d->width) * 4;
    rows->srcStride = size_t(s->width) * 4;
    rows->rowBytes = size_t(c.width) * 4;
    rows->count = c.height;
    rows->dst = d->pixels.get() + size_t(c.dstY) * rows->dstStride + size_t(c.dstX) * 4;
    rows->src = s->pixels.get() + size_t(c.srcY) * rows->srcStride + size_t(c.srcX) * 4;
    return true;
}

// The comparisons: each destination pixel of the clipped area becomes the source pixel when
// (equal == keepEqual), else 0.
void KeepPixels(ObjectNode* src, ObjectNode* dst, int64_t x, int64_t y, bool keepEqual)
{
    LayerRecord* s = RecordOf(src);
    LayerRecord* d = RecordOf(dst);
    if (!s || !d) return;
    d->hasAlpha = 1;
    ClippedRows rows;
    if (!ClipRows(d, s, x, y, &rows)) return;
    const size_t pixels = rows.rowBytes / 4;
    for (int64_t k = 0; k < rows.count; ++k, rows.dst += rows.dstStride, rows.src += rows.srcStride)
        for (size_t i = 0; i < pixels; ++i) {
            uint32_t dp, sp;
            std::memcpy(&dp, rows.dst + i * 4, 4);
            std::memcpy(&sp, rows.src + i * 4, 4);
            const uint32_t out = (dp == sp) == keepEqual ? sp : 0;
            std::memcpy(rows.dst + i * 4, &out, 4);
        }
}

}  // namespace

int32_t PasteClipCode(const LayerRecord* dst, const LayerRecord* src, int64_t x, int64_t y)
{
    int32_t code = 0;
    if (x + src->width > dst->width) code |= PASTE_CLIP_RIGHT;
    if (y + src->height > dst->height) code |= PASTE_CLIP_BOTTOM;
    if (x < 0) code |= PASTE_CLIP_LEFT;
    if (y < 0) code |= PASTE_CLIP_TOP;
    return code;
}

void ComputePasteClip(const LayerRecord* dst, const LayerRecord* src, int32_t code, int64_t x, int64_t y,
                      PasteClip* clip)
{
    const int64_t aw = src->width, ah = src->height, bw = dst->width, bh = dst->height;
    PasteClip& c = *clip;
    switch (code & 15) {
    case 0: c = {aw, ah, x, y, 0, 0}; break;
    case 1: c = {aw, y + ah, x, 0, 0, -y}; break;
    case 2: c = {aw, bh - y, x, y, 0, 0}; break;
    case 3: c = {aw, bh, x, 0, 0, -y}; break;
    case 4: c = {x + aw, ah, 0, y, -x, 0}; break;
    case 5: c = {x + aw, y + ah, 0, 0, -x, -y}; break;
    case 6: c = {x + aw, bh - y, 0, y, -x, 0}; break;
    case 7: c = {x + aw, bh, 0, 0, -x, -y}; break;
    case 8: c = {bw - x, ah, x, y, 0, 0}; break;
    case 9: c = {bw - x, y + ah, x, 0, 0, -y}; break;
    case 10: c = {bw - x, bh - y, x, y, 0, 0}; break;
    case 11: c = {bw - x, bh, x, 0, 0, -y}; break;
    case 12: c = {bw, ah, 0, y, -x, 0}; break;
    case 13: c = {bw, y + ah, 0, 0, -x, -y}; break;
    case 14: c = {bw, bh - y, 0, y, -x, 0}; break;
    default: c = {bw, bh, 0, 0, -x, -y}; break;  // 15
    }
}

int BlendLayerOnto(ObjectNode* src, ObjectNode* dst, int64_t x, int64_t y)
{
    LayerRecord* s = RecordOf(src);
    LayerRecord* d = RecordOf(dst);
    if (!s || !d || s->opacity == 0) return 0;
    d->hasAlpha = 1;
    ClippedRows rows;
    if (!ClipRows(d, s, x, y, &rows)) return 0;
    const int32_t opacity = ClampOpacity(s->opacity);
    for (int64_t k = 0; k < rows.count; ++k, rows.dst += rows.dstStride, rows.src += rows.srcStride) {
        if (s->opacity == 256)
            SpanKernel<SPAN_OVER>()(rows.dst, rows.src, rows.rowBytes);
        else
            SpanKernel<SPAN_OVER_OPACITY>()(rows.dst, rows.src, opacity, rows.rowBytes);
    }
    return 0;
}

int BlendLayerOntoScaled(ObjectNode* src, ObjectNode* dst, int64_t x, int64_t y)
{
    LayerRecord* s = RecordOf(src);
    LayerRecord* d = RecordOf(dst);
    if (!s || !d) return 0;
    d->hasAlpha = 1;
    ClippedRows rows;
    if (!ClipRows(d, s, x, y, &rows)) return 0;
    const int32_t fade = ClampOpacity(d->opacity), opacity = ClampOpacity(s->opacity);
    for (int64_t k = 0; k < rows.count; ++k, rows.dst += rows.dstStride, rows.src += rows.srcStride) {
        if (s->opacity == 256)
            SpanKernel<SPAN_FADE_OVER>()(rows.dst, rows.src, fade, rows.rowBytes);
        else
            SpanKernel<SPAN_FADE_OVER_OPACITY>()(rows.dst, rows.src, fade, opacity, rows.rowBytes);
    }
    return 0;
}

int BlendThroughMask(ObjectNode* src, ObjectNode* mask, ObjectNode* dst, int64_t x, int64_t y, int64_t level)
{
    LayerRecord* s = RecordOf(src);
    LayerRecord* d = RecordOf(dst);
    if (!s || !d) return 0;
    d->hasAlpha = 1;
    const int32_t weight = int32_t(level < 0 ? 0 : level > 255 ? 255 : level) + 1;
    const LayerRecord* m = RecordOf(mask);
    ClippedRows rows;
    if (!m || !m->pixels || !ClipRows(d, s, x, y, &rows)) return 0;
    // The mask is read at the source's own position: the area shrinks to what the mask covers.
    const PasteClip& c = rows.clip;
    const int64_t width = c.width < m->width - c.srcX ? c.width : m->width - c.srcX;
    const int64_t height = c.height < m->height - c.srcY ? c.height : m->height - c.srcY;
    if (width <= 0 || height <= 0) return 0;
    const size_t maskStride = size_t(m->width) * 4, rowBytes = size_t(width) * 4;
    const uint8_t* maskRow = m->pixels.get() + size_t(c.srcY) * maskStride + size_t(c.srcX) * 4;
    for (int64_t k = 0; k < height; ++k, rows.dst += rows.dstStride, rows.src += rows.srcStride, maskRow += maskStride)
        SpanKernel<SPAN_LERP3>()(rows.dst, rows.src, maskRow, weight, rowBytes);
    return 0;
}

int KeepDifferingPixels(ObjectNode* src, ObjectNode* dst, int64_t x, int64_t y)
{
    KeepPixels(src, dst, x, y, false);
    return 0;
}

int KeepMatchingPixels(ObjectNode* src, ObjectNode* dst, int64_t x, int64_t y)
{
    KeepPixels(src, dst, x, y, true);
    return 0;
}
