#include "tests/support/demo_project.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "tests/support/script_assembler.h"
#include "tests/support/wav_writer.h"

const DemoLayer DEMO_BACKGROUND = {"bg", "bg.png", 0, 0, DEMO_WIDTH, DEMO_HEIGHT, 1, 0};
const DemoLayer DEMO_GROUP = {"panel/", nullptr, 60, 380, 260, 180, 2, 0};
const DemoLayer DEMO_GROUP_STAR = {"panel/star", "star.gif", 24, 24, 64, 64, 1, 0};
const DemoLayer DEMO_GROUP_TILE = {"panel/tile", "tile.bmp", 150, 60, 80, 80, 2, 0};
const DemoLayer DEMO_GROUP_TEXT = {"panel/text", "textbox.png", 8, 150, 244, 24, 3, 0};
const DemoLayer DEMO_GLOW = {"glow", "glow.jpg", 560, 60, 160, 160, 3, 1};
const DemoLayer DEMO_SPRITE = {"sprite", "sprite.png", 40, 240, 96, 96, 4, 0};
const DemoLayer DEMO_STAR_SOURCE = {"starsource", "star.gif", 0, 0, 64, 64, 1, 0};
const DemoLayer DEMO_TILE_COPY = {"tilecopy", nullptr, 620, 420, 120, 120, 5, 0};

const char DEMO_MESSAGE[] = "ようこそデモの世界へ";

int32_t DemoStarAngle(int64_t frame) { return int32_t(frame / DEMO_FRAMES_PER_TURN % 4 * 90); }

int DemoShownCharacters(int64_t frame) { return int(std::min<int64_t>(frame, DEMO_MESSAGE_CHARACTERS)); }

int32_t DemoSpriteX(int64_t frame)
{
    return DEMO_SPRITE.x + int32_t(frame * DEMO_SPRITE_STEP % DEMO_SPRITE_RANGE);
}

