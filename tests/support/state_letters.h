// The numbers of a thread-state string as its layout writes them: two letters a byte, 'a' + high nibble
// then 'a' + low nibble, most significant byte first. Tests and fuzz seeds spell strings with it.
#pragma once
#include <cstdint>
#include <string>

inline std::string StateLetters(uint64_t value, int bytes)
{
    std::string out;
    for (int b = bytes - 1; b >= 0; b--) {
        const uint8_t byte = uint8_t(value >> (8 * b));
        out += char('a' + (byte >> 4));
        out += char('a' + (byte & 15));
    }
    return out;
}
