// Image writers for the decoder tests and benchmarks.
#include "tests/support/image_writers.h"

#include <cstdio>

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace {

// Low byte first, as BMP and GIF store numbers; bits above 16 are dropped, so 0x1234 becomes 34
// 12.
void PutU16(Bytes& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void PutU32(Bytes& out, uint32_t v)
{
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

// Takes 0xRRGGBB and writes red first, the order of GIF colour tables, unlike the blue-first BMP
// pixels.
void PutRgb(Bytes& out, uint32_t rgb)
{
    out.push_back(uint8_t(rgb >> 16));
    out.push_back(uint8_t(rgb >> 8));
    out.push_back(uint8_t(rgb));
}

// One stored BMP row of `row` (width values), padded to 4 bytes.
void PutBmpRow(Bytes& out, const BmpImage& image, const uint32_t* row)
{
    // Padding is counted from the start of this row: three 24-bit pixels take 9 bytes and get 3
    // zeros.
    size_t start = out.size();
    uint16_t bits = image.bitsPerPixel;
    if (bits == 1 || bits == 4) {
        int perByte = 8 / bits;
        for (int32_t x = 0; x < image.width; x += perByte) {
            uint8_t b = 0;
            for (int k = 0; k < perByte; k++) {
                uint32_t v = x + k < image.width ? row[x + k] : 0;
                // The leftmost pixel takes the highest bits, so the 4-bit values 0xA and 0x5 make
                // 0xA5. Places past the width are filled with 0.
                b |= uint8_t((v & ((1u << bits) - 1)) << (8 - bits * (k + 1)));
            }
            out.push_back(b);
        }
    } else {
        for (int32_t x = 0; x < image.width; x++) {
            uint32_t v = row[x];
            if (bits == 8) {
                out.push_back(uint8_t(v));
            } else if (bits == 24 || bits == 32) {
                out.push_back(uint8_t(v));
                out.push_back(uint8_t(v >> 8));
                out.push_back(uint8_t(v >> 16));
                if (bits == 32) out.push_back(uint8_t(v >> 24));
            } else {
                for (int k = 0; k < bits / 8; k++) out.push_back(uint8_t(v >> (8 * k)));
            }
        }
    }
    while ((out.size() - start) % 4) out.push_back(0);
}

// Packs codes from the lowest bit upwards, as GIF's LZW wants. Code 4 and then code 1, both 3 bits
// wide, give 4 | 1 << 3 = 0x0C. A code must fit its width, since it is not masked and extra bits
// would spill into the next one. Fewer than 8 bits stay behind between calls, so a 12-bit code
// needs at most 19 bits of the buffer.
struct BitPacker {
    Bytes out;
    uint32_t buffer = 0;
    int count = 0;
    void Put(int code, int width)
    {
        buffer |= uint32_t(code) << count;
        count += width;
        while (count >= 8) {
            out.push_back(uint8_t(buffer));
            buffer >>= 8;
            count -= 8;
        }
    }
    // Writes the leftover bits with zeros above them. Call it once, after the last Put: the
    // leftover is not cleared, and a second call would append it again.
    Bytes Finish()
    {
        if (count > 0) out.push_back(uint8_t(buffer));
        return out;
    }
};

// Bits of the colour-table size field for a table of `entries` entries.
int PaletteSizeBits(size_t entries)
{
    // A field value of n means 2^(n + 1) entries, so 16 colours give 3, 5 colours give 2 (a table
    // of 8), and the cap of 7 stands for 256.
    int n = 0;
    while ((size_t(1) << (n + 1)) < entries && n < 7) n++;
    return n;
}

void PutPalette(Bytes& out, const std::vector<uint32_t>& palette)
{
    // The table must have exactly the size its field announces, so missing colours are filled with
    // black and colours beyond 256 are left out.
    size_t entries = size_t(1) << (PaletteSizeBits(palette.size()) + 1);
    for (size_t i = 0; i < entries; i++) PutRgb(out, i < palette.size() ? palette[i] : 0);
}

// The rows of an image in the order an interlaced file stores them.
std::vector<uint8_t> InterlaceRows(const GifImageSpec& image)
{
    // Four passes cover each row once: for a height of 17, rows 0, 8, 16, then 4, 12, then 2, 6,
    // 10, 14, then the odd ones. The image must hold width x height indices.
    std::vector<uint8_t> out;
    static const int START[4] = {0, 4, 2, 1}, STEP[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; pass++)
        for (int y = START[pass]; y < image.height; y += STEP[pass])
            out.insert(out.end(), image.indices.begin() + size_t(y) * image.width,
                       image.indices.begin() + size_t(y + 1) * image.width);
    return out;
}

void WritePngBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// The bytes are already in the vector. The function must still be given, because libpng replaces a
// null flush callback with one that treats the io pointer as a FILE.
void FlushPng(png_structp) {}

// The PNG body from the first libpng call to the last; no destructors in this frame.
bool WritePngInto(png_structp png, png_infop info, const PngImage& image, png_bytep* rows, Bytes* out)
{
    // A libpng error in the calls below jumps back here and returns false; the caller still owns
    // both structs and destroys them.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, out, WritePngBytes, FlushPng);
    png_set_IHDR(png, info, image.width, image.height, image.bitDepth, image.colourType,
                 image.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color palette[256];
    if (!image.palette.empty()) {
        for (size_t i = 0; i < image.palette.size() && i < 256; i++)
            palette[i] = {uint8_t(image.palette[i] >> 16), uint8_t(image.palette[i] >> 8), uint8_t(image.palette[i])};
        png_set_PLTE(png, info, palette, int(image.palette.size()));
    }
    png_color_16 grey{};
    if (image.trnsGrey) {
        grey.gray = *image.trnsGrey;
        png_set_tRNS(png, info, nullptr, 0, &grey);
    } else if (!image.trns.empty()) {
        png_set_tRNS(png, info, image.trns.data(), int(image.trns.size()), nullptr);
    }
    if (image.gamma) png_set_gAMA(png, info, *image.gamma);
    // Writes the chunks that precede the pixels, so palette, transparency and gamma have to be set
    // by now.
    png_write_info(png, info);
    // Given whole rows, libpng makes the Adam7 passes itself.
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

}  // namespace

// Palette and rows are built first because the headers state their sizes. Magic, offset,
// compression and colour count are written as given, so a test can make headers that disagree with
// the contents.
Bytes BuildBmp(const BmpImage& image)
{
    const size_t headers = 14 + std::max<size_t>(image.infoHeaderBytes, 40);
    Bytes body;
    for (uint32_t c : image.palette) PutU32(body, c & 0x00FFFFFF);
    uint32_t offset = image.pixelOffset.value_or(uint32_t(headers + body.size()));
    Bytes rows;
    // Sides that do not match the pixels (a hostile header) get no rows.
    bool rowsMatch = image.width >= 0 && image.height >= 0 &&
                     image.pixels.size() == size_t(image.width) * size_t(image.height);
    // Rows are stored bottom-up, so the last one goes first.
    for (int32_t y = image.height - 1; rowsMatch && y >= 0; y--)
        PutBmpRow(rows, image, image.pixels.data() + size_t(y) * size_t(image.width));
    Bytes out;
    PutU16(out, image.magic);
    PutU32(out, uint32_t(headers + body.size() + rows.size()));
    PutU32(out, 0);
    PutU32(out, offset);
    PutU32(out, uint32_t(headers - 14));
    PutU32(out, uint32_t(image.width));
    PutU32(out, uint32_t(image.height));
    PutU16(out, 1);
    PutU16(out, image.bitsPerPixel);
    PutU32(out, image.compression);
    PutU32(out, uint32_t(rows.size()));
    PutU32(out, 2835);
    PutU32(out, 2835);
    PutU32(out, image.coloursUsed);
    PutU32(out, 0);
    // Zero-fills an info header longer than the 40 bytes written above.
    out.resize(headers, 0);
    // An offset beyond the palette is reached with zeros, but with 64 at most, so a huge stated
    // offset does not make a huge file.
    out.insert(out.end(), body.begin(), body.end());
    while (out.size() < offset && out.size() < headers + body.size() + 64) out.push_back(0);
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

Bytes PackLzwCodes(const std::vector<std::pair<int, int>>& codesAndWidths)
{
    BitPacker packer;
    for (auto [code, width] : codesAndWidths) packer.Put(code, width);
    return packer.Finish();
}

// blockSize must be 1 to 255: the length is one byte, and a length of 0 ends the chain. 300 bytes
// in blocks of 255 become 255 bytes, 45 bytes and the closing 0.
Bytes WrapSubBlocks(const Bytes& data, size_t blockSize)
{
    Bytes out;
    for (size_t at = 0; at < data.size(); at += blockSize) {
        size_t n = std::min(blockSize, data.size() - at);
        out.push_back(uint8_t(n));
        out.insert(out.end(), data.begin() + at, data.begin() + at + n);
    }
    out.push_back(0);
    return out;
}

// `current` is the code of the longest string matched so far, and the table maps that code plus
// the next index to a longer string's code. Indices must be below 1 << minCodeSize, as the two
// codes from there on mean clear and end.
Bytes EncodeGifLzw(const std::vector<uint8_t>& indices, int minCodeSize, bool clearWhenFull)
{
    const int clear = 1 << minCodeSize, end = clear + 1;
    int next = clear + 2, width = minCodeSize + 1;
    std::unordered_map<uint32_t, int> table;
    BitPacker packer;
    packer.Put(clear, width);
    if (indices.empty()) {
        packer.Put(end, width);
        return packer.Finish();
    }
    int current = indices[0];
    for (size_t i = 1; i < indices.size(); i++) {
        uint32_t key = uint32_t(current) << 8 | indices[i];
        auto found = table.find(key);
        if (found != table.end()) {
            current = found->second;
            continue;
        }
        packer.Put(current, width);
        // With minCodeSize 2 the first new code is 6 and the width 3. Assigning code 8 makes next
        // 9, past 1 << 3, and the width becomes 4. At 4096 entries the table stops growing;
        // without clearWhenFull the rest is coded with it at 12 bits.
        if (next < 4096) {
            table[key] = next++;
            // The decoder adds this entry one code later, so the width grows one code later too.
            if (next > (1 << width) && width < 12) width++;
        } else if (clearWhenFull) {
            // The clear code still goes out at the old width; the reader resets only after reading
            // it.
            packer.Put(clear, width);
            table.clear();
            next = clear + 2;
            width = minCodeSize + 1;
        }
        // The index that broke the match starts the next string.
        current = indices[i];
    }
    packer.Put(current, width);
    packer.Put(end, width);
    return packer.Finish();
}

Bytes BuildGifImage(const GifImageSpec& image)
{
    Bytes out;
    if (image.control) {
        out = {0x21, 0xF9, 4};
        // Disposal sits in bits 2 to 4 and the transparency flag in bit 0: disposal 2 with
        // transparency gives 9.
        out.push_back(uint8_t((image.disposal & 7) << 2 | (image.transparent ? 1 : 0)));
        PutU16(out, image.delay);
        out.push_back(image.transparentIndex);
        out.push_back(0);
    }
    out.push_back(0x2C);
    PutU16(out, image.left);
    PutU16(out, image.top);
    PutU16(out, image.width);
    PutU16(out, image.height);
    uint8_t packed = image.interlaced ? 0x40 : 0;
    if (!image.localPalette.empty()) packed |= uint8_t(0x80 | PaletteSizeBits(image.localPalette.size()));
    out.push_back(packed);
    if (!image.localPalette.empty()) PutPalette(out, image.localPalette);
    out.push_back(uint8_t(image.minCodeSize));
    // rawData is used as it stands, so it must bring its own block lengths and terminator if the
    // stream is to be valid. Otherwise rows are reordered before compression, since LZW runs over
    // the stored order.
    Bytes data = image.rawData ? *image.rawData
                               : WrapSubBlocks(EncodeGifLzw(image.interlaced ? InterlaceRows(image) : image.indices,
                                                            image.minCodeSize, image.clearWhenFull));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

Bytes BuildGif(const GifFile& file)
{
    Bytes out = {'G', 'I', 'F', '8', '9', 'a'};
    PutU16(out, file.width);
    PutU16(out, file.height);
    // The top bit announces a global table and the low three bits its size, so 16 colours give
    // 0xF3.
    out.push_back(file.globalPalette.empty() ? 0 : uint8_t(0x80 | 0x70 | PaletteSizeBits(file.globalPalette.size())));
    out.push_back(0);
    out.push_back(0);
    if (!file.globalPalette.empty()) PutPalette(out, file.globalPalette);
    out.insert(out.end(), file.beforeImages.begin(), file.beforeImages.end());
    for (const GifImageSpec& image : file.images) {
        Bytes b = BuildGifImage(image);
        out.insert(out.end(), b.begin(), b.end());
    }
    if (file.trailer) out.push_back(0x3B);
    return out;
}

Bytes BuildSampleGif(int frames)
{
    GifFile file;
    file.width = 24;
    file.height = 20;
    for (int i = 0; i < 16; i++) file.globalPalette.push_back(uint32_t(i * 0x0F0F0F));
    for (int f = 0; f < frames; f++) {
        GifImageSpec image;
        // Each frame lies 3 pixels further right; from the third on it crosses the screen's edge,
        // as 6 + 20 = 26 exceeds 24.
        image.left = uint16_t(f * 3);
        image.width = 20;
        image.height = 17;
        image.interlaced = f == 1;
        image.minCodeSize = 4;
        image.control = true;
        image.transparent = true;
        image.transparentIndex = 3;
        // Steps of 5 modulo 16 reach all 16 colours, the transparent index 3 included (i = 7 gives
        // 35 % 16), and i / 20 shifts each row by one more.
        for (int i = 0; i < 20 * 17; i++) image.indices.push_back(uint8_t((i * 5 + i / 20) % 16));
        file.images.push_back(image);
    }
    // A comment extension, which a reader has to skip to get to the first image.
    file.beforeImages = {0x21, 0xFE, 2, 'h', 'i', 0};
    return BuildGif(file);
}

Bytes BuildPng(const PngImage& image)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return {};
    }
    // The stride comes from the data itself, so any bit depth and colour type works if the rows
    // are equally long: 24 bytes over 2 rows give 12. A height of 0 must not divide.
    size_t rowBytes = image.height ? image.data.size() / image.height : 0;
    std::vector<png_bytep> rows(image.height);
    for (uint32_t y = 0; y < image.height; y++) rows[y] = const_cast<png_bytep>(image.data.data() + rowBytes * y);
    bool ok = WritePngInto(png, info, image, rows.data(), &out);
    png_destroy_write_struct(&png, &info);
    return ok ? out : Bytes{};
}

namespace {

// libjpeg into memory from rows of `components` bytes a pixel in the colour space.
Bytes CompressJpeg(uint32_t width, uint32_t height, int components, J_COLOR_SPACE space, const uint8_t* data,
                   int quality, bool progressive)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr error;
    // The standard handler ends the process on a fatal libjpeg error, so there is no failure to
    // return.
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates one by malloc and leaves it to the caller to free.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = components;
    cinfo.in_color_space = space;
    // The defaults depend on in_color_space and overwrite earlier settings, so this call belongs
    // after the former and before quality and progression.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    if (progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < height) {
        JSAMPROW row = const_cast<JSAMPROW>(data + size_t(cinfo.next_scanline) * width * size_t(components));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    // The buffer and size are final only after jpeg_finish_compress.
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

}  // namespace

Bytes BuildJpeg(uint32_t width, uint32_t height, int components, const Bytes& data, int quality, bool progressive)
{
    // Any count other than 3 or 4 is taken as greyscale, which needs 1 byte a pixel.
    const J_COLOR_SPACE space = components == 3 ? JCS_RGB : components == 4 ? JCS_CMYK : JCS_GRAYSCALE;
    return CompressJpeg(width, height, components, space, data.data(), quality, progressive);
}

Bytes BuildJpegFromBgra(uint32_t width, uint32_t height, const uint8_t* bgra, int quality)
{
    // JCS_EXT_BGRA is a libjpeg-turbo extension that reads the four bytes directly; JPEG keeps no
    // alpha, so the fourth is lost.
    return CompressJpeg(width, height, 4, JCS_EXT_BGRA, bgra, quality, false);
}
