// The steps the JPEG readers share: error exit, header check, output form and rows.
#include "graphics/jpeg_steps.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include "core/errors.h"
#include "graphics/error_codes.h"
#include "graphics/image_decode.h"

namespace {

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

}  // namespace

void JpegErrorExit(j_common_ptr cinfo)
{
    std::longjmp(*static_cast<jmp_buf*>(cinfo->client_data), 1);
}

void SetJpegErrorExit(j_decompress_ptr cinfo, void* err, void* jump)
{
    auto* manager = static_cast<jpeg_error_mgr*>(err);
    cinfo->err = jpeg_std_error(manager);
    manager->error_exit = JpegErrorExit;
    cinfo->client_data = jump;
}

void CapJpegMemory(j_decompress_ptr cinfo) { cinfo->mem->max_memory_to_use = JPEG_MEMORY_CAP; }

int CheckJpegHeader(j_decompress_ptr cinfo, const char* fileName)
{
    if (cinfo->image_width > JDIMENSION(MAX_IMAGE_SIDE) || cinfo->image_height > JDIMENSION(MAX_IMAGE_SIDE)) {
        ReportErrorAtLineF(ERR_IMAGE_TOO_LARGE, 1, fileName);
        return -1;
    }
    return 0;
}

void StartJpegPixelOutput(j_decompress_ptr cinfo)
{
    if (DecodesToBgra(cinfo->jpeg_color_space)) cinfo->out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(cinfo);
}

void ReadJpegRowsToPixels(j_decompress_ptr cinfo, uint8_t* pixels, size_t stride)
{
    if (cinfo->out_color_space == JCS_EXT_BGRA)
        ReadBgraRows(cinfo, pixels, stride);
    else
        ReadConvertedRows(cinfo, pixels, stride);
}
