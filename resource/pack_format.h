// The byte layout of pack archives and the two fixed values that the engine and every tool writing packs
// or compiled scripts must agree on: the name-length map and the text of the script key. The engine's
// reader and the writers include this one header, so the values live nowhere else.
#pragma once
#include <array>
#include <cstdint>

// Header (32 bytes): magic "OPF\0" read as one little-endian word, version, entry count, directory size,
// 16 reserved bytes; the directory follows at offset 32.
constexpr uint32_t PACK_MAGIC = 0x0046504Fu;
constexpr uint32_t PACK_MIN_VERSION = 234;
constexpr uint32_t PACK_HEADER_BYTES = 32;
constexpr uint32_t PACK_ENTRY_COUNT_OFFSET = 8;
constexpr uint32_t PACK_DIRECTORY_SIZE_OFFSET = 12;

// Directory entry: name hash (4), encoded name length (1), name (L, each byte complemented), file type (1),
// compression (1), raw size (4), stored size (4), data offset (4), Adler-32 of the stored bytes (4).
constexpr uint32_t PACK_ENTRY_FIXED_BYTES = 23;
// From the length byte to the type byte: the length byte itself and the name.
constexpr uint32_t PACK_ENTRY_NAME_OFFSET = 5;
// From the compression byte to the end of the entry.
constexpr uint32_t PACK_ENTRY_TAIL_BYTES = 17;

constexpr uint8_t PACK_STORED = 0;
constexpr uint8_t PACK_ZLIB = 1;

// Limits of the index.
constexpr int MAX_PACK_FILES = 100;
constexpr uint32_t MAX_PACK_ENTRIES = 100000;

// Repair trailer behind an entry's stored bytes: parity length P (0 or PACK_REPAIR_BLOCK_BYTES), block
// count B, B low halves of each block's CRC-32, then P parity bytes.
constexpr uint32_t PACK_REPAIR_BLOCK_BYTES = 1024;

// The name-length map: the identity, then these swaps in order. For a name of length L the packer stores
// the byte b with map[255 - b] = L.
struct PackNameSwap {
    uint8_t a, b;
};
inline constexpr PackNameSwap PACK_NAME_LENGTH_SWAPS[] = {
    {1, 200},  {2, 77},   {3, 141}, {4, 19},   {5, 250}, {6, 33},   {7, 166}, {8, 91},   {9, 128},
    {10, 54},  {11, 233}, {12, 7},  {13, 180}, {14, 66}, {15, 119}, {16, 2},  {17, 211}, {18, 99},
    {19, 145}, {20, 38},  {21, 0},  {22, 255}, {23, 1},  {24, 171}, {25, 60}, {26, 224}, {27, 13},
    {28, 157}, {29, 82},  {30, 240}, {31, 17}, {32, 108},
};

constexpr std::array<uint8_t, 256> MakePackNameLengthMap()
{
    std::array<uint8_t, 256> map{};
    for (int i = 0; i < 256; i++) map[size_t(i)] = uint8_t(i);
    for (const PackNameSwap& s : PACK_NAME_LENGTH_SWAPS) {
        uint8_t t = map[s.a];
        map[s.a] = map[s.b];
        map[s.b] = t;
    }
    return map;
}

// The byte a packer stores for a name of `length` bytes (1..255).
constexpr uint8_t EncodePackNameLength(uint8_t length)
{
    const std::array<uint8_t, 256> map = MakePackNameLengthMap();
    for (int i = 0; i < 256; i++)
        if (map[size_t(i)] == length) return uint8_t(255 - i);
    return 0;
}

// The script key is the CRC-32 of this text, most significant byte first.
inline constexpr char SCRIPT_KEY_TEXT[] = "Qv7ork";
static_assert(sizeof SCRIPT_KEY_TEXT == 7, "the key text has six characters");
