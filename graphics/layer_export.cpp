/*
 * Encodes a layer's 4-byte pixels, stored blue first, as BMP, PNG or JPEG through an atomic write
 * stream. The three writers share one path: open the stream, push the encoded bytes into it, then
 * commit, or abort and show the box. BMP rows are written directly, while libpng and libjpeg reach
 * the stream through callbacks that turn a failed write into a library error. That error jumps
 * back to a setjmp in the encoding function, so the caller can release the library's structures
 * before it ends the stream.
 */
#include "graphics/layer_export.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include <jerror.h>

#include "core/errors.h"
#include "core/startup.h"
#include "graphics/jpeg_steps.h"
#include "graphics/layer.h"
#include "platform/files.h"

namespace {

constexpr uint32_t BMP_HEADER_BYTES = 54;

// Aborts the stream before the box opens and passes the result through, so a caller can end with
// one return. It needs a stream that Begin opened; Begin shows its own box when opening fails.
int Fail(AtomicWriteStream& stream, int result)
{
    FilesAtomicAbort(stream);
    ShowMessageBoxF(nullptr, "File Create Error.");
    return result;
}

int Begin(AtomicWriteStream& stream, const char* path)
{
    if (FilesAtomicBegin(path, stream) == 0) return 0;
    ShowMessageBoxF(nullptr, "File Create Error.");
    return -1;
}

int Finish(AtomicWriteStream& stream) { return FilesAtomicCommit(stream) == 0 ? LAYER_WRITE_DONE : Fail(stream, -1); }

// Rows are stored top-down without padding: at width 640, row 2 starts at byte 2 * 640 * 4 = 5120.
// The size_t casts keep the product out of 32-bit arithmetic.
const uint8_t* RowOf(const LayerRecord* layer, int32_t y)
{
    return layer->pixels.get() + size_t(y) * size_t(layer->width) * 4;
}

// Low byte first whatever the host's byte order: 54 in 4 bytes gives 54, 0, 0, 0.
void PutLe(uint8_t* at, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; i++) at[i] = uint8_t(value >> (8 * i));
}

}  // namespace

int WriteLayerBmp(const LayerRecord* layer, const char* path)
{
    // Rounds the row up to a multiple of 4: width 5 gives 15 + 3 = 18, masked to 16, so one
    // padding byte. The 64-bit sums let the size check below see a file past 4 GB instead of a
    // wrapped value.
    const uint64_t stride = (uint64_t(layer->width) * 3 + 3) & ~uint64_t(3);
    const uint64_t fileSize = BMP_HEADER_BYTES + stride * uint64_t(layer->height);
    AtomicWriteStream stream;
    if (Begin(stream, path) != 0) return LAYER_WRITE_FAILED;
    if (fileSize > UINT32_MAX) return Fail(stream, LAYER_WRITE_FAILED);
    uint8_t header[BMP_HEADER_BYTES] = {'B', 'M'};
    PutLe(header + 2, uint32_t(fileSize), 4);
    PutLe(header + 10, BMP_HEADER_BYTES, 4);
    PutLe(header + 14, 40, 4);
    PutLe(header + 18, uint32_t(layer->width), 4);
    // A positive height means bottom-up rows in a BMP, which is why the row loop runs from the
    // last row to the first.
    PutLe(header + 22, uint32_t(layer->height), 4);
    PutLe(header + 26, 1, 2);
    PutLe(header + 28, 24, 2);
    if (FilesAtomicWrite(stream, header, sizeof header) != 0) return Fail(stream, LAYER_WRITE_FAILED);
    // Starts zeroed, and the loop overwrites only the first width * 3 bytes, so the padding is 0
    // in every row.
    std::vector<uint8_t> row(stride);
    for (int32_t y = layer->height - 1; y >= 0; y--) {
        const uint8_t* in = RowOf(layer, y);
        for (int32_t x = 0; x < layer->width; x++) std::memcpy(&row[size_t(x) * 3], in + size_t(x) * 4, 3);
        if (FilesAtomicWrite(stream, row.data(), row.size()) != 0) return Fail(stream, LAYER_WRITE_FAILED);
    }
    return Finish(stream);
}

