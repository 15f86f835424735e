/*
 * Folds and compares file names held as Shift-JIS bytes. TakeFileName joins the parts in the
 * caller's buffer and hands the result to NormaliseFileName, whose two passes keep the length and
 * so need no extra room. The two comparisons fold as they go and change neither text.
 */
#include "resource/names.h"

#include "common/ascii_case.h"
#include "core/errors.h"
#include "core/object_tree.h"
#include "core/sjis.h"

#include <cstring>
#include <string>

void LowerCaseAscii(char* text)
{
    for (char* p = text; *p; p++) {
        if (IsSjisLeadByte(*p)) {
            // Stepping over the terminator as if it were a trail byte would carry the loop past
            // the end of the text.
            if (p[1] == '\0') break;
            p++;
            continue;
        }
        *p = ToLowerAscii(*p);
    }
}

void SlashesToBackslashes(char* text)
{
    for (char* p = text; *p; p++) {
        if (IsSjisLeadByte(*p)) {
            if (p[1] == '\0') break;
            p++;
        } else if (*p == '/') {
            *p = '\\';
        }
    }
}

void NormaliseFileName(char* text)
{
    LowerCaseAscii(text);
    SlashesToBackslashes(text);
}

int TakeFileName(char* out, size_t capacity, std::string_view name, std::string_view suffix)
{
    // The equal case is refused because the NUL needs a byte: a capacity of 264 takes 263 bytes.
    if (name.size() + suffix.size() >= capacity) {
        const std::string whole = std::string(name) + std::string(suffix);
        ReportErrorAtLineF(ERROR_PATH_TOO_LONG, 1, whole.c_str());
        return -1;
    }
    if (!name.empty()) std::memcpy(out, name.data(), name.size());
    if (!suffix.empty()) std::memcpy(out + name.size(), suffix.data(), suffix.size());
    out[name.size() + suffix.size()] = '\0';
    NormaliseFileName(out);
    return 0;
}

bool HasSuffixNoCase(std::string_view text, std::string_view suffix)
{
    if (text.size() < suffix.size()) return false;
    std::string_view tail = text.substr(text.size() - suffix.size());
    for (size_t i = 0; i < suffix.size(); i++)
        if (ToLowerAscii(tail[i]) != ToLowerAscii(suffix[i])) return false;
    return true;
}

bool EqualNamesNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++) {
        // A trail byte can have the value of an ASCII letter, so 0x83 0x41 and 0x83 0x61 must stay
        // different.
        if (IsSjisLeadByte(a[i]) && i + 1 < a.size()) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
            i++;
            continue;
        }
        if (ToLowerAscii(a[i]) != ToLowerAscii(b[i])) return false;
    }
    return true;
}
