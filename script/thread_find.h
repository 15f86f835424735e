// The thread commands' path lookup: a path resolved against the thread tree's base path, its leaf found
// under its folder.
#pragma once
#include <cstddef>

#include "core/object_tree.h"

struct ThreadPath {
    char resolved[PATH_SCRATCH_BYTES] = "";
    int kind = 0;                 // 1 the path names a folder, 0 a leaf
    ObjectNode* node = nullptr;   // the leaf, NULL when there is none
};

// Resolves the path and finds its leaf: 0, or -1 after a fatal report (a path refused by the
// resolution, 100230 for a missing folder on the way). A folder path is resolved but not looked up.
int FindThreadPath(const char* path, ThreadPath* out);
