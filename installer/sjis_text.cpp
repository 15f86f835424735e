#include "installer/sjis_text.h"

#include <cstring>

#include "common/ascii_case.h"

void CopyTextBounded(char* dst, size_t dstSize, const char* src)
{
    if (!dst || dstSize == 0) return;
    dst[0] = '\0';
    AppendTextBounded(dst, dstSize, src);
}

void AppendTextBounded(char* dst, size_t dstSize, const char* src)
{
    if (!dst || dstSize == 0 || !src) return;
    size_t used = strnlen(dst, dstSize - 1);
    size_t room = dstSize - 1 - used;
    size_t n = strnlen(src, room);
    std::memcpy(dst + used, src, n);
    dst[used + n] = '\0';
}

bool EqualsNoCase(const char* a, const char* b)
{
    if (!a || !b) return false;
    for (; *a && *b; a++, b++) {
        if (ToUpperAscii(*a) != ToUpperAscii(*b)) return false;
    }
    return *a == *b;
}

bool EndsWithChar(const char* text, char c)
{
    if (!text) return false;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    int last = -1;  // the single byte of the last character, or -1 for a double-byte one
    while (*p) {
        if (IsSjisLeadByte(*p) && p[1] != '\0') {
            last = -1;
            p += 2;
        } else {
            last = *p;
            p++;
        }
    }
    return last == static_cast<unsigned char>(c);
}
