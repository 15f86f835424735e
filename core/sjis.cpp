#include "core/sjis.h"

#include <cstddef>

namespace {
constexpr std::array<uint8_t, 256> MakeLeadByteTable()
{
    std::array<uint8_t, 256> table{};
    for (int c = 0; c < 256; c++) table[std::size_t(c)] = (c >= 0x81 && c <= 0x9f) || (c >= 0xe0 && c <= 0xfc);
    return table;
}
}  // namespace

const std::array<uint8_t, 256> g_sjisLeadByte = MakeLeadByteTable();
