// The drag map: a press on a non-black pixel of the map layer drags the window as its title bar does.
// The platform asks this test when the left button goes down, and the window manager moves the window
// when it answers yes. While the engine thread runs the scripts, the test (on the main thread) reads a
// copy of the map and its origin that the frame refreshes after the script threads, never the layer.
#include <cstring>
#include <mutex>
#include <vector>

#include "shell/engine_window.h"
#include "shell/frame.h"
#include "core/input_state.h"
#include "core/object_tree.h"
#include "core/window_record.h"
#include "graphics/layer.h"
#include "shell/process_shell.h"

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

// What the test reads of a map: its pixels, size and origin in the window.
struct MapView {
    const uint8_t* pixels = nullptr;
    int32_t width = 0, height = 0;
    int64_t left = 0, top = 0;
};

bool OnNonBlackPixel(const MapView& map, int32_t x, int32_t y)
{
    if (!map.pixels) return false;
    if (x < 0 || y < 0 || x >= map.width || y >= map.height) return false;
    int64_t right = map.left + map.width - 1, bottom = map.top + map.height - 1;
    if (x < map.left || y < map.top || x > right || y > bottom) return false;
    const uint8_t* p = map.pixels + ((y - map.top) * int64_t(map.width) + (x - map.left)) * 4;
    uint32_t colour = p[0] | p[1] << 8 | p[2] << 16;
    return colour > 0;
}

MapView LiveMap()
{
    MapView view;
    const LayerRecord* map = g_dragMapLayer;
    if (!g_dragMapEnabled || !map || !g_dragMapNode || !map->pixels) return view;
    view.pixels = map->pixels.get();
    view.width = map->width;
    view.height = map->height;
    MapOrigin(&view.left, &view.top);
    return view;
}

// The copy the main thread tests while the engine thread runs.
std::mutex g_dragMapCopyLock;
MapView g_dragMapCopyView;
std::vector<uint8_t> g_dragMapCopyPixels;

bool EngineThreadRunning() { return g_engineThreadState == 0; }

}  // namespace

int DragMapTest(int /*window*/, int x, int y, void* ctx)
{
    auto* record = static_cast<WindowRecord*>(ctx);
    int32_t gx = x, gy = y;
    MapClientToGame(*record, &gx, &gy);
    bool hit = false;
    if (EngineThreadRunning()) {
        std::lock_guard<std::mutex> lock(g_dragMapCopyLock);
        hit = OnNonBlackPixel(g_dragMapCopyView, gx, gy);
    } else {
        hit = OnNonBlackPixel(LiveMap(), gx, gy);
    }
    if (!hit) return 0;
    g_dragRequestWindow = uint8_t(record->number + 1);
    g_dragRequestPoint = uint32_t(x & 0xFFFF) | uint32_t(y & 0xFFFF) << 16;
    return 1;
}

void SetDragMap(ObjectNode* node, LayerRecord* layer)
{
    g_dragMapNode = node;
    g_dragMapLayer = layer;
    g_dragMapEnabled = 1;
    RefreshDragMapCopy();
}

void RefreshDragMapCopy()
{
    if (!EngineThreadRunning()) return;  // the test reads the layer itself on the thread that runs the frames
    MapView live = LiveMap();
    const size_t bytes = live.pixels ? size_t(live.width) * size_t(live.height) * 4 : 0;
    std::lock_guard<std::mutex> lock(g_dragMapCopyLock);
    g_dragMapCopyPixels.resize(bytes);
    if (bytes) std::memcpy(g_dragMapCopyPixels.data(), live.pixels, bytes);
    g_dragMapCopyView = live;
    g_dragMapCopyView.pixels = bytes ? g_dragMapCopyPixels.data() : nullptr;
}
