// printf-style formatting whose arguments carry their own types, so a text from a data file can never make
// the formatter read an argument as something it is not.
//
// Conversions: flags "-+ #0", a width and a precision (digits or '*', taken from an integer argument),
// the length modifiers hh, h, l, ll, L, q, j, z, t, w, I, I32 and I64 (forms that an ove.obn
// may hold as well), and d i u x X o c s e E f F g G a A p. Every argument is printed by its
// own type: an integer keeps its value whatever the length modifier says, except that h and hh narrow it
// as printf does; a text given to a number conversion prints as a text, a number given to %s prints as a
// number (width and '-' apply); a floating value given to an integer conversion is cut towards zero.
// "%%" prints '%'. Printed literally, consuming nothing: a conversion without its arguments (also the
// '*' ones), "%n" (nothing is ever written through an argument), and any unknown conversion.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

struct FormatArg {
    enum Kind { INT, UINT, FLOAT, TEXT } kind;
    int64_t i;
    uint64_t u;
    double f;
    const char* s;
    uint8_t bytes = 8;  // size of the caller's integer type: the unsigned view of a negative value (%u %x)
};

inline FormatArg MakeFormatArg(const char* s) { return {FormatArg::TEXT, 0, 0, 0.0, s ? s : "(null)"}; }
inline FormatArg MakeFormatArg(char* s) { return MakeFormatArg(static_cast<const char*>(s)); }
inline FormatArg MakeFormatArg(const std::string& s) { return MakeFormatArg(s.c_str()); }
template <class T>
FormatArg MakeFormatArg(T v)
{
    constexpr uint8_t size = sizeof(T) < 8 ? uint8_t(sizeof(T)) : uint8_t(8);
    if constexpr (std::is_floating_point_v<T>) return {FormatArg::FLOAT, 0, 0, double(v), nullptr};
    else if constexpr (std::is_enum_v<T>) return {FormatArg::INT, int64_t(v), uint64_t(v), 0.0, nullptr, size};
    else if constexpr (std::is_signed_v<T>) return {FormatArg::INT, int64_t(v), uint64_t(v), 0.0, nullptr, size};
    else return {FormatArg::UINT, int64_t(v), uint64_t(v), 0.0, nullptr, size};
}

// Formats `format` with the arguments into at most `limit` bytes (longer output is cut, never inside a
// Shift-JIS double-byte character).
std::string FormatWithArgs(const char* format, const FormatArg* args, size_t count, size_t limit);

// Cuts a Shift-JIS text to at most `limit` bytes; a double-byte character that would be split is dropped
// whole.
void CutSjisText(std::string& text, size_t limit);
