// Image decoders: an image file located by name becomes the 32-bit pixels of a layer. BMP and GIF are read
// here; PNG and JPEG go through libpng and libjpeg over the file image in memory.
#pragma once
#include <cstddef>
#include <cstdint>

struct FileRecord;
struct LayerRecord;
struct jpeg_common_struct;
struct jpeg_decompress_struct;
struct JpegMemorySource;

// Every image side is limited to this many pixels.
constexpr int32_t MAX_IMAGE_SIDE = 8192;

// One decoded GIF image. Frames live in one heap block each: this header, then width × height index
// bytes (rows top-down). The header up to the index bytes is zeroed whenever the frame is (re)built.
struct GifFrame {
    int32_t left, top, width, height;
    int32_t disposal;          // 0..7
    int32_t transparentFlag;   // 0/1
    int32_t delay;             // hundredths of a second
    int32_t transparentIndex;  // 0..255
    int32_t loopCount;
    int32_t reserved[7];
    uint8_t palette[256 * 3];  // R, G, B
    uint8_t indices[];         // width × height
};

// Frees the record's GIF frames and their table (the owner of the record calls it when the record goes).
void FreeGifFrames(LayerRecord* layer);

// Loads the named image into the layer: 0, or -1 after a report. An empty name or an image that is not
// found gives a 1 × 1 layer of the neutral transparent pixel.
int LoadImageIntoLayer(LayerRecord* layer, const char* name);

// The decoders: each loads the located file whole, sets the layer's size, allocates and fills its pixels.
// 0 on success, nonzero on failure. `fileName` appears only in messages.
int DecodeBmpIntoLayer(FileRecord* file, LayerRecord* layer, const char* fileName);
int DecodePngIntoLayer(FileRecord* file, LayerRecord* layer, const char* fileName);
int DecodeJpegIntoLayer(FileRecord* file, LayerRecord* layer, const char* fileName);
int DecodeGifIntoLayer(FileRecord* file, LayerRecord* layer, const char* fileName);

// The error exit of every libjpeg (de)compressor of the engine: long-jumps with value 1 to the jmp_buf that
// the (de)compressor's client_data points to, so libjpeg's errors return to the caller's jump point instead
// of ending the process.
[[noreturn]] void JpegErrorExit(jpeg_common_struct* cinfo);
// The JPEG memory source: a new source manager over the `size` bytes at `data` (which stay in place while
// the decompressor reads), installed in the decompressor; NULL when it cannot be allocated (malloc; the
// caller frees it after destroying the decompressor). It hands the whole data on the first fill; every
// later fill (the data ran out) hands an end-of-image marker, so a truncated image ends where its data
// ends.
JpegMemorySource* InstallJpegMemorySource(jpeg_decompress_struct* cinfo, const uint8_t* data, size_t size);
