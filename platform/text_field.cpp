/*
 * Edits one line of CP932 text held as bytes with a caret offset. Typed UTF-8 is converted one
 * character at a time and inserted at the caret, while moving and deleting step by whole
 * characters. These steps rely on the caret standing on a character boundary and leave it on one.
 * Typing and the keys do not touch scrollX, so TextFieldScrollToCaret has to follow with a freshly
 * measured caret.
 */
#include "text_field.h"

#include <algorithm>

#include "common/sjis_lead.h"
#include "text.h"

namespace {

// The CP932 form of one character, empty when it has none (the conversion does not lead back to it).
std::string Cp932Form(std::string_view utf8Char)
{
    std::string cp932 = TextUtf8ToCp932(utf8Char);
    // A character that does not convert comes back as '?', which differs from the input and is
    // refused; a typed '?' survives the round trip.
    if (cp932.empty() || TextCp932ToUtf8(cp932) != utf8Char) return "";
    return cp932;
}

}  // namespace

// pos must lie inside the text, as its byte is read without a check.
size_t TextFieldCharLength(std::string_view cp932, size_t pos)
{
    return IsSjisLead(uint8_t(cp932[pos])) && pos + 1 < cp932.size() ? 2 : 1;
}

void TextFieldReset(TextField& field, std::string_view cp932, size_t limit)
{
    field = TextField{};
    field.limit = limit ? limit : TEXT_FIELD_DEFAULT_LIMIT;
    size_t n = 0;
    // Stops at a NUL or before the character that would pass the limit: with limit 3, two
    // double-byte characters are cut to the first, 2 bytes.
    while (n < cp932.size() && cp932[n] != '\0') {
        size_t step = TextFieldCharLength(cp932, n);
        if (n + step > field.limit) break;
        n += step;
    }
    field.text.assign(cp932.substr(0, n));
    field.caret = field.text.size();
}

size_t TextFieldType(TextField& field, std::string_view utf8)
{
    size_t taken = 0;
    for (size_t pos = 0; pos < utf8.size();) {
        const size_t begin = pos;
        // Called only to move pos past one character; it moves at least one byte, so the loop
        // ends.
        TextNextCodepoint(utf8, pos);
        const std::string cp932 = Cp932Form(utf8.substr(begin, pos - begin));
        if (cp932.empty() || cp932[0] == '\0') continue;
        // Skips instead of stopping: with one byte left, a double-byte character is passed over
        // but an ASCII letter after it still fits.
        if (field.text.size() + cp932.size() > field.limit) continue;
        field.text.insert(field.caret, cp932);
        field.caret += cp932.size();
        taken += cp932.size();
    }
    return taken;
}

// Walks from the start, because a trail byte can look like a lead byte or a letter when read
// backwards. For 0x83 0x41 0x42 and pos 3 the boundaries are 0 and 2, so the answer is 2.
size_t TextFieldPreviousBoundary(std::string_view cp932, size_t pos)
{
    size_t boundary = 0;
    for (size_t i = 0; i < pos && i < cp932.size(); i += TextFieldCharLength(cp932, i)) boundary = i;
    return boundary;
}

bool TextFieldBackspace(TextField& field)
{
    if (field.caret == 0) return false;
    const size_t from = TextFieldPreviousBoundary(field.text, field.caret);
    field.text.erase(from, field.caret - from);
    field.caret = from;
    return true;
}

bool TextFieldDelete(TextField& field)
{
    if (field.caret >= field.text.size()) return false;
    field.text.erase(field.caret, TextFieldCharLength(field.text, field.caret));
    return true;
}

bool TextFieldLeft(TextField& field)
{
    if (field.caret == 0) return false;
    field.caret = TextFieldPreviousBoundary(field.text, field.caret);
    return true;
}

bool TextFieldRight(TextField& field)
{
    if (field.caret >= field.text.size()) return false;
    field.caret += TextFieldCharLength(field.text, field.caret);
    return true;
}

bool TextFieldHome(TextField& field)
{
    if (field.caret == 0) return false;
    field.caret = 0;
    return true;
}

bool TextFieldEnd(TextField& field)
{
    if (field.caret == field.text.size()) return false;
    field.caret = field.text.size();
    return true;
}

// Scrolls no further than needed. With width 100 and scrollX 0, a caret at 100 gives scrollX 1,
// which puts it on the last visible pixel, 99.
void TextFieldScrollToCaret(TextField& field, int caretX, int width)
{
    width = std::max(width, 1);
    if (caretX < field.scrollX) field.scrollX = caretX;
    else if (caretX - field.scrollX >= width) field.scrollX = caretX - width + 1;
    field.scrollX = std::max(field.scrollX, 0);
}
