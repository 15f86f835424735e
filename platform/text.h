// Code page 932 (Shift-JIS as Windows writes it) to and from UTF-8, through iconv "CP932".
// A conversion never drops a whole text: an invalid byte, or a lone lead byte at the end left by a cut,
// becomes a replacement character (U+FFFD towards UTF-8, '?' towards CP932).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

std::string TextCp932ToUtf8(std::string_view cp932);
std::string TextUtf8ToCp932(std::string_view utf8);
// True when the bytes convert from CP932 without a replacement.
bool TextIsValidCp932(std::string_view cp932);

// The Unicode character of one CP932 character (one byte, or a lead byte and its trail), from a table built
// once on first use: 0x5C is the backslash, 0xA1 to 0xDF the half-width katakana. 0 when the bytes are no
// character (a lead byte alone, a pair CP932 does not define, an empty text).
uint32_t TextCp932CharCodepoint(std::string_view character);

// The character that starts at `pos` in UTF-8 text, stepping `pos` past it. A byte that starts no whole
// UTF-8 sequence gives U+FFFD and steps one byte.
uint32_t TextNextCodepoint(std::string_view utf8, size_t& pos);
