// Group layers: folders of the layer tree with a canvas of their own, composed from their children.
#include <cstdlib>

#include "core/errors.h"
#include "core/object_tree.h"
#include "graphics/layer.h"
#include "resource/error_codes.h"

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
        ReportErrorF(ERR_NO_MEMORY_TO_LOAD, 1, path);
        return nullptr;
    }
    record->fullRedraw = 1;
    record->dirtyRect = {0, 0, int64_t(width) - 1, int64_t(height) - 1};
    record->dirtyRectValid = 1;
    MarkLayerChainDirty(node);
    return record;
}
