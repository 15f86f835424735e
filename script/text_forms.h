// Case and width forms of Shift-JIS texts, from fixed tables of code page 932 (never the process
// locale). Every walk takes a lead byte and the byte after it as one character; a lead byte right before
// the terminator is a character of its own.
#pragma once
#include <cstddef>
#include <string>

// 'a'..'z' to 'A'..'Z' in place; the bytes of double-byte characters never change.
void ToUpperAscii(char* text);
// Every letter to upper (lower) case in place: 'a'..'z' ('A'..'Z') and the double-byte letters whose case
// counterpart code page 932 holds (full-width Latin, Greek, Cyrillic, Roman numerals).
void UpperCaseText(char* text);
void LowerCaseText(char* text);
// The text with every single byte that has a full-width form (0x20..0x7E, the half-width katakana and
// signs 0xA1..0xDF) replaced by it; double-byte characters are copied.
void ToFullWidth(const char* text, std::string* out);
// The text with every double-byte character that has a half-width form replaced by it; single bytes and
// the other characters are copied.
void ToHalfWidth(const char* text, std::string* out);
// The number of characters of the text.
size_t CountTextChars(const char* text);
// The bytes of the character at `text` (1 or 2); 1 at the terminator.
size_t TextCharBytes(const char* text);
