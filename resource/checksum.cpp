#include "resource/checksum.h"

#include <array>

#include "common/le_load.h"

namespace {

using Crc32Tables = std::array<std::array<uint32_t, 256>, 4>;

// Table 0 is the classic byte table; table k advances a byte through k further zero bytes, so four table
// reads fold one 32-bit word.
constexpr Crc32Tables MakeCrc32Tables()
{
    Crc32Tables t{};
    for (uint32_t i = 0; i < 256; i++) {
        uint32_t c = i;
        for (int k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[0][i] = c;
    }
    for (uint32_t i = 0; i < 256; i++)
        for (int k = 1; k < 4; k++) t[size_t(k)][i] = t[0][t[size_t(k - 1)][i] & 0xFF] ^ (t[size_t(k - 1)][i] >> 8);
    return t;
}

constexpr Crc32Tables CRC32_TABLES = MakeCrc32Tables();

}  // namespace

uint32_t ComputeCrc32(const void* bytes, size_t length)
{
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    const auto& t = CRC32_TABLES;
    uint32_t crc = 0xFFFFFFFFu;
    for (; length >= 4; p += 4, length -= 4) {
        crc ^= LoadU32Le(p);
        crc = t[3][crc & 0xFF] ^ t[2][(crc >> 8) & 0xFF] ^ t[1][(crc >> 16) & 0xFF] ^ t[0][crc >> 24];
    }
    for (; length > 0; p++, length--) crc = t[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
    return ~crc;
}
