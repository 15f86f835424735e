// Scaling a region of a layer's image into the layer itself or into an output layer.
#include <cstring>
#include <mutex>
#include <vector>

#include "graphics/image_ops.h"
#include "graphics/layer.h"
#include "graphics/render_worker.h"
#include "graphics/scale_images.h"

namespace {

// The scaler of `mode`: the bilinear one with the 1/100 values, the others with whole pixels.
void RunScaler(int32_t mode, uint8_t* out, const uint8_t* in, int32_t x1c, int32_t y1c, int32_t x2c, int32_t y2c,
               int32_t width, int32_t height, int32_t w100, int32_t h100)
{
    using Scaler = void (*)(uint8_t*, const uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                            int32_t, int32_t);
    static const struct {
        int32_t mode;
        Scaler scaler;
    } SCALERS[] = {
        {SCALE_NEAREST, ScaleImageNearest},           {SCALE_BICUBIC, ScaleBicubic},
        {SCALE_SUPERSAMPLE_2X2, ScaleDownBilinear2x2}, {SCALE_AREA_4X4, ScaleDownAverage4x4},
        {SCALE_AREA_2X2, ScaleDownAverage2x2},         {SCALE_BOX, DispatchDownscaleJob},
        {SCALE_LANCZOS2, ScaleLanczos2},
    };
    // Only the bilinear scaler takes the 1/100 values, so fractional edges survive there. Every
    // other mode gets them divided by 100 and truncated toward zero: 250 becomes 2 and -150
    // becomes -1. A mode that is not in the table writes nothing.
    if (mode == SCALE_BILINEAR) {
        ScaleImageBilinearChosen(out, in, x1c, y1c, x2c, y2c, width, height, w100, h100);
        return;
    }
    for (const auto& row : SCALERS)
        if (row.mode == mode)
            row.scaler(out, in, x1c / 100, y1c / 100, x2c / 100, y2c / 100, width, height, w100 / 100, h100 / 100);
}

}  // namespace

// With layerMode 0 the source layer receives its own scaled image, otherwise the output layer
// does. Returns -1 only when the new buffer can't be allocated; a missing layer or image, or a
// target side under 100 (less than one pixel), returns 0 with nothing changed.
int ScaleLayerRegion(ObjectNode* source, ObjectNode* output, int32_t x1c, int32_t y1c, int32_t x2c, int32_t y2c,
                     int32_t w100, int32_t h100, int32_t layerMode, int32_t mode)
{
    ObjectNode* targetNode = layerMode != 0 ? output : source;
    LayerRecord* src = LayerRecordOf(source);
    LayerRecord* dst = LayerRecordOf(targetNode);
    const int32_t dstW = w100 / 100, dstH = h100 / 100;
    if (!src || !dst || !src->pixels || dstW < 1 || dstH < 1) return 0;
    // The tables are the scalers' shared state: held across the whole call, as the presentation does.
    std::lock_guard<std::recursive_mutex> lock(g_renderPostLock);
    MarkLayerDirty(targetNode);
    const bool hasImage = layerMode != 0 && dst->pixels;
    const bool sameSize = hasImage && dst->width == dstW && dst->height == dstH;
    // A kept buffer is reused only when the target is smaller in both directions: 50 x 40 fits
    // into 100 x 80, but 100 x 40 gets a new buffer.
    const bool reuse = sameSize || (hasImage && dst->keepBuffer == 1 && dstW < dst->width && dstH < dst->height);
    PixelBuffer fresh;
    uint8_t* out = dst->pixels.get();
    if (!reuse) {
        out = AllocLayerPixels(fresh, dstW, dstH, nullptr);
        if (!out) return -1;
        // Some scalers leave target pixels unwritten, such as the last rows of the supersampling;
        // in a new buffer these stay 0.
        std::memset(out, 0, size_t(PixelBufferBytes(dstW, dstH)));
    }
    const uint8_t* in = src->pixels.get();
    std::vector<uint8_t> copy;
    // True only when output and source share an image and its buffer is reused; scaling would then
    // overwrite pixels still to be read.
    if (out == in) {
        copy.assign(in, in + PixelBufferBytes(src->width, src->height));
        in = copy.data();
    }
    RunScaler(mode, out, in, x1c, y1c, x2c, y2c, src->width, src->height, w100, h100);
    if (!reuse) {
        // Must follow the scaling: with layerMode 0 this replaces the very image that was being
        // read.
        dst->pixels = std::move(fresh);
        dst->hasAlpha = src->hasAlpha;
    }
    if (sameSize) return 0;
    dst->width = dstW;
    dst->height = dstH;
    MarkLayerDirty(targetNode);
    return 0;
}
