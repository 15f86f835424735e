// The map of hit regions that turns the installer's input into region codes. The installer object embeds
// it; the installer shows no pages and so has no regions, hit tests or keyboard cursor: the calls the
// object makes at construction, window creation and reset do nothing.
#pragma once
#include <cstdint>

constexpr int MAX_REGIONS = 100;

struct RegionMap {
    int32_t attached = 0;
    int32_t enabled = 1;
    int window = 0;
    int32_t group = 0;
    int32_t spaceAsEnter = 0;
    int32_t keyCursor = -1;
    int32_t mouseRegion = -1;

    void InitRegionMap();
    void AttachRegionMap(int ownerWindow);
    void ClearRegions();
};
