// The JPEG memory source: libjpeg reads the compressed bytes from one block in memory.
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "graphics/image_decode.h"

// libjpeg's source manager with the data of one decompressor and whether it was handed out.
struct JpegMemorySource {
    jpeg_source_mgr pub;
    const uint8_t* data;
    size_t size;
    int dataHanded;
};

namespace {

// What the source hands once the data has run out: the decoder sees the image end there.
const JOCTET END_OF_IMAGE[2] = {0xFF, JPEG_EOI};

void JpegResetSource(j_decompress_ptr cinfo)
{
    auto* source = reinterpret_cast<JpegMemorySource*>(cinfo->src);
    source->pub.bytes_in_buffer = 0;
    source->pub.next_input_byte = source->data;
    source->dataHanded = 0;
}

boolean FillJpegMemorySource(j_decompress_ptr cinfo)
{
    auto* source = reinterpret_cast<JpegMemorySource*>(cinfo->src);
    if (!source->dataHanded && source->data && source->size > 0) {
        source->pub.next_input_byte = source->data;
        source->pub.bytes_in_buffer = source->size;
    } else {
        source->pub.next_input_byte = END_OF_IMAGE;
        source->pub.bytes_in_buffer = sizeof END_OF_IMAGE;
    }
    source->dataHanded = 1;
    return TRUE;
}

void SkipJpegMemorySource(j_decompress_ptr cinfo, long count)
{
    if (count <= 0) return;
    jpeg_source_mgr* source = cinfo->src;
    size_t skip = size_t(count) < source->bytes_in_buffer ? size_t(count) : source->bytes_in_buffer;
    source->next_input_byte += skip;
    source->bytes_in_buffer -= skip;
}

void TermJpegMemorySource(j_decompress_ptr) {}

}  // namespace

JpegMemorySource* InstallJpegMemorySource(jpeg_decompress_struct* cinfo, const uint8_t* data, size_t size)
{
    auto* source = static_cast<JpegMemorySource*>(std::calloc(1, sizeof(JpegMemorySource)));
    if (!source) return nullptr;
    source->data = data;
    source->size = size;
    source->pub.init_source = JpegResetSource;
    source->pub.fill_input_buffer = FillJpegMemorySource;
    source->pub.skip_input_data = SkipJpegMemorySource;
    source->pub.resync_to_restart = jpeg_resync_to_restart;
    source->pub.term_source = TermJpegMemorySource;
    cinfo->src = &source->pub;
    return source;
}

void PointJpegMemorySource(JpegMemorySource* source, const uint8_t* data, size_t size)
{
    source->data = data;
    source->size = size;
    source->dataHanded = 0;
    source->pub.next_input_byte = data;
    source->pub.bytes_in_buffer = 0;
}
