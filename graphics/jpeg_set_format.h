// The byte layout of JPEG-set containers and the scrambling mask that the engine's reader and every tool
// writing containers must agree on. The reader and the writers include this one header, so the mask lives
// nowhere else.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

// Header (32 bytes, little-endian): 8 bytes not read, i32 part count n at 8, i32 alpha flag at 12, three
// i32 header values at 16, 20 and 24, 4 bytes not read; then three tables of n entries: u32 offsets of
// the colour streams, i32 colour sizes, i32 alpha sizes. Each alpha stream lies right behind its colour
// stream.
constexpr uint32_t JPEG_SET_HEADER_BYTES = 32;
constexpr uint32_t JPEG_SET_COUNT_OFFSET = 8;
constexpr uint32_t JPEG_SET_FLAG_OFFSET = 12;
constexpr uint32_t JPEG_SET_VALUES_OFFSET = 16;
constexpr uint32_t JPEG_SET_TABLE_ENTRY_BYTES = 12;  // per part: offset, colour size, alpha size

// Every stored byte is XORed with the mask byte of its position within its own stream (0 at the stream's
// first byte); the mask repeats every JPEG_SET_MASK_PERIOD bytes.
constexpr size_t JPEG_SET_MASK_PERIOD = 4093;

constexpr std::array<uint8_t, JPEG_SET_MASK_PERIOD> MakeJpegSetMask()
{
    std::array<uint8_t, JPEG_SET_MASK_PERIOD> mask{};
    uint32_t state = 0x6F72766Eu;  // xorshift32
    for (size_t i = 0; i < mask.size(); i++) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        mask[i] = uint8_t(state >> 24);
    }
    return mask;
}

inline constexpr std::array<uint8_t, JPEG_SET_MASK_PERIOD> JPEG_SET_MASK = MakeJpegSetMask();

// XORs `count` bytes of one stream in place with the mask, counting positions from the stream's start.
// The operation is its own inverse: the writer scrambles with it and the reader unscrambles.
inline void ApplyJpegSetMask(uint8_t* bytes, size_t count)
{
    for (size_t done = 0; done < count;) {
        size_t run = count - done < JPEG_SET_MASK_PERIOD ? count - done : JPEG_SET_MASK_PERIOD;
        for (size_t i = 0; i < run; i++) bytes[done + i] ^= JPEG_SET_MASK[i];
        done += run;
    }
}