namespace {

// A gradient from left to right in red and top to bottom in green over a checkerboard of two blues.
Bytes Background()
{
    PngImage png;
    png.width = uint32_t(DEMO_WIDTH);
    png.height = uint32_t(DEMO_HEIGHT);
    for (int y = 0; y < DEMO_HEIGHT; y++)
        for (int x = 0; x < DEMO_WIDTH; x++)
            png.data.insert(png.data.end(), {uint8_t(x * 255 / (DEMO_WIDTH - 1)), uint8_t(y * 255 / (DEMO_HEIGHT - 1)),
                                             uint8_t((x / 50 + y / 50) % 2 ? 160 : 64)});
    return BuildPng(png);
}

// A yellow diamond with an orange rim; index 0 is transparent.
Bytes Star()
{
    GifFile gif;
    gif.width = gif.height = uint16_t(DEMO_GROUP_STAR.width);
    gif.globalPalette = {0x000000, 0xFFD020, 0xFF8000, 0x000000};
    GifImageSpec image;
    image.width = image.height = gif.width;
    image.minCodeSize = 2;
    image.control = true;
    image.transparent = true;
    image.transparentIndex = 0;
    const int half = gif.width / 2;
    for (int y = 0; y < gif.height; y++)
        for (int x = 0; x < gif.width; x++) {
            const int d = std::abs(x - half) + std::abs(y - half);
            image.indices.push_back(d <= 22 ? 1 : d <= 28 ? 2 : 0);
        }
    gif.images.push_back(image);
    return BuildGif(gif);
}

// Diagonal stripes of blue and cyan.
Bytes Tile()
{
    BmpImage bmp;
    bmp.width = DEMO_GROUP_TILE.width;
    bmp.height = DEMO_GROUP_TILE.height;
    for (int y = 0; y < bmp.height; y++)
        for (int x = 0; x < bmp.width; x++) bmp.pixels.push_back((x + y) / 10 % 2 ? 0x2040C0u : 0x30D0E0u);
    return BuildBmp(bmp);
}

// A warm light fading to black at its edge, to be added to the picture below it.
Bytes Glow()
{
    const int side = DEMO_GLOW.width, half = side / 2;
    Bytes rgb;
    for (int y = 0; y < side; y++)
        for (int x = 0; x < side; x++) {
            const double d = std::hypot(x - half + 0.5, y - half + 0.5);
            const int v = std::max(0, int(255 - d * 255 / half));
            rgb.insert(rgb.end(), {uint8_t(v), uint8_t(v * 3 / 4), uint8_t(v / 3)});
        }
    return BuildJpeg(uint32_t(side), uint32_t(side), 3, rgb, 95);
}

// A ball whose edge fades out over 8 pixels; the corners are fully transparent.
Bytes Sprite()
{
    PngImage png;
    png.width = png.height = uint32_t(DEMO_SPRITE.width);
    png.colourType = 6;
    const double half = DEMO_SPRITE.width / 2.0;
    for (int y = 0; y < DEMO_SPRITE.height; y++)
        for (int x = 0; x < DEMO_SPRITE.width; x++) {
            const double d = std::hypot(x + 0.5 - half, y + 0.5 - half);
            const int alpha = std::clamp(int((44 - d) * 32), 0, 255);
            png.data.insert(png.data.end(), {uint8_t(40 + x * 2), 120, uint8_t(220 - y), uint8_t(alpha)});
        }
    return BuildPng(png);
}

// A picture with nothing in it: every pixel fully transparent.
Bytes TextBox()
{
    PngImage png;
    png.width = uint32_t(DEMO_GROUP_TEXT.width);
    png.height = uint32_t(DEMO_GROUP_TEXT.height);
    png.colourType = 6;
    png.data.assign(size_t(png.width) * png.height * 4, 0);
    return BuildPng(png);
}

// A note of `hz` with a short rise and fall, so that notes join without clicks.
void AddNote(std::vector<int16_t>& out, double hz, int32_t frames)
{
    constexpr int32_t EDGE = 441;
    for (int32_t i = 0; i < frames; i++) {
        const double edge = std::min({1.0, double(i) / EDGE, double(frames - 1 - i) / EDGE});
        const int16_t v = int16_t(std::lround(7000.0 * edge * std::sin(2 * M_PI * hz * i / DEMO_TUNE_RATE)));
        out.push_back(v);
        out.push_back(v);
    }
}

void CreatePicture(ScriptAssembler& s, const DemoLayer& l)
{
    std::vector<AsmArg> args = {TextArg(0, l.path), TextArg(29, l.file), IntArg(7, l.priority), IntArg(3, l.x),
                                IntArg(4, l.y)};
    if (l.blendMode) args.push_back(IntArg(36, l.blendMode));
    s.Emit(1, args);
}

}  // namespace

std::vector<DemoFile> DemoPictures()
{
    return {{DEMO_BACKGROUND.file, Background()},
            {DEMO_GROUP_STAR.file, Star()},
            {DEMO_GROUP_TILE.file, Tile()},
            {DEMO_GROUP_TEXT.file, TextBox()},
            {DEMO_GLOW.file, Glow()},
            {DEMO_SPRITE.file, Sprite()}};
}

std::vector<int16_t> DemoTuneSamples()
{
    static const double NOTES[] = {523.25, 587.33, 659.25, 783.99, 659.25, 587.33, 523.25, 392.00};
    std::vector<int16_t> samples;
    for (double hz : NOTES) AddNote(samples, hz, DEMO_TUNE_RATE / 4);
    return samples;
}

DemoFile DemoTune()
{
    std::vector<uint8_t> pcm;
    for (int16_t v : DemoTuneSamples()) pcm.insert(pcm.end(), {uint8_t(uint16_t(v)), uint8_t(uint16_t(v) >> 8)});
    return {"tune.wav", BuildWav({1, 2, uint32_t(DEMO_TUNE_RATE), 16, pcm})};
}

