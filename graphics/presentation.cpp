// Presentation of the windows' root layers. The processor path writes into the platform window's
// backing image and shows it after every blit; window 0 goes through the GPU device instead while GPU
// drawing is on, and falls back to the processor path for good when a GPU present fails.
#include "graphics/presentation.h"

#include <algorithm>

#include "core/config.h"
#include "graphics/display_state.h"
#include "core/object_tree.h"
#include "core/startup.h"
#include "graphics/render_worker.h"
#include "core/window_record.h"
#include "graphics/gpu_screen.h"
#include "graphics/layer.h"
#include "graphics/scale_images.h"
#include "platform/present.h"

std::atomic<uint8_t> g_deviceResetRequested{0};

void RequestDeviceReset()
{
    if (g_useGpu) g_deviceResetRequested = 1;
}

namespace {

bool ScaledOutput(int32_t windowNumber) { return windowNumber == 0 && (g_fullScreen || g_scaledWindow); }

// Where the picture starts inside window 0 for scaled output: the display's margin halved (toward zero).
void LetterboxOffset(int32_t* x, int32_t* y)
{
    *x = (g_displaySize[0] - g_scaledSize[0]) / 2;
    *y = (g_displaySize[1] - g_scaledSize[1]) / 2;
}

void SetLetterbox(int32_t x, int32_t y)
{
    g_letterboxOffset[0] = x;
    g_letterboxOffset[1] = y;
}

// The filter that scales window 0's picture for scaled output; PRESENT_STRETCH where nothing is scaled on
// the processor (full screen with aspect mode 0).
PresentMethod ScaledOutputMethod()
{
    if (!g_fullScreen) return PRESENT_SCALE_BILINEAR;  // the maximised window always smooths
    if (g_aspectMode == 0) return PRESENT_STRETCH;
    return g_bilinearScaling == 1 ? PRESENT_SCALE_BILINEAR : PRESENT_SCALE_NEAREST;
}

BlitSource LayerSource(const LayerRecord* layer)
{
    return {layer->pixels.get(), layer->width, layer->height, layer->width * 4};
}

void Blit(int window, const BlitSource& source, const ProcessorPresentPlan& p)
{
    WindowBlit(window, source, p.srcX, p.srcY, p.srcW, p.srcH, p.dstX, p.dstY, p.dstW, p.dstH, PRESENT_NEAREST);
    WindowPresent(window);
}

// The update rectangle within the layer.
PresentRect ChangedPart(const LayerRecord* layer)
{
    const Rect64& u = layer->updateRect;
    int64_t left = std::max<int64_t>(u.left, 0), top = std::max<int64_t>(u.top, 0);
    int64_t right = std::min<int64_t>(u.right, layer->width - 1), bottom = std::min<int64_t>(u.bottom, layer->height - 1);
    if (left > right || top > bottom) return {0, 0, 0, 0};
    return {int(left), int(top), int(right - left + 1), int(bottom - top + 1)};
}

// The layer 1:1 at the plan's place; the window copies and shows only the changed part when it still
// holds the layer's last picture there, else the whole layer.
void BlitChanged(int window, const LayerRecord* layer, const ProcessorPresentPlan& p)
{
    WindowPresentChanged(window, LayerSource(layer), p.dstX, p.dstY, ChangedPart(layer));
}

// Scales the whole layer into the screen buffer at the plan's size and blits the buffer.
void PresentThroughScreenBuffer(WindowRecord* record, const LayerRecord* layer, const ProcessorPresentPlan& p)
{
    int32_t sw = p.srcW, sh = p.srcH, w = layer->width, h = layer->height;
    // The frame thread and the main thread's redraws both come here, and the size handler reallocates the
    // buffer on the main thread: the render lock keeps the buffer whole from the check to the blit.
    std::lock_guard<std::recursive_mutex> lock(g_renderPostLock);
    // The buffer holds at least a picture of g_scaledSize: the size handlers may make it larger (for any
    // size the user can drag the window to). A picture that does not fit is not written.
    const int64_t bytes = PixelBufferBytes(sw, sh);
    if (bytes < 0 || g_screenBuffer.pixels.size() < size_t(bytes)) return;
    record->bitmapInfo.width = sw;
    record->bitmapInfo.height = -sh;
    uint8_t* target = g_screenBuffer.pixels.data();
    if (p.method == PRESENT_SCALE_BILINEAR)
        ScaleImageBilinearChosen(target, layer->pixels.get(), 0, 0, (w - 1) * 100, (h - 1) * 100, w, h, sw * 100,
                                 sh * 100);
    else
        ScaleImageNearest(target, layer->pixels.get(), 0, 0, w - 1, h - 1, w, h, sw, sh);
    Blit(record->hwnd, {target, sw, sh, sw * 4}, p);
}

// A black window: the one-pixel bitmap stretched over the game width rounded down to 4 plus 4.
void ClearToBlack(WindowRecord* record)
{
    record->bitmapInfo.width = 1;
    record->bitmapInfo.height = 1;
    WindowClearRect(record->hwnd, 0, 0, record->width / 4 * 4 + 4, record->height);
    WindowPresent(record->hwnd);
}

LayerRecord* RootLayerOf(const WindowRecord* record)
{
    return record->rootLayer ? static_cast<LayerRecord*>(record->rootLayer->payload) : nullptr;
}

}  // namespace

