// The bundled demo game: its pictures, its tune and its compiled project. The main script builds a scene
// on a background picture (a group with two children, an added glow, a sprite with alpha), starts the
// tune fading in and looping, and then moves the sprite along a row, one step a frame, until the window
// is closed. The numbers of the scene are here so
// that a test can work out what a frame shows.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/image_writers.h"
#include "tests/support/project_writer.h"

constexpr int32_t DEMO_WIDTH = 800, DEMO_HEIGHT = 600;

// One layer of the scene: its path, its picture file (none for the group), place, size and priority.
struct DemoLayer {
    const char* path;
    const char* file;
    int32_t x, y;
    int32_t width, height;  // the group's canvas; a picture's own size
    int32_t priority;
    int32_t blendMode;
};

// In drawing order within each parent: the background, the group and its three children (the last a
// transparent picture the message text is typed into), the glow (added to what is below it) and the
// sprite (drawn with its alpha).
extern const DemoLayer DEMO_BACKGROUND, DEMO_GROUP, DEMO_GROUP_STAR, DEMO_GROUP_TILE, DEMO_GROUP_TEXT, DEMO_GLOW,
    DEMO_SPRITE;

// The star's unturned picture, hidden, from which the star is turned a quarter turn each second
// (DEMO_FRAMES_PER_TURN frames) through the image-operation command; and the tile's copy scaled by the
// bicubic scaler to its size here, placed beside the group.
extern const DemoLayer DEMO_STAR_SOURCE, DEMO_TILE_COPY;
constexpr int32_t DEMO_FRAMES_PER_TURN = 60;
// The star's angle in the pass that sees `frame` in the frame counter: 0, 90, 180 or 270.
int32_t DemoStarAngle(int64_t frame);

// The line of message text the demo types into DEMO_GROUP_TEXT (Shift-JIS, 2-byte characters only), one
// character a frame in its first frames while the sprite moves, in text slot 0's default style (size 20,
// cell 20, white, smooth, cells replaced). The pass that sees `frame` in the frame counter shows its first
// DemoShownCharacters(frame) characters.
extern const char DEMO_MESSAGE[];
constexpr int DEMO_MESSAGE_CHARACTERS = 10;
int DemoShownCharacters(int64_t frame);

// The frame counter variable; the sprite's x in the pass that sees `frame` in it.
constexpr uint16_t DEMO_FRAME_VAR = 1000;
constexpr int32_t DEMO_SPRITE_STEP = 4, DEMO_SPRITE_RANGE = 640;
int32_t DemoSpriteX(int64_t frame);

// The picture files of the scene, by file name.
struct DemoFile {
    std::string name;
    Bytes bytes;
};
std::vector<DemoFile> DemoPictures();

// The tune: eight notes of a quarter second each, 16-bit stereo at 44.1 kHz, faded in over
// DEMO_TUNE_FADE_MS when the scene is built, at full volume, looping for ever.
constexpr int32_t DEMO_TUNE_RATE = 44100, DEMO_TUNE_FADE_MS = 1000;
// Its samples, interleaved left and right; and the WAV file "tune.wav" that holds them.
std::vector<int16_t> DemoTuneSamples();
DemoFile DemoTune();

CompiledProject DemoProject();
