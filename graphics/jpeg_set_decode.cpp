// The shows of the JPEG-set container: one libjpeg decompressor, made once, decodes a part's colour
// stream into a layer and its alpha stream into the layer's alpha bytes. Each decode arms its own jump
// point before its first libjpeg call and ends, however it ends, with jpeg_abort_decompress, which keeps
// the object for the next decode.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "core/object_tree.h"
#include "graphics/image_decode.h"
#include "graphics/jpeg_set.h"
#include "graphics/jpeg_steps.h"
#include "graphics/layer.h"

struct JpegSetDecompressor {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr error;
    jmp_buf jump;
    JpegMemorySource* source;
};

JpegSetDecompressor* g_jpegSetDecompressor = nullptr;
uint8_t g_jpegSetDecoderReady = 0;

namespace {

LayerRecord* RecordOf(ObjectNode* node) { return node ? static_cast<LayerRecord*>(node->payload) : nullptr; }

// The object and its source record: 0, or -1 (what was made is for the caller to destroy).
int MakeDecompressor(JpegSetDecompressor* d)
{
    SetJpegErrorExit(&d->cinfo, &d->error, &d->jump);
    if (setjmp(d->jump)) return -1;
    jpeg_create_decompress(&d->cinfo);
    CapJpegMemory(&d->cinfo);
    d->source = InstallJpegMemorySource(&d->cinfo, nullptr, 0);
    return d->source ? 0 : -1;
}

// The decompressor of every show, made on first use: NULL when it cannot be made.
JpegSetDecompressor* Decompressor()
{
    if (g_jpegSetDecoderReady) return g_jpegSetDecompressor;
    auto* d = static_cast<JpegSetDecompressor*>(std::calloc(1, sizeof(JpegSetDecompressor)));
    if (!d) return nullptr;
    if (MakeDecompressor(d) != 0) {
        jpeg_destroy_decompress(&d->cinfo);
        std::free(d->source);
        std::free(d);
        return nullptr;
    }
    g_jpegSetDecompressor = d;
    g_jpegSetDecoderReady = 1;
    return d;
}

// Gives the layer an image of w x h: a new size marks the old and the new area. 0, or -1 after 104030
// with the layer unchanged.
int SizeLayerImage(ObjectNode* node, LayerRecord* layer, int32_t w, int32_t h)
{
    const bool resized = w != layer->width || h != layer->height;
    if (!resized && layer->pixels) return 0;
    if (resized) MarkLayerDirty(node);
    if (!AllocLayerPixels(layer->pixels, w, h, nullptr)) return -1;
    layer->width = w;
    layer->height = h;
    if (resized) MarkLayerDirty(node);
    return 0;
}

// The colour decode from the first libjpeg call to the last; only plain structs live in this frame.
int RunColourDecode(JpegSetDecompressor* d, ObjectNode* node, LayerRecord* layer)
{
    j_decompress_ptr cinfo = &d->cinfo;
    if (setjmp(d->jump)) return -2;
    jpeg_read_header(cinfo, TRUE);
    if (CheckJpegHeader(cinfo, JpegSetFileName()) != 0) return -2;
    StartJpegPixelOutput(cinfo);
    if (SizeLayerImage(node, layer, int32_t(cinfo->output_width), int32_t(cinfo->output_height)) != 0) return -1;
    ReadJpegRowsToPixels(cinfo, layer->pixels.get(), size_t(layer->width) * 4);
    jpeg_finish_decompress(cinfo);
    return 0;
}

// The alpha decode: the rows and columns that overlap the layer from the top-left; after the layer's
// last row the decode ends without finishing.
int RunAlphaDecode(JpegSetDecompressor* d, LayerRecord* layer)
{
    j_decompress_ptr cinfo = &d->cinfo;
    if (setjmp(d->jump)) return -2;
    jpeg_read_header(cinfo, TRUE);
    if (CheckJpegHeader(cinfo, JpegSetFileName()) != 0) return -2;
    jpeg_start_decompress(cinfo);
    if (cinfo->output_components != 1 || !layer->pixels || layer->width <= 0 || layer->height <= 0) return 0;
    JSAMPARRAY row = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                                 cinfo->output_width + 16, 1);
    const size_t stride = size_t(layer->width) * 4;
    const JDIMENSION columns = std::min(cinfo->output_width, JDIMENSION(layer->width));
    while (cinfo->output_scanline < cinfo->output_height) {
        const JDIMENSION y = cinfo->output_scanline;
        if (y >= JDIMENSION(layer->height)) return 0;
        if (jpeg_read_scanlines(cinfo, row, 1) != 1) break;
        uint8_t* alpha = layer->pixels.get() + stride * y + 3;
        for (JDIMENSION x = 0; x < columns; x++) alpha[size_t(x) * 4] = row[0][x];
    }
    jpeg_finish_decompress(cinfo);
    return 0;
}

// Points the decompressor's source at a stream; an empty one (size 0 or less) hands no byte.
void PointSource(JpegSetDecompressor* d, const uint8_t* stream, int32_t size)
{
    if (size > 0)
        PointJpegMemorySource(d->source, stream, size_t(size));
    else
        PointJpegMemorySource(d->source, nullptr, 0);
}

// The stored bytes of a stream, or NULL for an empty one (whose offset is never checked).
const uint8_t* StreamAt(uint64_t offset, int32_t size) { return size > 0 ? g_jpegSetData + offset : nullptr; }

}  // namespace

int DecodeJpegToLayer(const uint8_t* stream, int32_t size, ObjectNode* node)
{
    LayerRecord* layer = RecordOf(node);
    JpegSetDecompressor* d = layer ? Decompressor() : nullptr;
    if (!d) return -2;
    PointSource(d, stream, size);
    const int status = RunColourDecode(d, node, layer);
    jpeg_abort_decompress(&d->cinfo);
    return status;
}

int DecodeAlphaJpegToLayer(const uint8_t* stream, int32_t size, ObjectNode* node)
{
    LayerRecord* layer = RecordOf(node);
    JpegSetDecompressor* d = layer ? Decompressor() : nullptr;
    if (!d) return -2;
    PointSource(d, stream, size);
    const int status = RunAlphaDecode(d, layer);
    jpeg_abort_decompress(&d->cinfo);
    return status;
}

void ShowJpegSetPart(ObjectNode* node, int32_t index)
{
    LayerRecord* layer = RecordOf(node);
    if (!g_jpegSetData || g_jpegSetCount <= 0 || !layer) return;
    const size_t i = size_t(std::clamp(index, 0, g_jpegSetCount - 1));
    layer->hasAlpha = g_jpegSetAlphaFlag == 1 ? 1 : 0;
    const int32_t colourSize = g_jpegSetColourSizes[i], alphaSize = g_jpegSetAlphaSizes[i];
    const int status = DecodeJpegToLayer(StreamAt(g_jpegSetOffsets[i], colourSize), colourSize, node);
    if (status == 0 && g_jpegSetAlphaFlag != 0 && alphaSize > 0) {
        const uint64_t alphaOffset = uint64_t(g_jpegSetOffsets[i]) + uint64_t(std::max(colourSize, 0));
        DecodeAlphaJpegToLayer(StreamAt(alphaOffset, alphaSize), alphaSize, node);
    }
    MarkLayerDirty(node);
}
