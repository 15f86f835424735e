// Loading installer pictures: ".cwl" (the expand format of a ".cwd"), ".cwd" and 16-bit ".bmp", read whole
// through the files module. Every size is checked before the picture changes.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/le_load.h"
#include "installer/lz_expand.h"
#include "installer/surface.h"
#include "platform/files.h"

namespace {

constexpr int64_t MAX_SIDE = 8192;
// Covers the fields TakeCwd reads, the last at 0x34; the pixels follow directly.
constexpr size_t CWD_HEADER = 56;
constexpr size_t BMP_HEADERS = 54;

// These four settings are shared by all pictures and affect only loads made after they are
// changed.
int g_compressedPictures = 0;
char g_compressedExt[16] = ".cwl";
char g_plainExt[16] = ".cwd";
int g_pictureSizeOffset = 0;

bool SideFits(int64_t side) { return side >= 1 && side <= MAX_SIDE; }

// Takes the new pixels, size and name.
void Adopt(Picture& p, std::vector<uint16_t>&& pixels, int w, int h, const char* name)
{
    // Reached only after every check has passed, so a failed load leaves the old picture whole.
    // The callers have already limited the name's length, which the strcpy below relies on.
    p.pixels = std::move(pixels);
    p.width = w;
    p.height = h;
    std::strcpy(p.name, name);
    p.loaded = 1;
}

// The ".cwd" bytes (expanded when they came from a ".cwl"); 0 when they do not hold a whole picture.
int TakeCwd(Picture& p, const std::vector<uint8_t>& bytes, const char* name)
{
    // Must precede the reads at fixed offsets below.
    if (bytes.size() < CWD_HEADER) return 0;
    // One byte is added to both stored sides: a stored width of 600 with 40 here and no offset
    // gives 640.
    int64_t adjust = bytes[0x34];
    int64_t w = int64_t(LoadI32Le(bytes.data() + 0x2C)) + adjust + g_pictureSizeOffset;
    int64_t h = int64_t(LoadI32Le(bytes.data() + 0x30)) + adjust + g_pictureSizeOffset;
    // The side checks come first: they bound w * h, so the size needed cannot overflow. Extra
    // bytes after the pixels are accepted.
    if (!SideFits(w) || !SideFits(h) || uint64_t(bytes.size()) < CWD_HEADER + uint64_t(w * h * 2)) return 0;
    std::vector<uint16_t> pixels(size_t(w * h));
    for (size_t i = 0; i < pixels.size(); i++) pixels[i] = LoadU16Le(bytes.data() + CWD_HEADER + i * 2);
    Adopt(p, std::move(pixels), int(w), int(h), name);
    return 1;
}

bool ReadNamed(const char* name, const char* ext, std::vector<uint8_t>& out)
{
    return FilesReadWhole(std::string(name) + ext, out) == 0;
}

}  // namespace

void SetCompressedPictureSwitch(int on, const char* compressedExt, const char* plainExt, int sizeOffset)
{
    g_compressedPictures = on;
    // An extension longer than 15 characters is cut, and null is stored as an empty one.
    std::snprintf(g_compressedExt, sizeof g_compressedExt, "%s", compressedExt ? compressedExt : "");
    std::snprintf(g_plainExt, sizeof g_plainExt, "%s", plainExt ? plainExt : "");
    g_pictureSizeOffset = sizeOffset;
}

int Picture::LoadPictureDefault(const char* name) { return LoadPicture(name); }

int Picture::LoadPicture(const char* name)
{
    // The length must leave room for the terminator in the name field.
    if (!name || std::strlen(name) >= sizeof this->name) return 0;
    if (!g_compressedPictures) return LoadPictureBmp(name);
    // The same name counts as already loaded, so the file is not read a second time.
    if (std::strcmp(name, this->name) == 0) return 1;
    std::vector<uint8_t> bytes;
    // A ".cwl" file may also hold unpacked data, which is then used directly. When it is missing
    // or the expansion gives any other result, the plain file is tried.
    if (ReadNamed(name, g_compressedExt, bytes)) {
        std::vector<uint8_t> expanded;
        LzResult r = LzExpand(bytes, expanded);
        if (r == LZ_EXPANDED) return TakeCwd(*this, expanded, name);
        if (r == LZ_PLAIN) return TakeCwd(*this, bytes, name);
    }
    // Once this file has been read its outcome is final: a bad one returns 0 and the ".bmp" is not
    // tried.
    if (ReadNamed(name, g_plainExt, bytes)) return TakeCwd(*this, bytes, name);
    return LoadPictureBmp(name);
}

int Picture::LoadPictureBmp(const char* name)
{
    if (!name || std::strlen(name) >= sizeof this->name) return 0;
    // Repeated here because this method can also be called without LoadPicture.
    if (std::strcmp(name, this->name) == 0) return 1;
    std::vector<uint8_t> bytes;
    if (!ReadNamed(name, ".bmp", bytes) || bytes.size() < BMP_HEADERS) return 0;
    // Only 16 bits per pixel are taken, as the pixels are copied without conversion.
    if (LoadU16Le(bytes.data() + 28) != 16) return 0;
    // A negative height, which marks a top-down bitmap, fails the side check and is refused.
    int64_t w = LoadI32Le(bytes.data() + 18), h = LoadI32Le(bytes.data() + 22);
    if (!SideFits(w) || !SideFits(h) || uint64_t(bytes.size()) < BMP_HEADERS + uint64_t(w * h * 2)) return 0;
    std::vector<uint16_t> pixels(size_t(w * h));
    for (int64_t row = 0; row < h; row++) {
        // The file stores the bottom row first: with h 3, row 0 is read from stored row 2.
        const uint8_t* src = bytes.data() + BMP_HEADERS + size_t((h - 1 - row) * w * 2);
        for (int64_t x = 0; x < w; x++) pixels[size_t(row * w + x)] = LoadU16Le(src + x * 2);
    }
    Adopt(*this, std::move(pixels), int(w), int(h), name);
    return 1;
}
