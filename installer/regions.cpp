/*
 * Keeps a fixed table of rectangles, each with a key, group bits and four neighbours, and turns
 * one input at a time into a code. Nothing is reported until AttachRegionMap has run; regions may
 * be set before or after it, as attaching leaves the table alone. PollRegions finds the pointer
 * and passes it to HitTestRegions, which handles the key, then the pointer, then the buttons, so a
 * later stage can replace an earlier result. The stages share keyCursor and mouseRegion: a key
 * press can start from the region under the mouse, and mouse activity drops the key cursor.
 */
#include "installer/regions.h"

#include <bit>

#include "platform/input.h"
#include "platform/window.h"

namespace {

constexpr int KEY_ENTER = 0x0D;
constexpr int KEY_SPACE = 0x20;
constexpr int KEY_LEFT = 0x25, KEY_UP = 0x26, KEY_RIGHT = 0x27, KEY_DOWN = 0x28;

bool ValidId(int id) { return id >= 0 && id < MAX_REGIONS; }
// With bad neighbours turned into -1, the arrow code can index the tables after testing for -1
// alone.
int Neighbour(int id) { return id >= -1 && id < MAX_REGIONS ? id : -1; }

// The button bits in the order they are checked, with the code base each gives.
constexpr int BUTTON_CODES[6][2] = {{0x01, 1000}, {0x02, 2000}, {0x04, 3000}, {0x10, 5000}, {0x20, 6000}, {0x40, 7000}};

}  // namespace

void RegionMap::InitRegionMap()
{
    attached = 0;
    enabled = 1;
    spaceAsEnter = 0;
}

void RegionMap::AttachRegionMap(int ownerWindow)
{
    attached = 1;
    window = ownerWindow;
    // The first arrow key therefore looks among regions with group bit 0.
    group = 0;
    ResetRegionCursors();
}

int RegionMap::ResetRegionCursors()
{
    keyCursor = -1;
    mouseRegion = -1;
    return -1;
}

int RegionMap::SetRegion(int id, int x, int y, int w, int h, int groupMask, int key, int leftId, int rightId, int upId,
                         int downId)
{
    if (!ValidId(id)) return 0;
    // right and bottom are the first column and row outside: x 10, w 20 covers 10 to 29.
    rects[id] = RegionRect{x, y, int32_t(int64_t(x) + w), int32_t(int64_t(y) + h)};
    groups[id] = uint16_t(groupMask);
    keys[id] = key;
    left[id] = Neighbour(leftId);
    right[id] = Neighbour(rightId);
    up[id] = Neighbour(upId);
    down[id] = Neighbour(downId);
    used[id] = 1;
    return 1;
}

void RegionMap::GetRegionRect(int id, int* x, int* y, int* w, int* h) const
{
    // An unused id answers -1 in all four values, like an invalid one.
    if (!ValidId(id) || !used[id]) {
        *x = *y = *w = *h = -1;
        return;
    }
    const RegionRect& r = rects[id];
    *x = r.left;
    *y = r.top;
    *w = r.right - r.left;
    *h = r.bottom - r.top;
}

void RegionMap::RemoveRegion(int id)
{
    if (!ValidId(id)) return;
    // The cursors are used as indexes without a further check, so neither may stay on a removed
    // region. Neighbour links to it remain; the arrow code tests `used` before following them.
    if (keyCursor == id) keyCursor = -1;
    if (mouseRegion == id) mouseRegion = -1;
    used[id] = 0;
}

void RegionMap::ClearRegions()
{
    for (int id = 0; id < MAX_REGIONS; id++) RemoveRegion(id);
    ResetRegionCursors();
}

int RegionMap::HitTestRegions(int flags, int key, int x, int y)
{
    if (!attached || !enabled) return -1;
    // Kept for PollRegions, which falls back to this position when it cannot read the pointer.
    lastX = x;
    lastY = y;
    int result = -1;
    if ((flags & REGION_INPUT_KEY) && group >= 0) {
        bool arrow = key >= KEY_LEFT && key <= KEY_DOWN;
        // The keyboard continues from the region under the mouse, and its lowest group bit becomes
        // the current group: mask 0x0C gives 2. A zero mask is left out because it has no bit to
        // find.
        if (keyCursor == -1 && mouseRegion != -1 && groups[mouseRegion] != 0) {
            keyCursor = mouseRegion;
            group = std::countr_zero(unsigned(groups[mouseRegion]));
        }
        // The first arrow only selects the lowest id in the group; moving starts with the next
        // one. With no such region the call ends before the pointer is looked at.
        if (keyCursor == -1 && arrow) {
            for (int id = 0; id < MAX_REGIONS && keyCursor == -1; id++)
                if (used[id] && (groups[id] >> group & 1)) keyCursor = id;
            if (keyCursor == -1) return -1;
            result = keyCursor;
        } else if (keyCursor != -1 && arrow) {
            const int32_t* table = key == KEY_LEFT ? left : key == KEY_UP ? up : key == KEY_RIGHT ? right : down;
            int next = table[keyCursor];
            // At an edge the cursor stays and its own id is returned again.
            if (next != -1 && used[next]) keyCursor = next;  // only onto a defined region
            result = keyCursor;
        }
        if (result == -1) {
            if (key == KEY_ENTER || (key == KEY_SPACE && spaceAsEnter == 1)) {
                // The key cursor wins over the region under the mouse.
                result = keyCursor != -1 ? keyCursor + 1000 : mouseRegion != -1 ? mouseRegion + 1000 : -1;
            } else {
                for (int id = 0; id < MAX_REGIONS; id++) {
                    if (!used[id] || keys[id] != key) continue;
                    // A region linked to others also takes the key cursor, so arrows go on from
                    // it; an unlinked one leaves the cursor where it was.
                    if (left[id] != -1 || up[id] != -1 || right[id] != -1 || down[id] != -1) keyCursor = id;
                    return id + 1000;
                }
            }
        }
    }
    int m = -1;
    // Where regions overlap, the lowest id wins.
    for (int id = 0; id < MAX_REGIONS && m == -1; id++) {
        const RegionRect& r = rects[id];
        if (used[id] && r.left <= x && x < r.right && r.top <= y && y < r.bottom) m = id;
    }
    // With the pointer still on the same region and no button down, the keyboard's result stands.
    // Otherwise the mouse takes over, replacing even an arrow or Enter result of this call.
    if (m == mouseRegion && (flags == 0 || flags == REGION_INPUT_KEY)) {
        if (result == -1) result = keyCursor != -1 ? keyCursor : m;
    } else {
        mouseRegion = m;
        keyCursor = -1;
        result = m;
    }
    // Each pressed button overwrites the one before it: region 3 with flags 0x11 gives 1003, then
    // 5003.
    if (mouseRegion != -1)
        for (const auto& button : BUTTON_CODES)
            if (flags & button[0]) result = mouseRegion + button[1];
    return result;
}

int RegionMap::PollRegions(int flags, int key)
{
    int x = lastX, y = lastY, cx = 0, cy = 0, ox = 0, oy = 0;
    // Both calls must succeed, since the screen position means nothing without the window's
    // origin: cursor 500 less origin 120 gives x 380.
    if (CursorGetPosition(&cx, &cy) == 0 && WindowGetClientOrigin(window, &ox, &oy) == 0) {
        x = cx - ox;
        y = cy - oy;
    }
    return HitTestRegions(flags, key, x, y);
}
