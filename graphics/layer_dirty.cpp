// Dirty tracking: changed areas collected up the layer tree, and cleared once the frame is presented.
//
// The rectangle a child marks in its parent comes from the low 32 bits of its position, as the canvases
// are at most 32-bit wide; the edge arithmetic wraps in unsigned form, so that a far-off position set by
// a script gives a wrapped rectangle rather than an overflow.
#include <algorithm>

#include "core/object_tree.h"
#include "graphics/compositor.h"
#include "graphics/layer.h"

namespace {

int32_t Low32(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }

// start + length - 1 in 32-bit wrap-around.
int32_t LastPixel32(int32_t start, int32_t length) { return int32_t(uint32_t(start) + uint32_t(length) - 1u); }

LayerRecord* RecordOf(const ObjectNode* node) { return static_cast<LayerRecord*>(node->payload); }

void GrowRect(Rect64& r, int64_t left, int64_t top, int64_t right, int64_t bottom)
{
    r.left = std::min(r.left, left);
    r.top = std::min(r.top, top);
    r.right = std::max(r.right, right);
    r.bottom = std::max(r.bottom, bottom);
}

}  // namespace

int MarkLayerDirty(ObjectNode* node)
{
    for (ObjectNode* child = node; child && child->parent; child = child->parent) {
        LayerRecord* p = RecordOf(child->parent);
        const LayerRecord* c = RecordOf(child);
        if (!p || !c) continue;
        int32_t left = Low32(c->x), top = Low32(c->y);
        int32_t right = LastPixel32(left, c->width), bottom = LastPixel32(top, c->height);
        if (left >= p->width || top >= p->height || right < 0 || bottom < 0) continue;
        p->changed = 1;
        if (p->dirtyCount == 0 || !p->dirtyRectValid) {
            p->dirtyRect = {left, top, right, bottom};
            p->dirtyRectValid = 1;
            p->dirtyCount++;
        } else {
            GrowRect(p->dirtyRect, left, top, right, bottom);
        }
    }
    return 0;
}

int MarkLayerChainDirty(ObjectNode* node)
{
    for (ObjectNode* n = node; n && n->payload; n = n->parent) {
        LayerRecord* r = RecordOf(n);
        r->changed = 1;
        int64_t right = int64_t(r->width) - 1, bottom = int64_t(r->height) - 1;
        if (r->dirtyCount == 0) {
            r->dirtyRect = {0, 0, right, bottom};
            r->dirtyCount = 1;
        } else {
            GrowRect(r->dirtyRect, 0, 0, right, bottom);
            r->dirtyCount++;
        }
        r->dirtyRectValid = 1;
    }
    return 0;
}

void MarkWholeCanvasChanged(LayerRecord* record)
{
    record->dirtyRect = {0, 0, int64_t(record->width) - 1, int64_t(record->height) - 1};
    record->dirtyRectValid = 1;
    record->fullRedraw = 1;
    record->changed = 1;
}

int ResetLayerDirtyRects(ObjectNode* first)
{
    for (ObjectNode* n = first; n; n = n->nextSibling) {
        if (LayerRecord* r = RecordOf(n)) {
            r->dirtyCount = 0;
            r->changed = 0;
            r->dirtyRectValid = 0;
            r->updateRect = EMPTY_RECT64;
        }
        if (n->isFolder) ResetLayerDirtyRects(n->firstChild);
    }
    return 0;
}
