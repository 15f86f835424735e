// A one-line text field, free of any window system: its text as CP932 bytes, a limit in bytes, the caret
// and the part of the text it shows (it scrolls sideways to keep the caret in view). Typed text comes as
// UTF-8 and is taken character by character in its CP932 form; a character without one is not taken, and
// neither is one that would carry the text past the limit. The caret never stands inside a double-byte
// character. Internal to platform/.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// The limit of a field that is given none: what a 4096-byte buffer holds with its NUL.
constexpr size_t TEXT_FIELD_DEFAULT_LIMIT = 4095;

struct TextField {
    std::string text;                         // CP932
    size_t limit = TEXT_FIELD_DEFAULT_LIMIT;  // bytes
    size_t caret = 0;                         // a byte offset on a character boundary
    int scrollX = 0;                          // pixels of the text hidden at the left
};

// Empties the field and sets its limit (0: TEXT_FIELD_DEFAULT_LIMIT), then puts the CP932 text in, cut to
// the limit without halving a character; the caret stands at its end.
void TextFieldReset(TextField& field, std::string_view cp932, size_t limit);
// Types UTF-8 text at the caret. Returns the bytes taken.
size_t TextFieldType(TextField& field, std::string_view utf8);
// The keys of an edit field: the character before or after the caret removed, the caret a character left
// or right, to the start or the end. Each answers whether anything changed.
bool TextFieldBackspace(TextField& field);
bool TextFieldDelete(TextField& field);
bool TextFieldLeft(TextField& field);
bool TextFieldRight(TextField& field);
bool TextFieldHome(TextField& field);
bool TextFieldEnd(TextField& field);
// The length of the CP932 character at `pos`: 2 for a lead byte with a byte after it, else 1.
size_t TextFieldCharLength(std::string_view cp932, size_t pos);
// The byte offset of the character boundary before `pos` (0 at the start).
size_t TextFieldPreviousBoundary(std::string_view cp932, size_t pos);
// Keeps the caret in view: `caretX` is the caret's distance in pixels from the text's start, `width` the
// field's inner width.
void TextFieldScrollToCaret(TextField& field, int caretX, int width);
