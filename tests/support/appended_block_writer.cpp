/*
 * Builds two byte images in memory: a 16-byte header followed by the caller's tail, and a whole
 * BMP whose pixels vary with position. Both size the vector before storing fields, because PutU32
 * overwrites existing bytes and never grows it.
 */
#include "tests/support/appended_block_writer.h"

#include <cstddef>

namespace {

void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; i++) bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
}

}  // namespace

std::vector<uint8_t> AppendedBlockBytes(const char magic[4], uint32_t packOffset, uint32_t pictureSize,
                                        const std::vector<uint8_t>& tail)
{
    std::vector<uint8_t> block(magic, magic + 4);
    // The zero fill also gives bytes 12 to 15 their value, as no later store touches them.
    block.resize(16, 0);
    PutU32(block, 4, packOffset);
    PutU32(block, 8, pictureSize);
    block.insert(block.end(), tail.begin(), tail.end());
    return block;
}

std::vector<uint8_t> Bmp24File(int32_t width, int32_t height)
{
    // Rounds up to a multiple of 4: width 3 gives 9 bytes, stored as 12.
    uint32_t rowBytes = (uint32_t(width) * 3 + 3) / 4 * 4;
    std::vector<uint8_t> bmp(54 + rowBytes * uint32_t(height), 0);
    bmp[0] = 'B';
    bmp[1] = 'M';
    PutU32(bmp, 2, uint32_t(bmp.size()));
    PutU32(bmp, 10, 54);
    PutU32(bmp, 14, 40);
    PutU32(bmp, 18, uint32_t(width));
    PutU32(bmp, 22, uint32_t(height));
    bmp[26] = 1;
    bmp[28] = 24;
    for (int32_t y = 0; y < height; y++) {
        for (int32_t x = 0; x < width; x++) {
            uint8_t* p = &bmp[54 + uint32_t(y) * rowBytes + uint32_t(x) * 3];
            p[0] = uint8_t(y * width + x + 1);
            p[1] = 0x40;
            p[2] = 0x80;
        }
    }
    return bmp;
}
