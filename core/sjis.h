// Shift-JIS (code page 932) byte strings: every scan steps over double-byte characters with this table.
#pragma once
#include <array>
#include <cstdint>

// 1 for the lead bytes of common/sjis_lead.h, else 0.
extern const std::array<uint8_t, 256> g_sjisLeadByte;

inline bool IsSjisLeadByte(char c) { return g_sjisLeadByte[static_cast<uint8_t>(c)] != 0; }
