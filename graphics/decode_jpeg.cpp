// The JPEG reader: libjpeg (API 62) over the file image in memory, colour and grey images turned into
// B, G, R, 255 pixels. libjpeg-turbo writes those pixels itself, straight into the layer's rows; images
// in other colour spaces (CMYK, YCCK) are read as grey from their first component.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

#include "core/errors.h"
#include "graphics/error_codes.h"
#include "graphics/image_decode.h"
#include "graphics/layer.h"
#include "resource/loader.h"

[[noreturn]] void JpegErrorExit(jpeg_common_struct* cinfo) { std::longjmp(*static_cast<jmp_buf*>(cinfo->client_data), 1); }

namespace {

// The decompressor of one decode with its error manager and source; held by the caller, outside the
// frames libjpeg's error exit leaves.
struct JpegDecode {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr error;
    jmp_buf jump;
    JpegMemorySource* source;
    const uint8_t* data;
    size_t size;
    LayerRecord* layer;
    const char* fileName;
};

// Colour spaces that libjpeg-turbo turns into B, G, R, 255 itself.
bool DecodesToBgra(J_COLOR_SPACE space)
{
    return space == JCS_YCbCr || space == JCS_RGB || space == JCS_GRAYSCALE;
}

// One output row of another colour space into layer pixels: grey from the first byte of each pixel.
void ConvertJpegRow(const JSAMPLE* in, uint8_t* out, JDIMENSION width, int components)
{
    for (JDIMENSION x = 0; x < width; x++, in += components, out += 4) {
        out[0] = out[1] = out[2] = in[0];
        out[3] = 0xFF;
    }
}

// The scanlines into the layer's rows: as many rows per call as libjpeg hands out at once.
void ReadBgraRows(j_decompress_ptr cinfo, uint8_t* pixels, size_t stride)
{
    constexpr JDIMENSION MAX_ROWS = 16;
    JSAMPROW rows[MAX_ROWS];
    while (cinfo->output_scanline < cinfo->output_height) {
        JDIMENSION count = cinfo->output_height - cinfo->output_scanline;
        if (count > MAX_ROWS) count = MAX_ROWS;
        for (JDIMENSION k = 0; k < count; k++) rows[k] = pixels + stride * (cinfo->output_scanline + k);
        if (jpeg_read_scanlines(cinfo, rows, count) == 0) break;
    }
}

void ReadConvertedRows(j_decompress_ptr cinfo, uint8_t* pixels, size_t stride)
{
    int components = cinfo->output_components;
    JSAMPARRAY row = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                                 cinfo->output_width * JDIMENSION(components) + 16, 1);
    while (cinfo->output_scanline < cinfo->output_height) {
        uint8_t* out = pixels + stride * cinfo->output_scanline;
        if (jpeg_read_scanlines(cinfo, row, 1) != 1) break;
        ConvertJpegRow(row[0], out, cinfo->output_width, components);
    }
}

// The decode from the first libjpeg call to the last: nothing with a destructor lives in this frame or
// in the libjpeg frames that the error exit leaves. 0, or -1.
int RunJpegDecode(JpegDecode* d)
{
    j_decompress_ptr cinfo = &d->cinfo;
    cinfo->err = jpeg_std_error(&d->error);
    d->error.error_exit = JpegErrorExit;
    cinfo->client_data = &d->jump;
    if (setjmp(d->jump)) return -1;
    jpeg_create_decompress(cinfo);
    d->source = InstallJpegMemorySource(cinfo, d->data, d->size);
    if (!d->source) return -1;
    jpeg_read_header(cinfo, TRUE);
    bool bgra = DecodesToBgra(cinfo->jpeg_color_space);
    if (bgra) cinfo->out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(cinfo);
    if (cinfo->output_width > JDIMENSION(MAX_IMAGE_SIDE) || cinfo->output_height > JDIMENSION(MAX_IMAGE_SIDE)) {
        ReportErrorAtLineF(ERR_IMAGE_TOO_LARGE, 1, d->fileName);
        return -1;
    }
    LayerRecord* layer = d->layer;
    layer->width = int32_t(cinfo->output_width);
    layer->height = int32_t(cinfo->output_height);
    uint8_t* pixels = AllocLayerPixels(layer->pixels, layer->width, layer->height, d->fileName);
    if (!pixels) return -1;
    size_t stride = size_t(layer->width) * 4;
    if (bgra)
        ReadBgraRows(cinfo, pixels, stride);
    else
        ReadConvertedRows(cinfo, pixels, stride);
    jpeg_finish_decompress(cinfo);
    return 0;
}

}  // namespace

int DecodeJpegIntoLayer(FileRecord* file, LayerRecord* layer, const char* fileName)
{
    if (LoadWholeFile(file, fileName, 1, 0) != 0) return -1;

    auto* d = static_cast<JpegDecode*>(std::calloc(1, sizeof(JpegDecode)));
    if (!d) return -1;
    d->data = file->data.data();
    d->size = file->data.size();
    d->layer = layer;
    d->fileName = fileName;
    int status = RunJpegDecode(d);
    jpeg_destroy_decompress(&d->cinfo);
    std::free(d->source);
    std::free(d);
    return status;
}
