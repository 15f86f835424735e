// What a frame of the demo game shows, worked out from the demo's pictures (decoded by the engine's
// loader) and the drawing rules: the background copied, the group drawn opaque over it from a canvas
// that starts black, the glow added byte by byte with saturation, and the pictures drawn by their alpha
// flag: copied without it, and with it by the alpha kernel of the processor's vector level, which the
// demo's settings choose: pixels in an aligned pair (8 bytes at an 8-byte address) take
// min(255, s * (256 * sA + sR) / 65536 + d * (256 * (255 - sA) + sR) / 65536), where sR is the source
// pixel's red byte, and a single pixel at either end of a row takes d + (((s - d) * (sA + 1)) >> 8).
// The message text's layer in the group starts fully transparent (the neutral 0x00808080) and shows in
// its first cells the characters typed so far, each drawn by the smooth blit from the glyph the fonts
// module renders for text slot 0's face at four times the size; it is drawn by the alpha kernel too.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "graphics/layer.h"
#include "tests/support/game_folder.h"

struct SceneColour {
    int b = 0, g = 0, r = 0;
    bool operator==(const SceneColour&) const = default;
};

// A source pixel s (B, G, R, A) drawn by the alpha kernel over d at canvas column x, its row covering
// columns [left, right) of a canvas whose rows start at 8-byte addresses.
SceneColour AlphaKernelOver(SceneColour d, const uint8_t* s, int x, int left, int right);

// The scene's pictures. A test may change one (its pixels and alpha flag, at the same size) to work out
// what the scene shows after an operation on that layer.
struct DemoScenePictures {
    LayerRecord background, star, tile, glow, sprite;
    // The tile's bicubic copy (DEMO_TILE_COPY), worked out from the tile as it loads.
    LayerRecord tileCopy;
    // The star as the scene shows it: `star` turned by TurnDemoStar (unturned after loading).
    LayerRecord turnedStar;
    // The message text layer's BGRA pixels, DEMO_GROUP_TEXT's size (DemoSceneText); none typed at first.
    std::vector<uint8_t> text;
    DemoScenePictures() = default;
    ~DemoScenePictures();
    DemoScenePictures(const DemoScenePictures&) = delete;
    DemoScenePictures& operator=(const DemoScenePictures&) = delete;
};

// Decodes the scene's pictures from the game folder: "" when all of them load at the sizes the demo
// gives, else what went wrong. It starts and stops a headless platform of its own, so it runs before a
// test's platform starts.
std::string LoadDemoScenePictures(GameFolder& folder, DemoScenePictures* pictures);

// The message text layer holding the first `shown` characters of the demo's line: each glyph rendered 80
// pixels high into a 128 x 128 bitmap, reduced over 4 x 4 sub-pixels into a white 20 x 20 cell with the
// coverage as alpha; the cells follow one another by the measured width.
std::vector<uint8_t> DemoSceneText(int shown);

// Makes turnedStar the star turned by `angle` as the image operation turns it (uncovered pixels
// cleared), its alpha flag set for a quarter turn.
void TurnDemoStar(DemoScenePictures* pictures, int32_t angle);

// What the scene shows at (x, y) when the sprite is at spriteX.
SceneColour DemoSceneAt(const DemoScenePictures& pictures, int x, int y, int spriteX);

// Compares every pixel of a DEMO_WIDTH x DEMO_HEIGHT frame, read through `shown`, with the scene: "" when
// they are all equal, else how many differ and the first few of them.
std::string DemoSceneDifferences(const DemoScenePictures& pictures, int spriteX,
                                 const std::function<SceneColour(int x, int y)>& shown);
