// The PNG reader: libpng over the file image in memory, every format turned into B, G, R, A bytes. A
// libpng error (damaged data, or a read past the end of the file) returns to the decoder's jump point and
// ends the decode as a failure.
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "core/errors.h"
#include "graphics/error_codes.h"
#include "graphics/image_decode.h"
#include "graphics/layer.h"
#include "resource/loader.h"

namespace {

constexpr int32_t ERROR_PNG_FAILED = 100200;
// The screen gamma as the single-precision 2.2 that libpng's floating interface is given.
constexpr double SCREEN_GAMMA = double(2.2f);

// The file image of one decode and the read position in it; libpng's read callback gets it as the io
// pointer.
struct PngSource {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t offset = 0;
};

// The libpng structures of one decode; held by the caller, outside the frames a longjmp leaves.
struct PngDecode {
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_infop endInfo = nullptr;
    PngSource source;
    LayerRecord* layer = nullptr;
    const char* fileName = nullptr;
    int32_t result = 0;  // 0, or the error to report
};

void ReadPngFromMemory(png_structp png, png_bytep out, png_size_t count)
{
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (count > source->size - source->offset) png_error(png, "read past the end of the file");
    std::memcpy(out, source->data + source->offset, count);
    source->offset += count;
}

// The transforms, then the pass count of the interlace handling: libpng 1.6 takes that request only
// before it updates the info, so it comes last before the update.
int SetPngTransforms(png_structp png, png_infop info, int bitDepth, int colourType)
{
    bool hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (colourType == PNG_COLOR_TYPE_PALETTE || (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) || hasTrns)
        png_set_expand(png);
    if (bitDepth == 16) png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_set_bgr(png);
    if (colourType != PNG_COLOR_TYPE_GRAY_ALPHA && colourType != PNG_COLOR_TYPE_RGB_ALPHA)
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    double fileGamma = 0;
    if (png_get_gAMA(png, info, &fileGamma)) png_set_gamma(png, SCREEN_GAMMA, fileGamma);
    int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return passes;
}

// Everything between the first read and the last: no object with a destructor lives in this frame or in
// any frame below it that libpng's longjmp leaves. 0, or -1 (d->result says what to report, 0 nothing).
int RunPngDecode(PngDecode* d)
{
    if (setjmp(png_jmpbuf(d->png))) {
        d->result = ERROR_PNG_FAILED;
        return -1;
    }
    d->source.offset = 0;
    png_set_read_fn(d->png, &d->source, ReadPngFromMemory);
    png_read_info(d->png, d->info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0;
    png_get_IHDR(d->png, d->info, &width, &height, &bitDepth, &colourType, nullptr, nullptr, nullptr);
    if (width > png_uint_32(MAX_IMAGE_SIDE) || height > png_uint_32(MAX_IMAGE_SIDE)) {
        d->result = ERR_IMAGE_TOO_LARGE;
        return -1;
    }
    int passes = SetPngTransforms(d->png, d->info, bitDepth, colourType);

    LayerRecord* layer = d->layer;
    layer->width = int32_t(width);
    layer->height = int32_t(height);
    uint8_t* pixels = AllocLayerPixels(layer->pixels, layer->width, layer->height, d->fileName);
    if (!pixels) return -1;  // reported by the allocator
    layer->hasAlpha = colourType == PNG_COLOR_TYPE_GRAY_ALPHA || colourType == PNG_COLOR_TYPE_RGB_ALPHA ||
                      png_get_valid(d->png, d->info, PNG_INFO_tRNS) != 0;

    size_t stride = size_t(width) * 4;
    for (int pass = 0; pass < passes; pass++)
        for (png_uint_32 y = 0; y < height; y++) png_read_row(d->png, pixels + stride * y, nullptr);
    png_read_end(d->png, d->endInfo);
    return 0;
}

}  // namespace

int DecodePngIntoLayer(FileRecord* file, LayerRecord* layer, const char* fileName)
{
    if (LoadWholeFile(file, fileName, 1, 0) != 0) return -1;

    PngDecode d;
    d.source.data = file->data.data();
    d.source.size = file->data.size();
    d.layer = layer;
    d.fileName = fileName;
    d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (d.png) d.info = png_create_info_struct(d.png);
    if (d.info) d.endInfo = png_create_info_struct(d.png);
    int status = -1;
    if (!d.endInfo) d.result = ERROR_PNG_FAILED;
    else status = RunPngDecode(&d);
    png_destroy_read_struct(d.png ? &d.png : nullptr, d.info ? &d.info : nullptr, d.endInfo ? &d.endInfo : nullptr);
    if (d.result == ERR_IMAGE_TOO_LARGE) ReportErrorAtLineF(d.result, 1, fileName);
    else if (d.result != 0) ReportError(d.result, 1);
    return status;
}
