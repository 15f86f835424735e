// The map of hit regions that turns the installer's input into region codes: -1 nothing, 0 to 99 the region
// under the cursor, 1000 + id activated (left button, Enter or the region's key), 2000, 3000, 5000, 6000 or
// 7000 + id the region under the mouse with button bit 0x02, 0x04, 0x10, 0x20 or 0x40.
#pragma once
#include <cstdint>

constexpr int MAX_REGIONS = 100;

// Flags of one input.
constexpr int REGION_INPUT_KEY = 0x100;
constexpr int REGION_INPUT_LEFT = 0x01;
constexpr int REGION_INPUT_RIGHT = 0x10;

struct RegionRect {
    int32_t left, top, right, bottom;  // right and bottom exclusive
};

struct RegionMap {
    int32_t attached = 0;
    int32_t enabled = 1;
    int window = 0;
    int32_t group = 0;
    int32_t spaceAsEnter = 0;
    int32_t keyCursor = -1;
    int32_t mouseRegion = -1;
    int32_t used[MAX_REGIONS] = {};
    RegionRect rects[MAX_REGIONS] = {};
    uint16_t groups[MAX_REGIONS] = {};
    int32_t keys[MAX_REGIONS] = {};
    int32_t left[MAX_REGIONS] = {}, up[MAX_REGIONS] = {}, right[MAX_REGIONS] = {}, down[MAX_REGIONS] = {};
    int32_t lastX = 0, lastY = 0;

    void InitRegionMap();
    void AttachRegionMap(int ownerWindow);
    int ResetRegionCursors();
    // 1, or 0 with nothing changed for an id outside 0 to 99. A neighbour outside -1 to 99 is kept as -1.
    int SetRegion(int id, int x, int y, int w, int h, int groupMask, int key, int leftId, int rightId, int upId,
                  int downId);
    void GetRegionRect(int id, int* x, int* y, int* w, int* h) const;
    void RemoveRegion(int id);
    void ClearRegions();
    int HitTestRegions(int flags, int key, int x, int y);
    // HitTestRegions at the pointer, in the window's client coordinates.
    int PollRegions(int flags, int key);
};
