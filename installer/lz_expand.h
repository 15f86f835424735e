// The expand format of compressed installer pictures: "SZDD" 88 F0 27 33, mode 'A', the missing character,
// the u32 expanded length, then LZSS over a 4096-byte window of spaces starting at position 4080.
#pragma once
#include <cstdint>
#include <vector>

enum LzResult {
    LZ_PLAIN = 0,     // no header: the bytes stand as they are
    LZ_EXPANDED = 1,  // out holds the expanded bytes
    LZ_BAD_MODE = 2,  // the header names a mode other than 'A'
};
// Expands `in` into `out`. Output stops at the expanded length or at the end of the input; a literal or a
// pair cut by the end ends it.
LzResult LzExpand(const std::vector<uint8_t>& in, std::vector<uint8_t>& out);
