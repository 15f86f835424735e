// The file command (slot 15: export a layer as an image file, preload files, make folders, copy and
// delete files, remove folders, open or run files) and its query (slot 16: exists, size, associated
// program).
#pragma once
#include <cstdint>

enum : uint8_t {
    SLOT_FILE = 15,
    SLOT_FILE_QUERY = 16,
};

int CmdFile();
int CmdFileQuery();
