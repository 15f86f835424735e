/*
 * Walks logical paths character by character so that a Shift-JIS trail byte is not taken for a
 * separator, and tests whether names exist on disk or in the loader's sources.
 */
#include "resource/file_paths.h"

#include <string>

#include "core/sjis.h"
#include "platform/files.h"
#include "resource/loader.h"

void MakeFolderPath(const char* path)
{
    for (const char* p = path; *p; p++) {
        if (IsSjisLeadByte(*p)) {
            if (!p[1]) break;
            p++;
            continue;
        }
        // For a\b\c this makes a, then a\b, but not the last part; a leading '\' is passed over
        // because the name before it is empty.
        if (*p == '\\' && p != path) FilesMakeFolder(std::string(path, size_t(p - path)));
    }
}

bool QueryFileExists(const char* name, int mode)
{
    if (mode == 1) return FilesKindOf(name) == FILE_KIND_FOLDER;
    FileRecord record;
    return LocateInSources(&record, name, 0) > 0;
}

bool EndsWithSeparator(const char* text)
{
    bool separator = false;
    for (const char* p = text; *p; p++) {
        separator = *p == '\\';
        if (IsSjisLeadByte(*p) && p[1]) p++;
    }
    return separator;
}
