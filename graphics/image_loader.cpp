// The image loader: finds an image by name, dispatches on its file type to the decoders and leaves the
// layer with its transparent pixels neutral (images that cannot hold a transparent pixel are not
// searched for one). A missing image is no error: the layer becomes 1 × 1.
#include <cstdlib>
#include <cstring>

#include "core/errors.h"
#include "graphics/image_decode.h"
#include "graphics/layer.h"
#include "resource/loader.h"
#include "script/types.h"

namespace {

constexpr int32_t ERROR_UNKNOWN_IMAGE_TYPE = 100030;
constexpr int32_t ERROR_JPEG_FAILED = 100210;
constexpr int32_t ERROR_GIF_FAILED = 100215;
constexpr uint8_t MEDIA_KIND_IMAGE = 0;
constexpr uint32_t LAYER_COMMAND_SLOT = 1;

int FinishImage(LayerRecord* layer, bool mayBeTransparent = true)
{
    if (mayBeTransparent) NormalizeTransparentPixels(layer);
    ResetFrameClock();
    return 0;
}

// JPEG pixels all have alpha 255, and so do those of a PNG image without alpha or a transparent colour.
bool MayBeTransparent(int32_t fileType, const LayerRecord* layer)
{
    if (fileType == FILE_TYPE_JPG) return false;
    if (fileType == FILE_TYPE_PNG) return layer->hasAlpha != 0;
    return true;
}

// The empty result: a single transparent pixel, which the neutral rule turns into 0x00808080.
int LoadEmptyImage(LayerRecord* layer)
{
    layer->hasAlpha = 0;
    layer->width = 1;
    layer->height = 1;
    uint8_t* pixels = AllocLayerPixels(layer->pixels, 1, 1, nullptr);
    if (!pixels) return -1;
    std::memset(pixels, 0, 4);
    return FinishImage(layer);
}

const char* LayerCommandName()
{
    if (LAYER_COMMAND_SLOT < g_commandNames.size() && g_commandNames[LAYER_COMMAND_SLOT])
        return g_commandNames[LAYER_COMMAND_SLOT];
    return "";
}

}  // namespace

int LoadImageIntoLayer(LayerRecord* layer, const char* name)
{
    if (!name || name[0] == '\0') return LoadEmptyImage(layer);
    FileRecord file;
    char fileName[MAX_FILE_NAME_BYTES] = "";
    int located = LocateMediaFile(&file, fileName, name, MEDIA_KIND_IMAGE);
    if (located < 0) return -1;
    if (located == 1) return LoadEmptyImage(layer);

    layer->hasAlpha = 0;
    switch (file.fileType) {
    case FILE_TYPE_BMP:
        if (DecodeBmpIntoLayer(&file, layer, fileName) != 0) return -1;
        break;
    case FILE_TYPE_PNG:
        if (DecodePngIntoLayer(&file, layer, fileName) != 0) return -1;
        break;
    case FILE_TYPE_JPG:
        if (DecodeJpegIntoLayer(&file, layer, fileName) != 0) {
            ReportError(ERROR_JPEG_FAILED, 1);
            return -1;
        }
        break;
    case FILE_TYPE_GIF:
        if (DecodeGifIntoLayer(&file, layer, fileName) != 0) {
            ReportError(ERROR_GIF_FAILED, 1);
            return -1;
        }
        break;
    case FILE_TYPE_PSD:
        return RejectPsdImage(&file, fileName);
    default:
        ReportErrorF(ERROR_UNKNOWN_IMAGE_TYPE, 1, LayerCommandName(), name);
        return -1;
    }
    return FinishImage(layer, MayBeTransparent(file.fileType, layer));
}
