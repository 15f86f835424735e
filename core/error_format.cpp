// The typed-argument formatter behind the error reports and the message box.
#include "core/error_format.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/sjis.h"

namespace {

// Widths and precisions above this are taken as this: every output is cut far below it anyway.
constexpr int MAX_FIELD = 4096;

struct Spec {
    bool left = false, plus = false, space = false, alt = false, zero = false;
    int width = -1;      // -1: none
    int precision = -1;  // -1: none
    bool widthStar = false, precisionStar = false;
    int narrow = 0;      // 0 the argument's own size, else 1 (hh) or 2 (h) bytes
    char conv = 0;
};

// Floating to integer as the x86 conversion does it: INT64_MIN for NaN and values out of range.
int64_t FloatToInt64(double v)
{
    if (!(v >= -9223372036854775808.0 && v < 9223372036854775808.0)) return INT64_MIN;
    return int64_t(v);
}

uint64_t MaskToBytes(uint64_t v, int bytes)
{
    if (bytes >= 8 || bytes <= 0) return v;
    return v & ((uint64_t(1) << (bytes * 8)) - 1);
}

int64_t IntegerOf(const FormatArg& a)
{
    switch (a.kind) {
    case FormatArg::INT: return a.i;
    case FormatArg::UINT: return int64_t(a.u);
    case FormatArg::FLOAT: return FloatToInt64(a.f);
    default: return 0;
    }
}

void Pad(std::string& out, const std::string& body, const Spec& spec)
{
    size_t width = spec.width > 0 ? size_t(spec.width) : 0;
    if (body.size() >= width) {
        out += body;
    } else if (spec.left) {
        out += body;
        out.append(width - body.size(), ' ');
    } else {
        out.append(width - body.size(), ' ');
        out += body;
    }
}

// A text field: width and '-' apply, the precision limits the bytes taken.
void PutText(std::string& out, const char* s, const Spec& spec, bool usePrecision)
{
    size_t n = std::strlen(s);
    if (usePrecision && spec.precision >= 0 && size_t(spec.precision) < n) n = size_t(spec.precision);
    Pad(out, std::string(s, n), spec);
}

// Formats one value through snprintf with a conversion built here from checked parts, never from the
// caller's text, and the value passed as the type that conversion reads.
std::string Flags(const Spec& spec)
{
    std::string f = "%";
    if (spec.left) f += '-';
    if (spec.plus) f += '+';
    if (spec.space) f += ' ';
    if (spec.alt) f += '#';
    if (spec.zero) f += '0';
    if (spec.width >= 0) f += std::to_string(spec.width);
    if (spec.precision >= 0) f += "." + std::to_string(spec.precision);
    return f;
}

template <class V>
void PutPrintf(std::string& out, const std::string& conversion, V value)
{
    int n = std::snprintf(nullptr, 0, conversion.c_str(), value);
    if (n <= 0) return;
    std::string buffer(size_t(n) + 1, '\0');
    std::snprintf(buffer.data(), buffer.size(), conversion.c_str(), value);
    buffer.resize(size_t(n));
    out += buffer;
}

// '#' is defined for o, x and X only; '+' and ' ' for signed conversions only.
void PutSigned(std::string& out, Spec spec, long long v)
{
    spec.alt = false;
    PutPrintf(out, Flags(spec) + "lld", v);
}

void PutUnsigned(std::string& out, Spec spec, char conv, unsigned long long v)
{
    spec.plus = spec.space = false;
    if (conv == 'u') spec.alt = false;
    PutPrintf(out, Flags(spec) + "ll" + conv, v);
}

// A number given to a text conversion: printed in its natural form with the width and '-' only.
void PutNumberAsText(std::string& out, const FormatArg& a, const Spec& spec)
{
    Spec plain;
    plain.left = spec.left;
    plain.width = spec.width;
    if (a.kind == FormatArg::INT) PutSigned(out, plain, a.i);
    else if (a.kind == FormatArg::UINT) PutUnsigned(out, plain, 'u', a.u);
    else PutPrintf(out, Flags(plain) + "g", a.f);
}

void PutConversion(std::string& out, const Spec& spec, const FormatArg& a)
{
    char conv = spec.conv;
    switch (conv) {
    case 'd':
    case 'i': {
        if (a.kind == FormatArg::TEXT) return PutText(out, a.s, spec, false);
        if (spec.narrow == 1) return PutSigned(out, spec, int8_t(IntegerOf(a)));
        if (spec.narrow == 2) return PutSigned(out, spec, int16_t(IntegerOf(a)));
        // An unsigned argument keeps its unsigned value.
        if (a.kind == FormatArg::UINT) return PutUnsigned(out, spec, 'u', a.u);
        return PutSigned(out, spec, IntegerOf(a));
    }
    case 'u':
    case 'x':
    case 'X':
    case 'o': {
        if (a.kind == FormatArg::TEXT) return PutText(out, a.s, spec, false);
        uint64_t v = a.kind == FormatArg::INT ? MaskToBytes(uint64_t(a.i), a.bytes)
                     : a.kind == FormatArg::UINT ? a.u
                                                 : uint64_t(FloatToInt64(a.f));
        if (spec.narrow) v = MaskToBytes(v, spec.narrow);
        return PutUnsigned(out, spec, conv, v);
    }
    case 'c':
    case 'C': {
        if (a.kind == FormatArg::TEXT) return PutText(out, a.s, spec, false);
        char c = char(uint8_t(IntegerOf(a)));
        // A NUL character would end the text where it is stored: it prints nothing but its padding.
        Pad(out, c ? std::string(1, c) : std::string(), spec);
        return;
    }
    case 's':
    case 'S':
        if (a.kind == FormatArg::TEXT) return PutText(out, a.s, spec, true);
        return PutNumberAsText(out, a, spec);
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
    case 'a':
    case 'A': {
        if (a.kind == FormatArg::TEXT) return PutText(out, a.s, spec, false);
        double v = a.kind == FormatArg::FLOAT ? a.f : a.kind == FormatArg::INT ? double(a.i) : double(a.u);
        return PutPrintf(out, Flags(spec) + conv, v);
    }
    case 'p': {
        if (a.kind == FormatArg::TEXT) return PutText(out, a.s, spec, false);
        if (a.kind == FormatArg::FLOAT) return PutNumberAsText(out, a, spec);
        // A pointer: upper-case hexadecimal digits, zero-padded to 8 (16 when wider than 4 bytes).
        uint64_t v = a.kind == FormatArg::INT ? MaskToBytes(uint64_t(a.i), a.bytes) : a.u;
        int digits = a.bytes > 4 ? 16 : 8;
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%0*llX", digits, static_cast<unsigned long long>(v));
        Pad(out, buffer, spec);
        return;
    }
    default: return;
    }
}

bool IsValueConversion(char c) { return c && std::strchr("diuxXocCsSeEfFgGaAp", c) != nullptr; }

// Reads a run of digits; a value past MAX_FIELD is taken as MAX_FIELD.
int ReadNumber(const char* f, size_t& p)
{
    int v = 0;
    while (f[p] >= '0' && f[p] <= '9') {
        if (v <= MAX_FIELD) v = v * 10 + (f[p] - '0');
        p++;
    }
    return v > MAX_FIELD ? MAX_FIELD : v;
}

int Clamp(int64_t v) { return v > MAX_FIELD ? MAX_FIELD : int(v); }

}  // namespace