CompiledProject DemoProject()
{
    CompiledProject project;
    ScriptAssembler s;
    s.Label("SYSTEM_START");
    CreatePicture(s, DEMO_BACKGROUND);
    s.Emit(1, {TextArg(0, DEMO_GROUP.path), IntArg(5, DEMO_GROUP.width), IntArg(6, DEMO_GROUP.height),
               IntArg(7, DEMO_GROUP.priority), IntArg(3, DEMO_GROUP.x), IntArg(4, DEMO_GROUP.y)});
    CreatePicture(s, DEMO_GROUP_STAR);
    CreatePicture(s, DEMO_GROUP_TILE);
    s.Emit(1, {TextArg(0, DEMO_STAR_SOURCE.path), TextArg(29, DEMO_STAR_SOURCE.file), IntArg(7, DEMO_STAR_SOURCE.priority),
               IntArg(1, 0)});
    // The tile's bicubic copy (image operation, selector 20), then placed.
    s.Emit(2, {TextArg(0, DEMO_GROUP_TILE.path), TextArg(1, DEMO_TILE_COPY.path), IntArg(20, 1),
               IntArg(10, DEMO_TILE_COPY.width), IntArg(11, DEMO_TILE_COPY.height)});
    s.Emit(1, {TextArg(0, DEMO_TILE_COPY.path), IntArg(7, DEMO_TILE_COPY.priority), IntArg(3, DEMO_TILE_COPY.x),
               IntArg(4, DEMO_TILE_COPY.y)});
    CreatePicture(s, DEMO_GROUP_TEXT);
    CreatePicture(s, DEMO_GLOW);
    CreatePicture(s, DEMO_SPRITE);
    // The message text goes into the text box; a block ends with nothing after its text.
    s.Emit(80, {TextArg(0, DEMO_GROUP_TEXT.path), IntArg(17, 0), IntArg(18, 0), IntArg(19, 0)});
    s.Emit(72, {TextArg(0, "tune"), TextArg(2, "tune"), IntArg(3, 1), IntArg(5, DEMO_TUNE_FADE_MS)});
    // x := first x + frame * step % range, then one frame.
    const ExprCode x = ExprCode()
                           .Var(DEMO_FRAME_VAR)
                           .Num(DEMO_SPRITE_STEP)
                           .Op('*')
                           .Num(DEMO_SPRITE_RANGE)
                           .Op('%')
                           .Num(DEMO_SPRITE.x)
                           .Op('+');
    // The first frames each type one character: a block of it, whose end stands in for the frame's wait (the
    // block is shown at the start of the next frame, and the script runs on in it).
    for (int c = 0; c < DEMO_MESSAGE_CHARACTERS; c++) {
        const std::vector<uint8_t> character(DEMO_MESSAGE + 2 * c, DEMO_MESSAGE + 2 * c + 2);
        s.Emit(1, {TextArg(0, DEMO_SPRITE.path), ExprArg(3, x)}).Add(DEMO_FRAME_VAR, 1);
        s.Emit(91, {ExprArg(0, ExprCode().Raw(character))}).Emit(64);
    }
    // The star turned from its source by (frame / frames per turn mod 4) x 90 degrees (selector 23, the
    // uncovered pixels cleared).
    const ExprCode angle =
        ExprCode().Var(DEMO_FRAME_VAR).Num(DEMO_FRAMES_PER_TURN).Op('/').Num(4).Op('%').Num(90).Op('*');
    s.Loop(-1)
        .Emit(2, {TextArg(0, DEMO_STAR_SOURCE.path), TextArg(1, DEMO_GROUP_STAR.path), IntArg(23, 1), ExprArg(4, angle)})
        .Emit(1, {TextArg(0, DEMO_SPRITE.path), ExprArg(3, x)})
        .Add(DEMO_FRAME_VAR, 1)
        .Wait(1)
        .EndLoop();
    project.scripts.push_back(s.Build());
    for (LabelDef label : s.labels) project.labels.labels.push_back(label);
    project.list.entries.push_back({0, "start.txt"});
    InitialValue frames;
    frames.id = DEMO_FRAME_VAR;
    project.initialValues.push_back(frames);
    return project;
}
