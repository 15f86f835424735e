// The BMP reader: Windows bitmaps with the 40-byte info header or a larger one (108 or 124 bytes, whose
// fields past the first 40 are not read), 1, 4, 8, 24 and 32 bits per pixel, uncompressed, rows stored
// bottom-up and padded to 4 bytes.
#include <cstring>

#include "common/le_load.h"
#include "core/errors.h"
#include "core/reader.h"
#include "graphics/error_codes.h"
#include "graphics/image_decode.h"
#include "graphics/layer.h"
#include "resource/loader.h"

namespace {

constexpr int32_t ERROR_NOT_BMP = 100070;
constexpr int32_t ERROR_BAD_PIXEL_OFFSET = 100080;
constexpr int32_t ERROR_BMP_COMPRESSED = 100090;
constexpr int32_t ERROR_BMP_TOP_DOWN = 100092;

constexpr size_t BMP_HEADERS_BYTES = 54;  // file header 14, info header 40
constexpr size_t BMP_FILE_HEADER_BYTES = 14;
constexpr uint32_t BMP_MIN_INFO_HEADER_BYTES = 40;
constexpr uint32_t OPAQUE_BLACK = 0xFF000000u;

struct BmpHeader {
    uint16_t magic = 0;
    uint32_t pixelOffset = 0;
    uint32_t infoHeaderBytes = 0;
    int32_t width = 0, height = 0;
    uint16_t bitsPerPixel = 0;
    uint32_t compression = 0;
    uint32_t coloursUsed = 0;
};

// The file's bytes; bytes past its end read as 0, so a short file never leads a read outside it.
struct BmpBytes {
    const uint8_t* data;
    size_t size;
    uint8_t At(size_t offset) const { return offset < size ? data[offset] : 0; }
    uint32_t U32At(size_t offset) const
    {
        const uint8_t b[4] = {At(offset), At(offset + 1), At(offset + 2), At(offset + 3)};
        return LoadU32Le(b);
    }
};

int ReadBmpHeader(const std::vector<uint8_t>& data, BmpHeader* h)
{
    if (data.size() < BMP_HEADERS_BYTES) return -1;
    const uint8_t* p = data.data();
    uint16_t bits = 0;
    uint32_t width = 0, height = 0;
    PeekU16(p, data.size(), 0, &h->magic);
    PeekU32(p, data.size(), 10, &h->pixelOffset);
    PeekU32(p, data.size(), 14, &h->infoHeaderBytes);
    PeekU32(p, data.size(), 18, &width);
    PeekU32(p, data.size(), 22, &height);
    PeekU16(p, data.size(), 28, &bits);
    PeekU32(p, data.size(), 30, &h->compression);
    PeekU32(p, data.size(), 46, &h->coloursUsed);
    h->width = int32_t(width);
    h->height = int32_t(height);
    h->bitsPerPixel = bits;
    return 0;
}

// The header checks in their order; 0, or the error code.
int32_t CheckBmpHeader(const BmpHeader& h, size_t fileSize, bool haveHeaders)
{
    if (!haveHeaders || h.magic != 0x4D42) return ERROR_NOT_BMP;
    // An offset past the file's end would leave no pixel data to read.
    if (h.pixelOffset <= 10 || h.pixelOffset > fileSize) return ERROR_BAD_PIXEL_OFFSET;
    // A negative width would give a negative image size.
    if (h.width > MAX_IMAGE_SIDE || h.height > MAX_IMAGE_SIDE || h.width < 0) return ERR_IMAGE_TOO_LARGE;
    if (h.height < 0) return ERROR_BMP_TOP_DOWN;
    return 0;
}

// The palette of `slots` entries: opaque black, then up to that many entries B, G, R, x right behind the
// info header (byte 14 plus its size, a size below 40 read as 40).
void ReadBmpPalette(const BmpBytes& bytes, const BmpHeader& h, uint32_t* table, uint32_t slots)
{
    uint64_t count = h.coloursUsed ? h.coloursUsed : (uint64_t(1) << h.bitsPerPixel);
    if (count > slots) count = slots;
    for (uint32_t i = 0; i < slots; i++) table[i] = OPAQUE_BLACK;
    const size_t start = BMP_FILE_HEADER_BYTES +
                         size_t(h.infoHeaderBytes < BMP_MIN_INFO_HEADER_BYTES ? BMP_MIN_INFO_HEADER_BYTES
                                                                               : h.infoHeaderBytes);
    for (uint32_t i = 0; i < count; i++) {
        size_t at = start + size_t(i) * 4;
        if (at + 4 > bytes.size) break;
        table[i] = OPAQUE_BLACK | (LoadU32Le(bytes.data + at) & 0x00FFFFFF);
    }
}

void PutPixel(uint8_t* out, uint32_t value)
{
    out[0] = uint8_t(value);
    out[1] = uint8_t(value >> 8);
    out[2] = uint8_t(value >> 16);
    out[3] = uint8_t(value >> 24);
}

// The byte length of one stored row, padded to 4 bytes.
size_t StoredRowBytes(int32_t width, uint16_t bits)
{
    return (size_t(width) * bits + 31) / 32 * 4;
}

// The palette index of pixel x in a stored row starting at `row`.
uint32_t IndexAt(const BmpBytes& bytes, size_t row, int32_t x, uint16_t bits)
{
    switch (bits) {
    case 1: return (bytes.At(row + size_t(x) / 8) >> (7 - x % 8)) & 1;
    case 4: return x % 2 ? bytes.At(row + size_t(x) / 2) & 0x0F : bytes.At(row + size_t(x) / 2) >> 4;
    default: return bytes.At(row + size_t(x));
    }
}

void DecodeBmpRows(const BmpBytes& bytes, const BmpHeader& h, const uint32_t* palette, uint8_t* pixels)
{
    size_t stride = StoredRowBytes(h.width, h.bitsPerPixel);
    for (int32_t r = 0; r < h.height; r++) {
        size_t row = size_t(h.pixelOffset) + stride * size_t(r);
        uint8_t* out = pixels + size_t(h.width) * 4 * size_t(h.height - 1 - r);
        for (int32_t x = 0; x < h.width; x++, out += 4) {
            size_t at = row + size_t(x) * (h.bitsPerPixel / 8);
            if (h.bitsPerPixel == 24)
                PutPixel(out, OPAQUE_BLACK | (bytes.U32At(at) & 0x00FFFFFF));
            else if (h.bitsPerPixel == 32)
                PutPixel(out, bytes.U32At(at));
            else
                PutPixel(out, palette[IndexAt(bytes, row, x, h.bitsPerPixel)]);
        }
    }
}

}  // namespace

