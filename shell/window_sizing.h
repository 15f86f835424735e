// The arithmetic of the main window's aspect-keeping sizing, as pure functions of sizes.
#pragma once
#include <cstdint>

#include "shell/engine_window.h"

// Game width / height; 1.0 when the height is 0 or less.
double GameAspect(int32_t width, int32_t height);

// Moves the side of the proposed outer rectangle that the dragged edge decides, so that its client area
// (the rectangle less fw x fh of frame) keeps the aspect r.
void AdjustSizingRect(int edge, SizingRect* rect, int32_t fw, int32_t fh, double r);

// The client size that keeps aspect r inside cw x ch, itself held to the monitor. width or height 0 means
// that side is left as it is.
struct AspectFit {
    int32_t width, height;
    bool tooWide;  // the width was cut to the aspect (else the height was)
};
AspectFit KeepAspect(int32_t cw, int32_t ch, int32_t monitorW, int32_t monitorH, double r);

// The outer sizes the user may drag window 0 to: a quarter of the game's smaller side up to the largest
// size of aspect r on the monitor, each with the frame added. False when the frame is not known (negative).
bool ComputeTrackSizes(int32_t gameW, int32_t gameH, int32_t monitorW, int32_t monitorH, int32_t fw, int32_t fh,
                       MinMaxInfo* info);
