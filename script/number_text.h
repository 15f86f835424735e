// The script's number texts: numbers written as decimal text and texts read as numbers, always by the C
// locale's rules whatever locale the process runs in. The expression machine, the variable edit command
// and the message text use them.
#pragma once
#include <cstddef>
#include <cstdint>

// Room for any number text with its NUL: "%f" of -1e308 has 317 characters.
constexpr size_t NUMBER_TEXT_BYTES = 320;

// Each writes into at least NUMBER_TEXT_BYTES bytes at `out`.
// The decimal digits of the value, a '-' before a negative one: the length written (with a NUL after it).
size_t FormatIntText(int64_t value, char* out);
// "%f" of the C locale: fixed notation with six decimals (1.5 gives "1.500000"; "inf", "-nan" as printf).
size_t FormatRealText(double value, char* out);

// What a text reads as.
enum : uint8_t {
    NUMBER_TEXT_INT = 0,        // `intValue` holds it
    NUMBER_TEXT_REAL = 1,       // `realValue` holds it
    NUMBER_TEXT_BAD_HEX = 2,    // "0x" with no hexadecimal digit after it, or more than 16
    NUMBER_TEXT_NOT_NUMBER = 3, // a byte other than a digit, '.' or '-'
};
struct NumberTextValue {
    uint8_t kind = NUMBER_TEXT_INT;
    int64_t intValue = 0;
    double realValue = 0.0;
};

// A text as a number. "0x" (lower-case x) and 1 to 16 hexadecimal digits give their unsigned value taken
// as signed (what follows them is ignored). Otherwise every byte must be a digit, '.' or '-': with a '.'
// the leading number is read as a double (overflow gives +-inf, underflow 0), else as a signed 64-bit
// integer (saturating at the limits); the rest is ignored ("1-2" gives 1) and the empty text gives 0.
NumberTextValue ReadNumberText(const char* text);
