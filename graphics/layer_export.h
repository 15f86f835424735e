// Writing a layer's pixels as a BMP, PNG or JPEG file. Every write goes through the files module's atomic
// write stream: the old file stays byte for byte as it was until the finished new one is renamed over
// it, and any failure removes the temporary, shows the caption-less box "File Create Error." and leaves
// the old file alone.
#pragma once
#include <cstdint>

struct LayerRecord;

enum : int {
    LAYER_WRITE_DONE = 0,
    LAYER_WRITE_FAILED = -1,          // the file could not be made or written (the box was shown)
    LAYER_WRITE_ENCODER_FAILED = -2,  // JPEG: the compressor failed (the box was shown)
    LAYER_WRITE_QUIT = 1,             // PNG: written, and the quit request is set
};

// 24-bit rows bottom-up, each padded to 4 bytes, behind the 54-byte header. A file past the format's
// 32-bit size field is refused.
int WriteLayerBmp(const LayerRecord* layer, const char* path);
// 8-bit RGBA, every filter, the given zlib level (0..9), gAMA 1/2.2. A layer without alpha has the alpha
// byte of each of its own pixels set to 255 first.
int WriteLayerPng(LayerRecord* layer, const char* path, int level);
// Baseline JPEG of the B, G, R bytes at the given quality (1..100).
int WriteLayerJpeg(const LayerRecord* layer, const char* path, int quality);
