// printf-style formatting whose arguments carry their own types, so a text from a data file can never make
// the formatter read an argument as something it is not.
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
};

inline FormatArg MakeFormatArg(const char* s) { return {FormatArg::TEXT, 0, 0, 0.0, s ? s : "(null)"}; }
inline FormatArg MakeFormatArg(char* s) { return MakeFormatArg(static_cast<const char*>(s)); }
inline FormatArg MakeFormatArg(const std::string& s) { return MakeFormatArg(s.c_str()); }
template <class T>
FormatArg MakeFormatArg(T v)
{
    if constexpr (std::is_floating_point_v<T>) return {FormatArg::FLOAT, 0, 0, double(v), nullptr};
    else if constexpr (std::is_enum_v<T>) return {FormatArg::INT, int64_t(v), uint64_t(v), 0.0, nullptr};
    else if constexpr (std::is_signed_v<T>) return {FormatArg::INT, int64_t(v), uint64_t(v), 0.0, nullptr};
    else return {FormatArg::UINT, int64_t(v), uint64_t(v), 0.0, nullptr};
}

// Formats `format` with the arguments into at most `limit` bytes (longer output is cut).
std::string FormatWithArgs(const char* format, const FormatArg* args, size_t count, size_t limit);
