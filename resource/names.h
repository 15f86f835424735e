// File names as the engine compares them: Shift-JIS byte strings whose ASCII letters fold to lower case;
// the two bytes of a double-byte character never fold.
#pragma once
#include <string_view>

// Lower-cases 'A'..'Z' of a NUL-terminated text in place, stepping over both bytes of a double-byte
// character; a lead byte right before the terminator is a byte of its own.
void LowerCaseAscii(char* text);
// Turns every '/' of a NUL-terminated text into '\' in place, stepping over both bytes of a double-byte
// character as LowerCaseAscii does.
void SlashesToBackslashes(char* text);
// True when the text is at least as long as the suffix and ends with it, ASCII letters folded.
bool HasSuffixNoCase(std::string_view text, std::string_view suffix);
// True when the two names are equal with ASCII letters folded outside double-byte characters.
bool EqualNamesNoCase(std::string_view a, std::string_view b);
