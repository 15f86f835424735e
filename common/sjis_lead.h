// The Shift-JIS (code page 932) lead-byte rule every scan of a byte text steps over double-byte characters
// with.
#pragma once
#include <cstddef>
#include <cstdint>

// True for a lead byte, 0x81 to 0x9F or 0xE0 to 0xFC: it opens a double-byte character, and the byte after
// it belongs to the same character.
constexpr bool IsSjisLead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// How many bytes of the NUL-terminated text fit `limit` bytes without cutting a double-byte character: the
// text's length when it fits, else the longest prefix of whole characters. A lead byte before the NUL counts
// as a character of its own.
inline size_t SjisFitLength(const char* text, size_t limit)
{
    size_t n = 0;
    while (text[n]) {
        size_t step = IsSjisLead(uint8_t(text[n])) && text[n + 1] ? 2 : 1;
        if (n + step > limit) break;
        n += step;
    }
    return n;
}