namespace {

// libpng's write function: into the stream; a failed write ends libpng's work through png_error.
void WritePngBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* stream = static_cast<AtomicWriteStream*>(png_get_io_ptr(png));
    if (FilesAtomicWrite(*stream, data, length) != 0) png_error(png, "write failed");
}

// Does nothing, but must be passed: without a flush function libpng falls back to its own, which
// treats the io pointer as a FILE.
void FlushPng(png_structp) {}

// The libpng calls from the structures' creation to png_write_end: nothing with a destructor lives here.
// 0 written, -1 after a libpng error.
int EncodePng(png_structp png, png_infop info, AtomicWriteStream* stream, LayerRecord* layer, int level)
{
    // png_error lands here with a nonzero value, so this must come before the first libpng call
    // that can fail.
    if (setjmp(png_jmpbuf(png))) return -1;
    png_set_write_fn(png, stream, WritePngBytes, FlushPng);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    png_set_compression_level(png, level);
    png_set_IHDR(png, info, png_uint_32(layer->width), png_uint_32(layer->height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_gAMA(png, info, 1.0 / 2.2);
    png_write_info(png, info);
    // Swaps the channel order of the rows only; the pixels are B, G, R, A in memory while the
    // header declares RGBA.
    png_set_bgr(png);
    for (int32_t y = 0; y < layer->height; y++)
        png_write_row(png, const_cast<png_bytep>(RowOf(layer, y)));
    png_write_end(png, info);
    return 0;
}

// Silences both errors and warnings. Returning from an error is fine, as libpng then makes the
// jump to EncodePng's setjmp itself.
void PngQuiet(png_structp, png_const_charp) {}

}  // namespace

int WriteLayerPng(LayerRecord* layer, const char* path, int level)
{
    AtomicWriteStream stream;
    if (Begin(stream, path) != 0) return LAYER_WRITE_FAILED;
    if (!layer->hasAlpha) {
        // Changes the layer itself, so the 255s stay even when the encoding below fails.
        uint8_t* p = layer->pixels.get();
        for (size_t i = 0, n = size_t(layer->width) * size_t(layer->height); i < n; i++) p[i * 4 + 3] = 255;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngQuiet, PngQuiet);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const int encoded = info ? EncodePng(png, info, &stream, layer, level) : -1;
    // Runs after success and failure alike, and copes with either structure not having been
    // created.
    png_destroy_write_struct(&png, info ? &info : nullptr);
    if (encoded != 0) return Fail(stream, LAYER_WRITE_FAILED);
    const int result = Finish(stream);
    // The quit request is looked at only after the commit, so the file is already in place, and a
    // failed commit keeps its own result.
    return result == LAYER_WRITE_DONE && g_quitRequested ? LAYER_WRITE_QUIT : result;
}

namespace {

constexpr size_t JPEG_BUFFER_BYTES = 16384;

// The JPEG destination: a buffer emptied into the stream; a failed write ends the compressor's work.
struct JpegStreamDestination {
    // Must stay the first member: the callbacks cast cinfo->dest, which points here, back to the
    // whole structure.
    jpeg_destination_mgr pub;
    AtomicWriteStream* stream;
    JOCTET buffer[JPEG_BUFFER_BYTES];
};

void InitJpegDestination(j_compress_ptr cinfo)
{
    auto* d = reinterpret_cast<JpegStreamDestination*>(cinfo->dest);
    d->pub.next_output_byte = d->buffer;
    d->pub.free_in_buffer = JPEG_BUFFER_BYTES;
}

boolean EmptyJpegDestination(j_compress_ptr cinfo)
{
    auto* d = reinterpret_cast<JpegStreamDestination*>(cinfo->dest);
    // Writes the whole buffer without consulting free_in_buffer, as libjpeg calls this only when
    // the buffer is full and does not keep that field current at this point.
    if (FilesAtomicWrite(*d->stream, d->buffer, JPEG_BUFFER_BYTES) != 0) ERREXIT(cinfo, JERR_FILE_WRITE);
    d->pub.next_output_byte = d->buffer;
    d->pub.free_in_buffer = JPEG_BUFFER_BYTES;
    return TRUE;
}

void TermJpegDestination(j_compress_ptr cinfo)
{
    auto* d = reinterpret_cast<JpegStreamDestination*>(cinfo->dest);
    // The last, partly filled buffer: with 16000 bytes free, 384 are written. libjpeg calls this
    // from jpeg_finish_compress, not after an error.
    const size_t used = JPEG_BUFFER_BYTES - d->pub.free_in_buffer;
    if (used && FilesAtomicWrite(*d->stream, d->buffer, used) != 0) ERREXIT(cinfo, JERR_FILE_WRITE);
}

// The compressor with its error manager, destination and row; held by the caller, outside the frames
// libjpeg's error exit leaves.
struct JpegEncode {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr error;
    jmp_buf jump;
    JpegStreamDestination destination;
    std::vector<JSAMPLE> row;
};

// From jpeg_create_compress to jpeg_finish_compress: 0, or -1 after a libjpeg error.
int EncodeJpeg(JpegEncode* e, const LayerRecord* layer, int quality)
{
    e->cinfo.err = jpeg_std_error(&e->error);
    e->error.error_exit = JpegErrorExit;
    // Set together with err before jpeg_create_compress, which can already raise an error; it
    // keeps these two fields and zeroes the rest, so the destination is attached after it.
    e->cinfo.client_data = &e->jump;
    if (setjmp(e->jump)) return -1;
    jpeg_create_compress(&e->cinfo);
    e->destination.pub.init_destination = InitJpegDestination;
    e->destination.pub.empty_output_buffer = EmptyJpegDestination;
    e->destination.pub.term_destination = TermJpegDestination;
    e->cinfo.dest = &e->destination.pub;
    e->cinfo.image_width = JDIMENSION(layer->width);
    e->cinfo.image_height = JDIMENSION(layer->height);
    e->cinfo.input_components = 3;
    e->cinfo.in_color_space = JCS_RGB;
    // Needs in_color_space set beforehand, since the defaults are derived from it.
    jpeg_set_defaults(&e->cinfo);
    jpeg_set_quality(&e->cinfo, quality, TRUE);
    jpeg_start_compress(&e->cinfo, TRUE);
    JSAMPROW rows[1] = {e->row.data()};
    for (int32_t y = 0; y < layer->height; y++) {
        const uint8_t* in = RowOf(layer, y);
        for (int32_t x = 0; x < layer->width; x++) {
            // Reverses B, G, R to the R, G, B order declared above and drops the alpha byte.
            e->row[size_t(x) * 3] = in[size_t(x) * 4 + 2];
            e->row[size_t(x) * 3 + 1] = in[size_t(x) * 4 + 1];
            e->row[size_t(x) * 3 + 2] = in[size_t(x) * 4];
        }
        jpeg_write_scanlines(&e->cinfo, rows, 1);
    }
    jpeg_finish_compress(&e->cinfo);
    return 0;
}

}  // namespace

int WriteLayerJpeg(const LayerRecord* layer, const char* path, int quality)
{
    AtomicWriteStream stream;
    if (Begin(stream, path) != 0) return LAYER_WRITE_FAILED;
    auto e = std::make_unique<JpegEncode>();
    // Zeroed so that jpeg_destroy_compress finds no memory manager to release if creation fails
    // early.
    std::memset(&e->cinfo, 0, sizeof e->cinfo);
    e->destination.stream = &stream;
    e->row.assign(size_t(layer->width) * 3 + 3, 0);
    const int encoded = EncodeJpeg(e.get(), layer, quality);
    jpeg_destroy_compress(&e->cinfo);
    // A stream write that fails inside the compressor also ends here with the encoder's code; only
    // a failed open or commit gives -1.
    if (encoded != 0) return Fail(stream, LAYER_WRITE_ENCODER_FAILED);
    return Finish(stream);
}
