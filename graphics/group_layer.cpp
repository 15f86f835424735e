// Group layers: folders of the layer tree with a canvas of their own, composed from their children.
#include <algorithm>
#include <cstdlib>

#include "core/errors.h"
#include "core/object_tree.h"
#include "graphics/layer.h"

namespace {

constexpr int32_t ERROR_NO_IMAGE_MEMORY = 104030;

// x + length - 1 with the wrap-around of the script's integers (positions are set by scripts).
int64_t LastPixel(int64_t start, int32_t length)
{
    return int64_t(uint64_t(start) + uint64_t(int64_t(length)) - 1u);
}

}  // namespace

LayerRecord* CreateGroupLayer(const char* path, int32_t width, int32_t height, int64_t priority)
{
    ObjectNode* node = CreateNode(g_treeRoots[TREE_LAYERS], path, priority, 1);
    if (!node) return nullptr;
    LayerRecord* record = CreateLayerRecord(node);
    if (!record) return nullptr;
    record->width = width;
    record->height = height;
    // calloc zeroes the canvas (transparent black) and the spare bytes behind it.
    int64_t bytes = PixelBufferBytes(width, height);
    if (bytes > 0) record->pixels.reset(static_cast<uint8_t*>(std::calloc(size_t(bytes), 1)));
    if (!record->pixels) {
        ReportErrorF(ERROR_NO_IMAGE_MEMORY, 1, path);
        return nullptr;
    }
    record->fullRedraw = 1;
    record->dirtyRect = {0, 0, int64_t(width) - 1, int64_t(height) - 1};
    record->dirtyRectValid = 1;
    MarkLayerChainDirty(node);
    return record;
}

int MarkLayerChainDirty(ObjectNode* node)
{
    for (ObjectNode* n = node; n && n->payload; n = n->parent) {
        LayerRecord* r = static_cast<LayerRecord*>(n->payload);
        r->changed = 1;
        int64_t right = LastPixel(r->x, r->width);
        int64_t bottom = LastPixel(r->y, r->height);
        if (r->dirtyCount == 0) {
            r->dirtyRect = {0, 0, right, bottom};
            r->dirtyCount = 1;
        } else {
            r->dirtyRect.left = std::min(r->dirtyRect.left, r->x);
            r->dirtyRect.top = std::min(r->dirtyRect.top, r->y);
            r->dirtyRect.right = std::max(r->dirtyRect.right, right);
            r->dirtyRect.bottom = std::max(r->dirtyRect.bottom, bottom);
            r->dirtyCount++;
        }
        r->dirtyRectValid = 1;
    }
    return 0;
}
