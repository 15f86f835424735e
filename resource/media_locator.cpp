// The resource locator: an image or sound name from a script becomes a located file, trying the name as
// it stands when it carries its kind's extension, else the name with each extension of the configured
// order.
#include <cstring>
#include <string_view>

#include "core/config.h"
#include "core/errors.h"
#include "core/object_tree.h"
#include "resource/error_codes.h"
#include "resource/loader.h"
#include "resource/names.h"

namespace {

constexpr const char* IMAGE_EXTENSIONS[] = {".bmp", ".png", ".jpg", ".gif"};
constexpr const char* SOUND_EXTENSIONS[] = {".wav", ".ogg"};

// The extension of an order byte, or NULL for none.
const char* ImageExtensionOf(uint8_t code)
{
    static const char* const BY_CODE[] = {nullptr, ".png", ".bmp", ".jpg", ".gif"};
    return code < 5 ? BY_CODE[code] : nullptr;
}

const char* SoundExtensionOf(uint8_t code)
{
    static const char* const BY_CODE[] = {nullptr, ".ogg", ".wav"};
    return code < 3 ? BY_CODE[code] : nullptr;
}

template <size_t N>
bool HasAnySuffix(std::string_view name, const char* const (&suffixes)[N])
{
    for (const char* s : suffixes)
        if (HasSuffixNoCase(name, s)) return true;
    return false;
}

// Resolves the name as a node path, lower-cases it and turns '/' into '\'. 0, or -1 after a report.
int NormaliseMediaName(char* out, const char* name)
{
    if (ResolveNodePath(out, MAX_FILE_NAME_BYTES, name, "", 1) < 0) return -1;
    NormaliseFileName(out);
    return 0;
}

// One candidate: located from every source with the type from the extension. 0 found, 1 not, -1 a pack
// could not be opened.
int TryCandidate(FileRecord* record, char* outName, const char* candidate)
{
    std::memmove(outName, candidate, std::strlen(candidate) + 1);
    record->source = FILE_SOURCE_NONE;
    record->fileType = FILE_TYPE_UNKNOWN;
    int r = LocateInSources(record, outName, 1);
    return r < 0 ? -1 : r > 0 ? 0 : 1;
}

}  // namespace

int LocateMediaFile(FileRecord* record, char* outName, const char* name, uint8_t kind)
{
    if (kind > 1) return -1;
    char normal[MAX_FILE_NAME_BYTES];
    if (NormaliseMediaName(normal, name) != 0) return -1;
    std::string_view base(normal);
    if (kind == 0 ? HasAnySuffix(base, IMAGE_EXTENSIONS) : HasAnySuffix(base, SOUND_EXTENSIONS))
        return TryCandidate(record, outName, normal);

    const int count = kind == 0 ? 4 : 2;
    for (int i = 0; i < count; i++) {
        const char* ext = kind == 0 ? ImageExtensionOf(g_imageExtensionOrder[i]) : SoundExtensionOf(g_soundExtensionOrder[i]);
        if (!ext) continue;
        if (base.size() + std::strlen(ext) >= MAX_FILE_NAME_BYTES) {
            ReportErrorF(ERROR_PATH_TOO_LONG, 1, normal);
            return -1;
        }
        char candidate[MAX_FILE_NAME_BYTES];
        std::memcpy(candidate, normal, base.size());
        std::memcpy(candidate + base.size(), ext, std::strlen(ext) + 1);
        int r = TryCandidate(record, outName, candidate);
        if (r != 1) return r;
    }
    return 1;
}

int RejectPsdImage(FileRecord* record, const char* name)
{
    if (LoadWholeFile(record, name, 1, 0) == 0) {
        record->data.clear();
        record->data.shrink_to_fit();
        record->size = 0;
    }
    ReportErrorAtLineF(ERR_PSD_IMAGE, 1, name);
    return -1;
}