ProcessorPresentPlan PlanProcessorPresent(int32_t windowNumber, int64_t layerX, int64_t layerY, int32_t width,
                                          int32_t height, int64_t updateW, int64_t updateH)
{
    int32_t sw = g_scaledSize[0], sh = g_scaledSize[1];
    int32_t x = int32_t(layerX), y = int32_t(layerY);
    ProcessorPresentPlan p{PRESENT_LAYER_1TO1, 0, 0, true, 0, 0, width, height, x, y, width, height};
    if (windowNumber != 0) {
        p.setsLetterbox = false;
        return p;
    }
    if (!ScaledOutput(windowNumber)) {
        // A partial change is scaled at 1:1 into the screen buffer and the buffer blitted at (0, 0): where
        // the layer has the picture's size, that is the layer itself at (0, 0).
        if (width == sw && height == sh) {
            p.method = PRESENT_LAYER_CHANGED;
            if (updateW != sw || updateH != sh) p.dstX = p.dstY = 0;
            return p;
        }
        if (updateW == sw && updateH == sh) {
            p.srcW = int32_t(updateW);
            p.srcH = int32_t(updateH);
            p.dstW = sw;
            p.dstH = sh;
            return p;
        }
        p.method = g_bilinearScaling == 1 ? PRESENT_SCALE_BILINEAR : PRESENT_SCALE_NEAREST;
    } else {
        LetterboxOffset(&p.letterboxX, &p.letterboxY);
        p.method = ScaledOutputMethod();
    }
    // From the screen buffer (or, stretched, from the whole layer) onto the picture's place.
    if (p.method != PRESENT_STRETCH) p.srcW = sw, p.srcH = sh;
    p.dstX = p.letterboxX;
    p.dstY = p.letterboxY;
    p.dstW = sw;
    p.dstH = sh;
    return p;
}

void PresentRootLayer(WindowRecord* record, LayerRecord* layer)
{
    if (!record || !layer || g_quitRequested) return;
    int64_t uw = layer->updateRect.right - layer->updateRect.left + 1;
    int64_t uh = layer->updateRect.bottom - layer->updateRect.top + 1;
    if (uw <= 0 || uh <= 0 || g_scaledSize[0] <= 0 || g_scaledSize[1] <= 0 || !layer->pixels) return;
    if (record->number == 0 && g_useGpu) {
        int32_t x = 0, y = 0;
        if (ScaledOutput(0)) LetterboxOffset(&x, &y);
        SetLetterbox(x, y);
        // This frame is not shown again; the next ones go through the processor path.
        if (PresentFrameGpu(layer->pixels.get(), layer->width, layer->height) != 0) SwitchToProcessorDrawing();
        return;
    }
    record->bitmapInfo.width = layer->width;
    record->bitmapInfo.height = -layer->height;
    ProcessorPresentPlan plan =
        PlanProcessorPresent(record->number, layer->x, layer->y, layer->width, layer->height, uw, uh);
    if (plan.setsLetterbox) SetLetterbox(plan.letterboxX, plan.letterboxY);
    if (plan.method == PRESENT_SCALE_NEAREST || plan.method == PRESENT_SCALE_BILINEAR)
        PresentThroughScreenBuffer(record, layer, plan);
    else if (plan.method == PRESENT_LAYER_CHANGED)
        BlitChanged(record->hwnd, layer, plan);
    else
        Blit(record->hwnd, LayerSource(layer), plan);
}

int PresentWindow(WindowRecord* record)
{
    LayerRecord* layer = RootLayerOf(record);
    if (!record->visible || !layer || !layer->visible) {
        if (record->presented) {
            record->presented = 0;
            ClearToBlack(record);
        }
    } else if (layer->changed) {
        record->presented = 1;
        PresentRootLayer(record, layer);
    }
    return g_quitRequested;
}
