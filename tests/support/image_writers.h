// Writers of the image files the decoders read: BMP and GIF byte by byte (with a GIF LZW encoder), PNG
// and JPEG through libpng and libjpeg, all in memory.
#pragma once
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

using Bytes = std::vector<uint8_t>;

// A bitmap with the 40-byte info header, or a larger one (108 or 124 bytes) whose fields past the first
// 40 are written as zeros. `pixels` are width × height values, rows top-down: palette
// indices for 1, 4 and 8 bits, 0xAARRGGBB for 24 (alpha dropped) and 32 bits. Rows are stored bottom-up
// and padded to 4 bytes.
struct BmpImage {
    int32_t width = 0, height = 0;
    uint16_t bitsPerPixel = 24;
    uint32_t compression = 0;
    uint32_t coloursUsed = 0;
    std::vector<uint32_t> palette;  // 0x00RRGGBB, written as B, G, R, 0
    std::vector<uint32_t> pixels;
    std::optional<uint32_t> pixelOffset;  // default: right after the palette
    uint16_t magic = 0x4D42;
    uint32_t infoHeaderBytes = 40;  // the info header's size, written at byte 14; 40 at least
};
Bytes BuildBmp(const BmpImage& image);

// LZW codes of GIF image data, each with its width, packed least significant bit first.
Bytes PackLzwCodes(const std::vector<std::pair<int, int>>& codesAndWidths);
// Data bytes cut into sub-blocks of at most `blockSize` bytes, then the zero-length terminator.
Bytes WrapSubBlocks(const Bytes& data, size_t blockSize = 255);
// The LZW code stream of `indices` (packed, not yet in sub-blocks). With clearWhenFull a clear code
// follows when the table reaches 4096 codes; without, the table stays full at 12 bits.
Bytes EncodeGifLzw(const std::vector<uint8_t>& indices, int minCodeSize, bool clearWhenFull = true);

struct GifImageSpec {
    uint16_t left = 0, top = 0, width = 0, height = 0;
    bool interlaced = false;
    std::vector<uint32_t> localPalette;  // 0x00RRGGBB; empty: none
    int minCodeSize = 8;
    std::vector<uint8_t> indices;       // width × height, rows top-down (stored interlaced when asked)
    std::optional<Bytes> rawData;       // sub-blocks as they stand, in place of the encoded indices
    bool clearWhenFull = true;
    // A graphic control block before the image.
    bool control = false;
    uint8_t disposal = 0;
    bool transparent = false;
    uint8_t transparentIndex = 0;
    uint16_t delay = 0;
};

struct GifFile {
    uint16_t width = 0, height = 0;
    std::vector<uint32_t> globalPalette;  // 0x00RRGGBB; size rounded up to a power of two ≥ 2
    std::vector<GifImageSpec> images;
    Bytes beforeImages;                   // blocks written after the header, before the first image
    bool trailer = true;
};
Bytes BuildGif(const GifFile& file);
// A 24 x 20 GIF with a 16-colour palette, a comment block and `frames` 20 x 17 frames (each with a
// transparent index; the second interlaced and shifted right by 3): most of what the reader reads.
Bytes BuildSampleGif(int frames);
// The bytes of one graphic-control block, an image descriptor and its data (for files put together by
// hand).
Bytes BuildGifImage(const GifImageSpec& image);

// PNG through libpng. `data` holds the rows as libpng takes them for the colour type and depth
// (16-bit samples big-endian).
struct PngImage {
    uint32_t width = 0, height = 0;
    int colourType = 2;  // PNG_COLOR_TYPE_*
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<uint32_t> palette;  // 0x00RRGGBB (colour type 3)
    std::vector<uint8_t> trns;      // palette alphas (type 3)
    std::optional<uint16_t> trnsGrey;  // grey transparent value (type 0)
    std::optional<double> gamma;
    Bytes data;
};
Bytes BuildPng(const PngImage& image);

// JPEG through libjpeg: `data` is width × height × components bytes (RGB, grey, or CMYK for 4), quality
// 0..100, baseline or progressive.
Bytes BuildJpeg(uint32_t width, uint32_t height, int components, const Bytes& data, int quality = 90,
                bool progressive = false);
// Baseline JPEG from width × height pixels of B, G, R, A bytes (the fourth byte unread).
Bytes BuildJpegFromBgra(uint32_t width, uint32_t height, const uint8_t* bgra, int quality = 90);
