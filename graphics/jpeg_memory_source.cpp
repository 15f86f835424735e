// The JPEG memory source and error exit shared by the JPEG reader, the JPEG-set container and the JPEG
// writer: libjpeg reads the compressed bytes from one block in memory, and its errors long-jump back to
// the caller's jump point instead of ending the process.
#include <csetjmp>
#include <cstdlib>

#include "graphics/image_decode.h"

const uint8_t* g_jpegSourceData = nullptr;
size_t g_jpegSourceSize = 0;

namespace {

// What the source hands once the data has run out: the decoder sees the image end there.
const JOCTET END_OF_IMAGE[2] = {0xFF, JPEG_EOI};

}  // namespace

void JpegResetSource(j_decompress_ptr cinfo)
{
    auto* source = reinterpret_cast<JpegMemorySource*>(cinfo->src);
    source->pub.bytes_in_buffer = 0;
    source->pub.next_input_byte = g_jpegSourceData;
    source->dataHanded = 0;
}

boolean FillJpegMemorySource(j_decompress_ptr cinfo)
{
    auto* source = reinterpret_cast<JpegMemorySource*>(cinfo->src);
    if (!source->dataHanded && g_jpegSourceData && g_jpegSourceSize > 0) {
        source->pub.next_input_byte = g_jpegSourceData;
        source->pub.bytes_in_buffer = g_jpegSourceSize;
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

JpegMemorySource* InstallJpegMemorySource(j_decompress_ptr cinfo)
{
    auto* source = static_cast<JpegMemorySource*>(std::calloc(1, sizeof(JpegMemorySource)));
    if (!source) return nullptr;
    source->pub.init_source = JpegResetSource;
    source->pub.fill_input_buffer = FillJpegMemorySource;
    source->pub.skip_input_data = SkipJpegMemorySource;
    source->pub.resync_to_restart = jpeg_resync_to_restart;
    source->pub.term_source = TermJpegMemorySource;
    cinfo->src = &source->pub;
    return source;
}

void JpegErrorExit(j_common_ptr cinfo)
{
    auto* manager = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    std::longjmp(manager->jump, 1);
}
