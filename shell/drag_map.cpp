// The drag map: a press on a non-black pixel of the map layer drags the window as its title bar does.
// The platform asks this test when the left button goes down, and the window manager moves the window
// when it answers yes.
#include "shell/engine_window.h"
#include "shell/frame.h"
#include "core/input_state.h"
#include "core/object_tree.h"
#include "core/window_record.h"
#include "graphics/layer.h"

namespace {

// The map's top-left corner in the window: the positions of the node and its ancestors below the root.
void MapOrigin(int64_t* left, int64_t* top)
{
    *left = *top = 0;
    for (ObjectNode* node = g_dragMapNode; node && node->nameLength > 0; node = node->parent) {
        auto* layer = static_cast<LayerRecord*>(node->payload);
        if (!layer) continue;
        *left += int32_t(layer->x);
        *top += int32_t(layer->y);
    }
}

bool OnNonBlackPixel(int32_t x, int32_t y)
{
    const LayerRecord* map = g_dragMapLayer;
    if (!g_dragMapEnabled || !map || !g_dragMapNode || !map->pixels) return false;
    if (x < 0 || y < 0 || x >= map->width || y >= map->height) return false;
    int64_t left = 0, top = 0;
    MapOrigin(&left, &top);
    int64_t right = left + map->width - 1, bottom = top + map->height - 1;
    if (x < left || y < top || x > right || y > bottom) return false;
    const uint8_t* p = map->pixels.get() + ((y - top) * int64_t(map->width) + (x - left)) * 4;
    uint32_t colour = p[0] | p[1] << 8 | p[2] << 16;
    return colour > 0;
}

}  // namespace

int DragMapTest(int /*window*/, int x, int y, void* ctx)
{
    auto* record = static_cast<WindowRecord*>(ctx);
    int32_t gx = x, gy = y;
    MapClientToGame(*record, &gx, &gy);
    if (!OnNonBlackPixel(gx, gy)) return 0;
    g_dragRequestWindow = uint8_t(record->number + 1);
    g_dragRequestPoint = uint32_t(x & 0xFFFF) | uint32_t(y & 0xFFFF) << 16;
    return 1;
}
