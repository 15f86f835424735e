/*
 * Asks IsSjisLead about each byte value once and keeps the answers for lookup.
 */
#include "core/sjis.h"

#include <cstddef>

#include "common/sjis_lead.h"

namespace {
constexpr std::array<uint8_t, 256> MakeLeadByteTable()
{
    std::array<uint8_t, 256> table{};
    // The counter is an int because a uint8_t would wrap and never reach 256.
    for (int c = 0; c < 256; c++) table[std::size_t(c)] = IsSjisLead(uint8_t(c));
    return table;
}
}  // namespace

const std::array<uint8_t, 256> g_sjisLeadByte = MakeLeadByteTable();
