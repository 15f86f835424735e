#include "resource/names.h"

#include "common/ascii_case.h"
#include "core/sjis.h"

void LowerCaseAscii(char* text)
{
    for (char* p = text; *p; p++) {
        if (IsSjisLeadByte(*p)) {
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
        if (IsSjisLeadByte(a[i]) && i + 1 < a.size()) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
            i++;
            continue;
        }
        if (ToLowerAscii(a[i]) != ToLowerAscii(b[i])) return false;
    }
    return true;
}
