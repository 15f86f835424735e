// File names as the engine compares them: Shift-JIS byte strings whose ASCII letters fold to lower case;
// the two bytes of a double-byte character never fold.
#pragma once
#include <cstddef>
#include <string_view>

// Lower-cases 'A'..'Z' of a NUL-terminated text in place, stepping over both bytes of a double-byte
// character; a lead byte right before the terminator is a byte of its own.
void LowerCaseAscii(char* text);
// Turns every '/' of a NUL-terminated text into '\' in place, stepping over both bytes of a double-byte
// character as LowerCaseAscii does.
void SlashesToBackslashes(char* text);
// A file name as the file commands take it: LowerCaseAscii, then SlashesToBackslashes.
void NormaliseFileName(char* text);
// Copies `name` and then `suffix` into `out` (`capacity` bytes with the NUL) and normalises the copy
// (NormaliseFileName). A name that does not fit is refused with 900090 (fatal, at the script line, naming
// it), never cut. 0, or -1 after the report.
int TakeFileName(char* out, size_t capacity, std::string_view name, std::string_view suffix = {});
// True when the text is at least as long as the suffix and ends with it, ASCII letters folded.
bool HasSuffixNoCase(std::string_view text, std::string_view suffix);
// True when the two names are equal with ASCII letters folded outside double-byte characters.
bool EqualNamesNoCase(std::string_view a, std::string_view b);
