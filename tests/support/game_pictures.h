// Pictures of a game folder decoded in the test process by the engine's own loader, as the program
// would decode them, so that a test of a whole run can work out what the program shows.
#pragma once
#include "graphics/layer.h"
#include "tests/support/game_folder.h"

// Loads `file` (a name relative to the game folder) into `layer` in the image order png, bmp, jpg, gif.
// 0, or nonzero when the loader failed or the folder could not be entered. The caller frees GIF frames
// with FreeGifFrames.
int LoadGamePicture(GameFolder& folder, const char* file, LayerRecord* layer);

// B, G, R, A of a pixel of a loaded picture (no check of the bounds).
inline const uint8_t* PictureBytes(const LayerRecord& layer, int64_t x, int64_t y)
{
    return layer.pixels.get() + (size_t(y) * size_t(layer.width) + size_t(x)) * 4;
}
