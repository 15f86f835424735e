#include "resource/loader.h"

#include <cstdio>
#include <new>
#include <string_view>

#include "core/errors.h"
#include "platform/files.h"

namespace {

bool EndsWithNoCase(std::string_view text, std::string_view suffix)
{
    if (text.size() < suffix.size()) return false;
    for (size_t i = 0; i < suffix.size(); i++) {
        char a = text[text.size() - suffix.size() + i], b = suffix[i];
        if (a >= 'A' && a <= 'Z') a = char(a - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

uint8_t TypeFromExtension(std::string_view name)
{
    static const struct { const char* ext; uint8_t type; } TYPES[] = {
        {".bmp", FILE_TYPE_BMP}, {".png", FILE_TYPE_PNG}, {".jpg", FILE_TYPE_JPG}, {".gif", FILE_TYPE_GIF},
        {".psd", FILE_TYPE_PSD}, {".wav", FILE_TYPE_WAV}, {".ogg", FILE_TYPE_OGG},
    };
    for (const auto& t : TYPES)
        if (EndsWithNoCase(name, t.ext)) return t.type;
    return FILE_TYPE_UNKNOWN;
}

int LoadLooseFile(FileRecord* record, const char* name)
{
    std::FILE* f = FilesOpen(name, "rb");
    if (!f) {
        ReportErrorF(104010, 1, name);
        return -3;
    }
    long length = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) length = std::ftell(f);
    if (length < 0 || length > INT32_MAX || std::fseek(f, 0, SEEK_SET) != 0) {
        std::fclose(f);
        ReportErrorF(104010, 1, name);
        return -3;
    }
    try {
        record->data.resize(size_t(length));
    } catch (const std::bad_alloc&) {
        std::fclose(f);
        ReportErrorF(104030, 1, name);
        return -3;
    }
    std::setvbuf(f, nullptr, _IONBF, 0);
    size_t got = length ? std::fread(record->data.data(), 1, size_t(length), f) : 0;
    std::fclose(f);
    if (got != size_t(length)) {
        record->data.clear();
        return -3;
    }
    record->size = int32_t(length);
    return 0;
}

}  // namespace

int FindLooseFile(FileRecord* record, const char* name, uint8_t setType)
{
    std::FILE* f = FilesOpen(name, "rb");
    if (!f) return 0;
    std::fclose(f);
    record->source = FILE_SOURCE_DISK;
    if (setType) record->fileType = TypeFromExtension(name);
    return 1;
}

int LoadWholeFile(FileRecord* record, const char* name, uint8_t report, uint8_t resolve)
{
    if (resolve) {
        record->source = FILE_SOURCE_NONE;
        record->fileType = FILE_TYPE_UNKNOWN;
        if (FindLooseFile(record, name, 0) <= 0) {
            if (report) ReportErrorF(104060, 1, name);
            return -1;
        }
    }
    if (record->source == FILE_SOURCE_DISK) return LoadLooseFile(record, name);
    return -3;
}
