// Presentation of the composed windows: each window's root layer goes to its window on the processor
// path (1:1, scaled into the screen buffer, or stretched), or for window 0 through the GPU device when
// GPU drawing is on.
#pragma once
#include <atomic>
#include <cstdint>

struct WindowRecord;
struct LayerRecord;

// Set after every change of display geometry when GPU drawing is on: the device is to be reset.
extern std::atomic<uint8_t> g_deviceResetRequested;

// Once a frame per window: a hidden window or root is cleared to black once; a changed root is
// presented. Answers the quit request.
int PresentWindow(WindowRecord* record);
// Presents the root layer's update rectangle (nothing when it is empty); also the redraw of the window
// procedure after it marked the whole layer updated.
void PresentRootLayer(WindowRecord* record, LayerRecord* layer);
// Asks for a device reset when GPU drawing is on.
void RequestDeviceReset();

// How the processor path shows a root layer: blits the layer 1:1, scales it into the screen buffer
// (nearest or bilinear) and blits that, or stretches the layer onto the window. PRESENT_LAYER_CHANGED
// blits the layer 1:1 too, but only its update rectangle where the window still holds the layer's last
// picture at the same place: window 0 in window mode with a root layer of the picture's size, where the
// scalers at 1:1 give the layer's own pixels.
enum PresentMethod {
    PRESENT_LAYER_1TO1 = 0,
    PRESENT_SCALE_NEAREST,
    PRESENT_SCALE_BILINEAR,
    PRESENT_STRETCH,
    PRESENT_LAYER_CHANGED
};
struct ProcessorPresentPlan {
    PresentMethod method;
    int32_t letterboxX, letterboxY;
    bool setsLetterbox;            // windows 1 to 3 leave g_letterboxOffset alone
    int32_t srcX, srcY, srcW, srcH;  // in the layer, or in the screen buffer for the scaling methods
    int32_t dstX, dstY, dstW, dstH;  // in the window
};
// The plan for a window number and the layer's position, size and update size, from the display
// state and the settings.
ProcessorPresentPlan PlanProcessorPresent(int32_t windowNumber, int64_t layerX, int64_t layerY, int32_t width,
                                          int32_t height, int64_t updateW, int64_t updateH);
