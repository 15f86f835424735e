#include "installer/regions.h"

void RegionMap::InitRegionMap() {}

void RegionMap::AttachRegionMap(int) {}

void RegionMap::ClearRegions() {}
