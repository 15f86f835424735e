// Code page 932 (Shift-JIS as Windows writes it) to and from UTF-8, through iconv "CP932".
// A conversion never drops a whole text: an invalid byte, or a lone lead byte at the end left by a cut,
// becomes a replacement character (U+FFFD towards UTF-8, '?' towards CP932).
#pragma once
#include <string>
#include <string_view>

std::string TextCp932ToUtf8(std::string_view cp932);
std::string TextUtf8ToCp932(std::string_view utf8);
// True when the bytes convert from CP932 without a replacement.
bool TextIsValidCp932(std::string_view cp932);
