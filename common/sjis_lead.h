// The Shift-JIS (code page 932) lead-byte rule every scan of a byte text steps over double-byte characters
// with.
#pragma once
#include <cstdint>

// True for a lead byte, 0x81 to 0x9F or 0xE0 to 0xFC: it opens a double-byte character, and the byte after
// it belongs to the same character.
constexpr bool IsSjisLead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
