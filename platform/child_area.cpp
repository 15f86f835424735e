/*
 * Keeps one list of rectangles for all windows and paints the shown ones over a window's backing
 * image when a backend asks. Callers change an entry by its id under g_areasMutex and notify the
 * window only after letting the lock go: EVENT_EXPOSED where the picture underneath must come
 * back, WindowPresent where the area only adds to what is there. The order matters because
 * backends take g_areasMutex inside their window locks, so presenting while holding it could
 * deadlock.
 */
#include "child_area.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "backing_image.h"
#include "events.h"
#include "present.h"

namespace {

struct ChildArea {
    int id = 0;
    int window = 0;
    int x = 0, y = 0, width = 0, height = 0;
    bool shown = false;
    int pictureWidth = 0, pictureHeight = 0;
    std::vector<uint8_t> picture;  // B, G, R, X; empty: black
};

// The areas, bottom first. Taken inside the backends' window locks (a platform lock taken last).
std::mutex g_areasMutex;
std::vector<ChildArea> g_areas;
// Not turned back when an area is destroyed, so a stale id finds nothing instead of a newer area.
int g_nextAreaId = 1;

// The caller holds g_areasMutex and drops the pointer before unlocking, since a create or destroy
// can move the elements.
ChildArea* FindArea(int id)
{
    for (ChildArea& a : g_areas)
        if (a.id == id) return &a;
    return nullptr;
}

void PostExposed(int window)
{
    PlatformEvent event;
    event.type = EVENT_EXPOSED;
    event.window = window;
    EventsPost(event);
}

// Equal sizes are copied row by row, others scaled to the nearest pixel: with a picture 320 wide
// in an area 640 wide, column 5 shows picture column 5 * 320 / 640 = 2. Clear and blit both reset
// image.kept, so the next changed-part blit rewrites its whole source.
void DrawArea(const ChildArea& a, BackingImage& image)
{
    if (a.width <= 0 || a.height <= 0) return;
    if (a.picture.empty()) {
        BackingClear(image, a.x, a.y, a.width, a.height);
        return;
    }
    BlitSource src{a.picture.data(), a.pictureWidth, a.pictureHeight, a.pictureWidth * 4};
    BackingBlit(image, src, 0, 0, a.pictureWidth, a.pictureHeight, a.x, a.y, a.width, a.height, PRESENT_NEAREST);
}

}  // namespace

int ChildAreaCreate(int window)
{
    std::lock_guard<std::mutex> lock(g_areasMutex);
    ChildArea a;
    a.id = g_nextAreaId++;
    a.window = window;
    g_areas.push_back(std::move(a));
    return g_areas.back().id;
}

void ChildAreaDestroy(int id)
{
    // Window 0 means nothing to expose; the id is copied out because the erase ends the entry.
    int exposed = 0;
    {
        std::lock_guard<std::mutex> lock(g_areasMutex);
        auto it = std::find_if(g_areas.begin(), g_areas.end(), [id](const ChildArea& a) { return a.id == id; });
        if (it == g_areas.end()) return;
        if (it->shown) exposed = it->window;
        g_areas.erase(it);
    }
    if (exposed) PostExposed(exposed);
}

int ChildAreaSetRect(int id, int x, int y, int width, int height)
{
    int window = 0;
    {
        std::lock_guard<std::mutex> lock(g_areasMutex);
        ChildArea* a = FindArea(id);
        if (!a) return -1;
        a->x = x, a->y = y, a->width = std::max(width, 0), a->height = std::max(height, 0);
        if (a->shown) window = a->window;
    }
    // The old place shows the game again; the new one the area.
    if (window) PostExposed(window);
    return 0;
}

int ChildAreaGetRect(int id, int* x, int* y, int* width, int* height)
{
    std::lock_guard<std::mutex> lock(g_areasMutex);
    ChildArea* a = FindArea(id);
    if (!a) return -1;
    *x = a->x, *y = a->y, *width = a->width, *height = a->height;
    return 0;
}

int ChildAreaShow(int id, bool shown)
{
    int window = 0;
    bool hidden = false;
    {
        std::lock_guard<std::mutex> lock(g_areasMutex);
        ChildArea* a = FindArea(id);
        if (!a) return -1;
        if (a->shown == shown) return 0;
        a->shown = shown;
        window = a->window;
        hidden = !shown;
    }
    if (hidden) PostExposed(window);
    else WindowPresent(window);
    return 0;
}

int ChildAreaIsShown(int id)
{
    std::lock_guard<std::mutex> lock(g_areasMutex);
    ChildArea* a = FindArea(id);
    return a ? a->shown : -1;
}

int ChildAreaSetPicture(int id, const uint8_t* pixels, int width, int height, int stride)
{
    // A negative stride fails here too, so bottom-up images are refused.
    if (!pixels || width <= 0 || height <= 0 || stride < width * 4) return -1;
    int window = 0;
    {
        std::lock_guard<std::mutex> lock(g_areasMutex);
        ChildArea* a = FindArea(id);
        if (!a) return -1;
        // Rows are packed without their padding, as DrawArea expects: at width 3 and stride 16, 12
        // bytes of each row are kept. The caller's pixels are not needed after the return.
        a->picture.resize(size_t(width) * size_t(height) * 4);
        for (int y = 0; y < height; y++)
            std::copy_n(pixels + size_t(y) * size_t(stride), size_t(width) * 4,
                        a->picture.begin() + ptrdiff_t(size_t(y) * size_t(width) * 4));
        a->pictureWidth = width, a->pictureHeight = height;
        a->shown = true;
        window = a->window;
    }
    WindowPresent(window);
    return 0;
}

int ChildAreaWindow(int id)
{
    std::lock_guard<std::mutex> lock(g_areasMutex);
    ChildArea* a = FindArea(id);
    return a ? a->window : 0;
}

bool ChildAreasHave(int window)
{
    std::lock_guard<std::mutex> lock(g_areasMutex);
    return std::any_of(g_areas.begin(), g_areas.end(),
                       [window](const ChildArea& a) { return a.window == window && a.shown; });
}

bool ChildAreasDraw(int window, BackingImage& image)
{
    std::lock_guard<std::mutex> lock(g_areasMutex);
    bool drawn = false;
    for (const ChildArea& a : g_areas) {
        if (a.window != window || !a.shown) continue;
        DrawArea(a, image);
        drawn = true;
    }
    return drawn;
}
