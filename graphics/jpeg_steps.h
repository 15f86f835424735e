// The steps both JPEG readers (the image decoder and the JPEG-set container) take with a libjpeg
// decompressor: the error exit that returns to the running decode, the check after the header, the output
// form and the rows into a layer's pixels. libjpeg's types stay in the .cpp files.
#pragma once
#include <cstddef>
#include <cstdint>

struct jpeg_common_struct;
struct jpeg_decompress_struct;

// libjpeg's memory for whole-image buffers (progressive and multi-scan streams) is capped at what four
// full components of MAX_IMAGE_SIDE x MAX_IMAGE_SIDE need; a stream asking for more fails at once.
constexpr long JPEG_MEMORY_CAP = 4L * 8192 * 8192 * 2 + (16L << 20);

// The error exit of every libjpeg decompressor and compressor: long-jumps with value 1 to the jmp_buf
// that its client_data points at, which the running decode or encode armed before its first libjpeg call.
[[noreturn]] void JpegErrorExit(jpeg_common_struct* cinfo);

// Installs libjpeg's standard error manager `err` (a jpeg_error_mgr) with JpegErrorExit, and points
// client_data at `jump` (a jmp_buf); before jpeg_create_decompress.
void SetJpegErrorExit(jpeg_decompress_struct* cinfo, void* err, void* jump);

// Caps the decompressor's whole-image memory at JPEG_MEMORY_CAP; after jpeg_create_decompress.
void CapJpegMemory(jpeg_decompress_struct* cinfo);

// After jpeg_read_header: a side above MAX_IMAGE_SIDE is refused with 100091 (fatal, at the script line,
// naming `fileName`) and gives -1; else 0.
int CheckJpegHeader(jpeg_decompress_struct* cinfo, const char* fileName);

// After the header: chooses the layer-pixel output (B, G, R, 255 straight from libjpeg for colour and
// grey streams, other colour spaces as they stand) and starts the decompression.
void StartJpegPixelOutput(jpeg_decompress_struct* cinfo);

// After StartJpegPixelOutput: the output rows into 32-bit pixels of `stride` bytes a row from the top,
// colour and grey as B, G, R, 255, other colour spaces as grey from the first byte of each pixel. Ends
// when every row is read or libjpeg hands none.
void ReadJpegRowsToPixels(jpeg_decompress_struct* cinfo, uint8_t* pixels, size_t stride);