int DecodeBmpIntoLayer(FileRecord* file, LayerRecord* layer, const char* fileName)
{
    if (LoadWholeFile(file, fileName, 1, 0) != 0) return -1;
    const std::vector<uint8_t>& data = file->data;

    BmpHeader h;
    bool haveHeaders = ReadBmpHeader(data, &h) == 0;
    if (int32_t error = CheckBmpHeader(h, data.size(), haveHeaders)) {
        ReportErrorAtLineF(error, 1, fileName);
        return -1;
    }
    uint16_t bits = h.bitsPerPixel;
    if ((bits == 4 || bits == 8) && h.compression != 0) {
        ReportErrorF(ERROR_BMP_COMPRESSED, 1, fileName);
        return -1;
    }

    layer->width = h.width;
    layer->height = h.height;
    uint8_t* pixels = AllocLayerPixels(layer->pixels, h.width, h.height, fileName);
    if (!pixels) return -1;

    BmpBytes bytes{data.data(), data.size()};
    uint32_t palette[256] = {};  // read only at the palette depths
    if (bits == 1 || bits == 4 || bits == 8) {
        ReadBmpPalette(bytes, h, palette, 1u << bits);
        DecodeBmpRows(bytes, h, palette, pixels);
    } else if (bits == 24 || bits == 32) {
        if (bits == 32) layer->hasAlpha = 1;
        DecodeBmpRows(bytes, h, palette, pixels);
    } else {
        // Other depths (16 among them) are not read: the image is transparent black.
        std::memset(pixels, 0, size_t(h.width) * 4 * size_t(h.height));
    }
    return 0;
}
