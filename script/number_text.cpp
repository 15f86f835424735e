// Number texts by the C locale: std::to_chars writes them, strtoll and strtod_l with a "C" locale object
// read them (strtod alone would follow the process locale's decimal separator).
#include "script/number_text.h"

#include <charconv>
#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace {

locale_t CLocale()
{
    // Made on the first call and kept for the life of the process. newlocale gives a null locale
    // on failure, and ReadNumberText then falls back to strtod.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c;
}

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool PlainNumberByte(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '.'; }

}  // namespace

size_t FormatIntText(int64_t value, char* out)
{
    // to_chars writes no NUL, so one byte is held back for it; -42 fills three characters and
    // returns 3.
    const std::to_chars_result r = std::to_chars(out, out + NUMBER_TEXT_BYTES - 1, value);
    *r.ptr = '\0';
    return size_t(r.ptr - out);
}

size_t FormatRealText(double value, char* out)
{
    const std::to_chars_result r = std::to_chars(out, out + NUMBER_TEXT_BYTES - 1, value, std::chars_format::fixed, 6);
    *r.ptr = '\0';
    return size_t(r.ptr - out);
}

NumberTextValue ReadNumberText(const char* text)
{
    NumberTextValue v;
    if (text[0] == '0' && text[1] == 'x') {
        uint64_t value = 0;
        int digits = 0;
        // Each digit moves the value up four bits: "0x1F" goes 1, then 31. Past 16 digits the top
        // bits are lost, which the digit count catches afterwards. Sixteen F digits give -1.
        for (const char* p = text + 2; HexDigitValue(*p) >= 0; p++, digits++)
            value = (value << 4) | uint64_t(HexDigitValue(*p));
        if (digits == 0 || digits > 16) v.kind = NUMBER_TEXT_BAD_HEX;
        else v.intValue = int64_t(value);
        return v;
    }
    bool real = false;
    // The whole text is checked before any parsing, so "1e5", "+1" and " 1" are not numbers
    // although strtod would accept them.
    for (const char* p = text; *p; p++) {
        if (!PlainNumberByte(*p)) {
            v.kind = NUMBER_TEXT_NOT_NUMBER;
            return v;
        }
        if (*p == '.') real = true;
    }
    if (real) {
        v.kind = NUMBER_TEXT_REAL;
        v.realValue = CLocale() ? strtod_l(text, nullptr, CLocale()) : std::strtod(text, nullptr);
    } else {
        v.intValue = int64_t(std::strtoll(text, nullptr, 10));
    }
    return v;
}