void CutSjisText(std::string& text, size_t limit)
{
    if (text.size() <= limit) return;
    size_t i = 0;
    while (i < limit) {
        size_t step = IsSjisLeadByte(text[i]) && i + 1 < text.size() ? 2 : 1;
        if (i + step > limit) break;
        i += step;
    }
    text.resize(i);
}

std::string FormatWithArgs(const char* format, const FormatArg* args, size_t count, size_t limit)
{
    std::string out;
    if (!format) return out;
    size_t next = 0;  // the next argument
    size_t p = 0;
    // Output past the limit is cut anyway: formatting stops once it is there.
    while (format[p] && out.size() <= limit) {
        if (format[p] != '%') {
            // Step over a double-byte character whole, so that a trail byte is never taken for '%'.
            if (IsSjisLeadByte(format[p]) && format[p + 1]) out += format[p++];
            out += format[p++];
            continue;
        }
        size_t start = p++;
        Spec spec;
        for (;; p++) {
            char c = format[p];
            if (c == '-') spec.left = true;
            else if (c == '+') spec.plus = true;
            else if (c == ' ') spec.space = true;
            else if (c == '#') spec.alt = true;
            else if (c == '0') spec.zero = true;
            else break;
        }
        if (format[p] == '*') {
            spec.widthStar = true;
            p++;
        } else if (format[p] >= '0' && format[p] <= '9') {
            spec.width = ReadNumber(format, p);
        }
        if (format[p] == '.') {
            p++;
            if (format[p] == '*') {
                spec.precisionStar = true;
                p++;
            } else {
                spec.precision = ReadNumber(format, p);
            }
        }
        // Length modifiers: only h and hh change what is printed.
        if (format[p] == 'h') {
            p++;
            spec.narrow = 2;
            if (format[p] == 'h') {
                p++;
                spec.narrow = 1;
            }
        } else if (format[p] == 'l') {
            p++;
            if (format[p] == 'l') p++;
        } else if (format[p] == 'I') {
            p++;
            if ((format[p] == '6' && format[p + 1] == '4') || (format[p] == '3' && format[p + 1] == '2')) p += 2;
        } else if (format[p] && std::strchr("Lqjztw", format[p])) {
            p++;
        }
        spec.conv = format[p];
        if (!spec.conv) {
            out.append(format + start, p - start);  // a cut conversion at the end prints as it is
            break;
        }
        p++;
        if (spec.conv == '%') {
            out += '%';
            continue;
        }
        size_t needed = (spec.widthStar ? 1 : 0) + (spec.precisionStar ? 1 : 0) + 1;
        if (!IsValueConversion(spec.conv) || next + needed > count) {
            out.append(format + start, p - start);
            continue;
        }
        if (spec.widthStar) {
            const FormatArg& a = args[next++];
            int64_t w = a.kind == FormatArg::TEXT ? 0 : IntegerOf(a);
            if (w < 0) {
                spec.left = true;
                w = w == INT64_MIN ? MAX_FIELD : -w;
            }
            spec.width = Clamp(w);
        }
        if (spec.precisionStar) {
            const FormatArg& a = args[next++];
            int64_t v = a.kind == FormatArg::TEXT ? -1 : IntegerOf(a);
            spec.precision = v < 0 ? -1 : Clamp(v);
        }
        PutConversion(out, spec, args[next++]);
    }
    CutSjisText(out, limit);
    return out;
}
