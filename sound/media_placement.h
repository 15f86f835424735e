// Where a movie or the Flash host goes on window 0: pure functions of the rectangle and the display's
// state, and the source of that state (the presentation's, registered by the process shell).
#pragma once
#include <cstdint>

#include "sound/movie.h"

struct MediaDisplay {
    int32_t gameWidth = 0, gameHeight = 0;
    int32_t letterboxX = 0, letterboxY = 0;
    int32_t scaledWidth = 0, scaledHeight = 0;
    int32_t displayWidth = 0, displayHeight = 0;
    int32_t aspectMode = 0;
};

using MediaDisplaySource = void (*)(MediaDisplay* out);
void SetMediaDisplaySource(MediaDisplaySource source);
// The display's state now (all 0 without a source), with the game size of window 0.
MediaDisplay CurrentMediaDisplay();

// The placement of a play: the letterbox offset plus the rectangle, its size scaled by the scaled size
// over the game size. With `cover` (the command-driven back end under fit rule 2) the cover picture's
// size and offset stand in for them.
MediaRect PlayPlacement(const MediaRect& rect, const MediaDisplay& display, bool cover);
// The placement after a resize: position scaled by sx, sy plus half the bars, size as in a play.
MediaRect ResizePlacement(const MediaRect& rect, const MediaDisplay& display, double sx, double sy);
// Applies ids first..first+3 of the fetched arguments (x, y, w, h with their operators) to the rectangle.
void ApplyRectArgs(MediaRect& rect, int firstId);
// A new file: the parts not given reset to 0, 0 and the game size.
void ResetRectParts(MediaRect& rect, int firstId, const MediaDisplay& display);
// The name for the file slot: ASCII lower-cased (Shift-JIS pairs kept), '/' as '\'. 0, or -1 after
// 900090 when it does not fit in MEDIA_FILE_BYTES (out untouched).
int NormaliseMediaName(const char* name, char* out);
