// The message text's characters as the engine draws them in text slot 0's default style (size 20 by
// default, cell as high as the size, white, smooth, cells replaced), worked out here from the fonts
// module for the end-to-end tests: the face the engine's font list gives slot 0, and one character's cell.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct SlotFace {
    std::string name;  // CP932
    bool fixed;        // fixed pitch
};
// The first of the engine's default faces that is listed, else the platform's default family, else the
// first listed family.
SlotFace DefaultSlotFace();

// One character drawn smooth: rendered 4 x size high into a bitmap of the engine's side for the size,
// each cell pixel the coverage of its 4 x 4 sub-pixels (16 x n, 255 for 16); the advance as the engine
// measures it (the size for a 2-byte character in a fixed-pitch face).
struct SmoothCell {
    int size = 0;
    std::vector<uint8_t> alpha;  // size x size, rows top-down
    int advance = 0;
};
SmoothCell DrawSmoothCell(const SlotFace& face, std::string_view character, int size);
