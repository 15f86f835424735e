// The lead-byte rule of the installer's markup texts: 0x81 to 0x9F and 0xE0 to 0xFF open a double-byte
// character (wider than the Shift-JIS rule of sjis_text.h, which stops at 0xFC).
#pragma once
#include <cstdint>

constexpr bool IsMarkupLeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || b >= 0xE0; }
