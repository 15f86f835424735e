// Writer of the data block a packing step appends to the executable, the mirror of
// shell/appended_block.cpp, and of the 24-bit BMP picture a screen-saver build carries in it.
#pragma once
#include <cstdint>
#include <vector>

// The block: the magic (normally "OVER"), the packs' offset from the block, the picture's size S, a word
// that is not read, then `tail` (the picture, packs, or anything a test wants there).
std::vector<uint8_t> AppendedBlockBytes(const char magic[4], uint32_t packOffset, uint32_t pictureSize,
                                        const std::vector<uint8_t>& tail);

// A 24-bit BMP file of width x height (pixels from offset 54, rows bottom-up, each padded to 4 bytes).
// Pixel n (counted from the first row in the file, left to right) has blue n + 1, green 0x40, red 0x80.
std::vector<uint8_t> Bmp24File(int32_t width, int32_t height);
