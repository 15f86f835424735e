// ASCII case folding of single bytes: only 'A' to 'Z' and 'a' to 'z' change, every other byte (the bytes
// of double-byte characters among them) stays as it is.
#pragma once

constexpr char ToLowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
constexpr char ToUpperAscii(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }
