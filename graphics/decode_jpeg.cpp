// The JPEG reader: libjpeg (API 62) over the file image in memory, colour and grey images turned into
// B, G, R, 255 pixels. libjpeg-turbo writes those pixels itself, straight into the layer's rows; images
// in other colour spaces (CMYK, YCCK) are read as grey from their first component.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

#include "graphics/image_decode.h"
#include "graphics/jpeg_steps.h"
#include "graphics/layer.h"
#include "resource/loader.h"

namespace {

// The decompressor of one decode with its error manager, jump buffer and source; held by the caller,
// outside the frames libjpeg's error exit leaves.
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

// The decode from the first libjpeg call to the last: nothing with a destructor lives in this frame or
// in the libjpeg frames that the error exit leaves. 0, or -1.
int RunJpegDecode(JpegDecode* d)
{
    j_decompress_ptr cinfo = &d->cinfo;
    SetJpegErrorExit(cinfo, &d->error, &d->jump);
    if (setjmp(d->jump)) return -1;
    jpeg_create_decompress(cinfo);
    CapJpegMemory(cinfo);
    d->source = InstallJpegMemorySource(cinfo, d->data, d->size);
    if (!d->source) return -1;
    jpeg_read_header(cinfo, TRUE);
    if (CheckJpegHeader(cinfo, d->fileName) != 0) return -1;
    StartJpegPixelOutput(cinfo);
    LayerRecord* layer = d->layer;
    layer->width = int32_t(cinfo->output_width);
    layer->height = int32_t(cinfo->output_height);
    uint8_t* pixels = AllocLayerPixels(layer->pixels, layer->width, layer->height, d->fileName);
    if (!pixels) return -1;
    ReadJpegRowsToPixels(cinfo, pixels, size_t(layer->width) * 4);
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
