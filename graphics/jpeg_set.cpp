// The JPEG-set container in memory: loading with every range checked, unscrambling, release.
#include "graphics/jpeg_set.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/errors.h"
#include "core/reader.h"
#include "graphics/jpeg_set_format.h"
#include "resource/error_codes.h"
#include "resource/loader.h"

uint8_t* g_jpegSetData = nullptr;
int32_t g_jpegSetCount = 0;
int32_t g_jpegSetAlphaFlag = 0;
int32_t g_jpegSetValues[3] = {};
uint32_t* g_jpegSetOffsets = nullptr;
int32_t* g_jpegSetColourSizes = nullptr;
int32_t* g_jpegSetAlphaSizes = nullptr;

namespace {

// What the g_ pointers point at: the file image and the decoded tables.
std::vector<uint8_t> s_image;
std::vector<uint32_t> s_offsets;
std::vector<int32_t> s_colourSizes, s_alphaSizes;
// The name the last load was asked for.
std::string s_fileName;

// A container read from its image, not yet taken.
struct JpegSetTables {
    int32_t count = 0, alphaFlag = 0;
    int32_t values[3] = {};
    std::vector<uint32_t> offsets;
    std::vector<int32_t> colourSizes, alphaSizes;
};

// A part's stored bytes: [start, start + length).
struct StreamRange {
    uint64_t start, length;
};

uint64_t StreamBytes(int32_t size) { return size > 0 ? uint64_t(size) : 0; }

// Header and tables: false when the image is too short for them.
bool ReadTables(const std::vector<uint8_t>& image, JpegSetTables* t)
{
    if (image.size() < JPEG_SET_HEADER_BYTES) return false;
    ByteReader r = MakeReader(image.data(), image.size(), JPEG_SET_COUNT_OFFSET);
    ReadI32(r, &t->count);
    ReadI32(r, &t->alphaFlag);
    for (int32_t& v : t->values) ReadI32(r, &v);
    if (t->count <= 0) return !r.failed;
    const uint64_t n = uint64_t(t->count);
    if (JPEG_SET_HEADER_BYTES + JPEG_SET_TABLE_ENTRY_BYTES * n > image.size()) return false;
    t->offsets.resize(n);
    t->colourSizes.resize(n);
    t->alphaSizes.resize(n);
    SeekTo(r, JPEG_SET_HEADER_BYTES);
    for (uint32_t& v : t->offsets) ReadU32(r, &v);
    for (int32_t& v : t->colourSizes) ReadI32(r, &v);
    for (int32_t& v : t->alphaSizes) ReadI32(r, &v);
    return !r.failed;
}

// Every part with bytes lies behind the tables and inside the image, and no two share a byte.
bool StreamsFit(const JpegSetTables& t, size_t imageSize)
{
    const uint64_t firstFree = JPEG_SET_HEADER_BYTES + JPEG_SET_TABLE_ENTRY_BYTES * uint64_t(t.offsets.size());
    std::vector<StreamRange> ranges;
    for (size_t i = 0; i < t.offsets.size(); i++) {
        const uint64_t length = StreamBytes(t.colourSizes[i]) + StreamBytes(t.alphaSizes[i]);
        if (length == 0) continue;  // nothing is read at an empty part's offset
        if (t.offsets[i] < firstFree || t.offsets[i] + length > imageSize) return false;
        ranges.push_back({t.offsets[i], length});
    }
    std::sort(ranges.begin(), ranges.end(), [](const StreamRange& a, const StreamRange& b) { return a.start < b.start; });
    for (size_t k = 1; k < ranges.size(); k++)
        if (ranges[k].start < ranges[k - 1].start + ranges[k - 1].length) return false;
    return true;
}

void Unscramble(std::vector<uint8_t>& image, const JpegSetTables& t)
{
    for (size_t i = 0; i < t.offsets.size(); i++) {
        const uint64_t colour = StreamBytes(t.colourSizes[i]);
        ApplyJpegSetMask(image.data() + t.offsets[i], colour);
        ApplyJpegSetMask(image.data() + t.offsets[i] + colour, StreamBytes(t.alphaSizes[i]));
    }
}

}  // namespace

const char* JpegSetFileName() { return s_fileName.c_str(); }

void ReleaseJpegSet()
{
    s_image.clear();
    s_image.shrink_to_fit();
    g_jpegSetData = nullptr;
    g_jpegSetCount = 0;
}

int LoadJpegSetImage(std::vector<uint8_t> image, const char* fileName)
{
    ReleaseJpegSet();
    s_fileName = fileName;
    JpegSetTables t;
    if (!ReadTables(image, &t) || !StreamsFit(t, image.size())) {
        ReportErrorAtLineF(ERR_FILE_UNREADABLE, 1, fileName);
        return -1;
    }
    Unscramble(image, t);
    s_image = std::move(image);
    s_offsets = std::move(t.offsets);
    s_colourSizes = std::move(t.colourSizes);
    s_alphaSizes = std::move(t.alphaSizes);
    g_jpegSetData = s_image.data();
    g_jpegSetCount = t.count;
    g_jpegSetAlphaFlag = t.alphaFlag;
    std::copy(std::begin(t.values), std::end(t.values), g_jpegSetValues);
    g_jpegSetOffsets = s_offsets.data();
    g_jpegSetColourSizes = s_colourSizes.data();
    g_jpegSetAlphaSizes = s_alphaSizes.data();
    return 0;
}

int LoadJpegSet(const char* fileName)
{
    ReleaseJpegSet();
    FileRecord file;
    if (LoadWholeFile(&file, fileName, 1, 1) != 0) {
        ReportErrorAtLineF(ERR_FILE_UNREADABLE, 1, fileName);
        return -1;
    }
    return LoadJpegSetImage(std::move(file.data), fileName);
}
