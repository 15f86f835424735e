// GetFileNamePart: the file name after a path's last separator, Shift-JIS aware.
#include <cstring>

#include "core/errors.h"
#include "core/sjis.h"

int GetFileNamePart(char* out, const char* path)
{
    out[0] = '\0';
    if (!path) return 0;
    // The last '\' or '/' that is a character of its own: a trail byte 0x5C (as in ソ 83 5C or 能 94 5C)
    // belongs to its double-byte character.
    const char* last = nullptr;
    for (const char* p = path; *p; p++) {
        if (IsSjisLeadByte(*p) && p[1]) {
            p++;
            continue;
        }
        if (*p == '\\' || *p == '/') last = p;
    }
    if (!last || !last[1]) return 0;
    // `out` holds 264 bytes: a longer name is cut, never inside a double-byte character.
    const size_t limit = 263;
    const char* name = last + 1;
    size_t n = 0;
    while (name[n] && n < limit) {
        size_t step = IsSjisLeadByte(name[n]) && name[n + 1] ? 2 : 1;
        if (n + step > limit) break;
        n += step;
    }
    std::memcpy(out, name, n);
    out[n] = '\0';
    return 1;
}
