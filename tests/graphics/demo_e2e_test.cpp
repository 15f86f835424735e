// The real program on the bundled demo game, headless: the backend writes chosen presented frames of the
// main window and then closes it as the user would. Each frame is compared, pixel for pixel, with the
// scene worked out here from the demo's own pictures (decoded by the engine's loader) and the drawing
// rules: opaque pictures copied, the glow added byte by byte with saturation, the group drawn opaque over
// its parent from a canvas that starts black, and pictures with alpha drawn by the alpha kernel of the
// processor's vector level, which the demo's settings choose: pixels in an aligned pair (8 bytes at an
// 8-byte address) take min(255, s * (256 * sA + sR) / 65536 + d * (256 * (255 - sA) + sR) / 65536), where
// sR is the source pixel's red byte, and a single pixel at either end of a row takes
// d + (((s - d) * (sA + 1)) >> 8).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "graphics/image_decode.h"
#include "tests/support/child_process.h"
#include "tests/support/demo_project.h"
#include "tests/support/game_folder.h"
#include "tests/support/game_pictures.h"

namespace {

namespace fs = std::filesystem;

// Present numbers to capture. The first frame is presented twice, by the frame and by the redraw when
// the window is first shown, so present n shows the pass that saw frame counter n - 2. The last one is
// past the sprite's wrap back to the left.
const std::vector<int> CAPTURED = {2, 3, 41, 172};
int CounterOfPresent(int present) { return present - 2; }

struct Bgr {
    int b = 0, g = 0, r = 0;
    bool operator==(const Bgr&) const = default;
};

// The demo's pictures as the engine decodes them.
struct ScenePictures {
    LayerRecord background, star, tile, glow, sprite;
};

struct Frame {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    Bgr At(int x, int y) const
    {
        const uint8_t* p = rgb.data() + (size_t(y) * size_t(width) + size_t(x)) * 3;
        return {p[2], p[1], p[0]};
    }
};

bool ReadPpm(const std::string& path, Frame* frame)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int max = 0;
    if (!(in >> magic >> frame->width >> frame->height >> max) || magic != "P6" || max != 255) return false;
    in.get();
    frame->rgb.resize(size_t(frame->width) * size_t(frame->height) * 3);
    return bool(in.read(reinterpret_cast<char*>(frame->rgb.data()), std::streamsize(frame->rgb.size())));
}

bool Inside(const DemoLayer& l, int x, int y) { return x >= l.x && y >= l.y && x < l.x + l.width && y < l.y + l.height; }

int AlphaSingle(int d, int s, int a) { return d + (((s - d) * (a + 1)) >> 8); }
int AlphaPaired(int d, int s, int a, int red) { return std::min(255, s * (256 * a + red) / 65536 + d * (256 * (255 - a) + red) / 65536); }

// A picture with alpha drawn over d at canvas column x, its row covering columns [left, right) of a
// canvas whose rows start at 8-byte addresses.
Bgr Over(Bgr d, const uint8_t* s, int x, int left, int right)
{
    const bool paired = x % 2 == 0 ? x + 1 < right : x - 1 >= left;
    if (!paired) return {AlphaSingle(d.b, s[0], s[3]), AlphaSingle(d.g, s[1], s[3]), AlphaSingle(d.r, s[2], s[3])};
    return {AlphaPaired(d.b, s[0], s[3], s[2]), AlphaPaired(d.g, s[1], s[3], s[2]), AlphaPaired(d.r, s[2], s[3], s[2])};
}

// What the scene shows at (x, y) when the sprite is at spriteX.
Bgr Expected(const ScenePictures& pictures, int x, int y, int spriteX)
{
    const uint8_t* bg = PictureBytes(pictures.background, x, y);
    Bgr d{bg[0], bg[1], bg[2]};
    if (Inside(DEMO_GROUP, x, y)) {
        const int gx = x - DEMO_GROUP.x, gy = y - DEMO_GROUP.y;
        d = {};
        if (Inside(DEMO_GROUP_STAR, gx, gy))
            d = Over(d, PictureBytes(pictures.star, gx - DEMO_GROUP_STAR.x, gy - DEMO_GROUP_STAR.y), gx,
                     DEMO_GROUP_STAR.x, DEMO_GROUP_STAR.x + DEMO_GROUP_STAR.width);
        if (Inside(DEMO_GROUP_TILE, gx, gy)) {
            const uint8_t* s = PictureBytes(pictures.tile, gx - DEMO_GROUP_TILE.x, gy - DEMO_GROUP_TILE.y);
            d = {s[0], s[1], s[2]};
        }
    }
    if (Inside(DEMO_GLOW, x, y)) {
        const uint8_t* s = PictureBytes(pictures.glow, x - DEMO_GLOW.x, y - DEMO_GLOW.y);
        d = {std::min(255, d.b + s[0]), std::min(255, d.g + s[1]), std::min(255, d.r + s[2])};
    }
    DemoLayer sprite = DEMO_SPRITE;
    sprite.x = spriteX;
    if (Inside(sprite, x, y))
        d = Over(d, PictureBytes(pictures.sprite, x - spriteX, y - sprite.y), x, spriteX, spriteX + sprite.width);
    return d;
}

void LoadPictures(GameFolder& folder, ScenePictures* pictures)
{
    const std::pair<const DemoLayer*, LayerRecord*> all[] = {{&DEMO_BACKGROUND, &pictures->background},
                                                             {&DEMO_GROUP_STAR, &pictures->star},
                                                             {&DEMO_GROUP_TILE, &pictures->tile},
                                                             {&DEMO_GLOW, &pictures->glow},
                                                             {&DEMO_SPRITE, &pictures->sprite}};
    for (const auto& [l, image] : all) {
        EXPECT_EQ(LoadGamePicture(folder, l->file, image), 0) << l->file;
        EXPECT_EQ(image->width, l->width) << l->file;
        EXPECT_EQ(image->height, l->height) << l->file;
    }
}

class DemoEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const fs::directory_entry& entry : fs::directory_iterator(ORVANE_DEMO_GAME))
            fs::copy(entry.path(), fs::path(folder_.native) / entry.path().filename(), fs::copy_options::recursive);
    }
    void TearDown() override
    {
        FreeGifFrames(&pictures_.star);
    }

    // Runs the program in the copied folder until the backend has closed its window; the exit status.
    int Run()
    {
        const std::string program = CopyProgramInto(folder_, ORVANE_BINARY);
        std::string at;
        for (int n : CAPTURED) at += (at.empty() ? "" : ",") + std::to_string(n);
        setenv("ORVANE_HEADLESS_CAPTURE", (folder_.native + "present").c_str(), 1);
        setenv("ORVANE_HEADLESS_CAPTURE_AT", at.c_str(), 1);
        setenv("ORVANE_HEADLESS_AUDIO_WAV", (folder_.native + "mixed.wav").c_str(), 1);
        UseOwnInstanceNamespace("demo");
        const int pid = StartChild({program});
        const int status = pid > 0 ? WaitChild(pid, 120000) : -2;
        if (status == -1) KillChild(pid);
        unsetenv("ORVANE_HEADLESS_CAPTURE");
        unsetenv("ORVANE_HEADLESS_CAPTURE_AT");
        unsetenv("ORVANE_HEADLESS_AUDIO_WAV");
        return status;
    }

    void ExpectTheTuneInTheOutput();

    GameFolder folder_{false};
    ScenePictures pictures_;
};

TEST_F(DemoEndToEndTest, PresentedFramesShowTheSceneWithTheSpriteMovingAStepAFrame)
{
    ASSERT_EQ(Run(), 0) << "the run ends when the backend closes the window after the last capture";
    LoadPictures(folder_, &pictures_);
    ASSERT_FALSE(HasFailure());
    for (int present : CAPTURED) {
        SCOPED_TRACE("present " + std::to_string(present));
        Frame frame;
        ASSERT_TRUE(ReadPpm(folder_.native + "present" + std::to_string(present) + ".ppm", &frame));
        ASSERT_EQ(frame.width, DEMO_WIDTH);
        ASSERT_EQ(frame.height, DEMO_HEIGHT);
        const int spriteX = DemoSpriteX(CounterOfPresent(present));
        int wrong = 0;
        for (int y = 0; y < DEMO_HEIGHT; y++)
            for (int x = 0; x < DEMO_WIDTH; x++) {
                const Bgr want = Expected(pictures_, x, y, spriteX), got = frame.At(x, y);
                if (got == want) continue;
                if (++wrong <= 5)
                    ADD_FAILURE() << "(" << x << ", " << y << ") shows B G R " << got.b << " " << got.g << " "
                                  << got.r << ", the scene " << want.b << " " << want.g << " " << want.r;
            }
        EXPECT_EQ(wrong, 0) << "pixels that differ from the scene, sprite at x " << spriteX;
        // Points that name a rule when the comparison fails: the group's empty canvas and the star's
        // transparent corner are black, the glow's middle brightens the background.
        EXPECT_EQ(frame.At(DEMO_GROUP.x + DEMO_GROUP.width - 2, DEMO_GROUP.y + 2), Bgr{});
        EXPECT_EQ(frame.At(DEMO_GROUP.x + DEMO_GROUP_STAR.x, DEMO_GROUP.y + DEMO_GROUP_STAR.y), Bgr{});
        const int cx = DEMO_GLOW.x + DEMO_GLOW.width / 2, cy = DEMO_GLOW.y + DEMO_GLOW.height / 2;
        const uint8_t* under = PictureBytes(pictures_.background, cx, cy);
        const uint8_t* glow = PictureBytes(pictures_.glow, cx - DEMO_GLOW.x, cy - DEMO_GLOW.y);
        EXPECT_EQ(frame.At(cx, cy), (Bgr{std::min(255, under[0] + glow[0]), std::min(255, under[1] + glow[1]),
                                         std::min(255, under[2] + glow[2])}));
    }
    ExpectTheTuneInTheOutput();
}

// The run's mixed output: once the fade-in is over it is the tune itself, looping, from the frame it
// started at (found by matching a stretch of it).
void DemoEndToEndTest::ExpectTheTuneInTheOutput()
{
    std::ifstream in(folder_.native + "mixed.wav", std::ios::binary);
    const std::vector<uint8_t> wav((std::istreambuf_iterator<char>(in)), {});
    std::vector<int16_t> out;
    for (size_t at = 44; at + 2 <= wav.size(); at += 2) out.push_back(int16_t(wav[at] | wav[at + 1] << 8));
    const std::vector<int16_t> tune = DemoTuneSamples();
    const size_t tuneFrames = tune.size() / 2, frames = out.size() / 2;
    const size_t steady = size_t(DEMO_TUNE_RATE) * (DEMO_TUNE_FADE_MS + 300) / 1000;
    ASSERT_GT(frames, steady + size_t(DEMO_TUNE_RATE)) << "the output covers more than the fade-in";
    auto matches = [&](size_t start, size_t from, size_t to) {
        for (size_t f = from; f < to; f++)
            for (size_t c = 0; c < 2; c++)
                if (out[f * 2 + c] != tune[((f - start) % tuneFrames) * 2 + c]) return false;
        return true;
    };
    size_t start = 0;
    while (start < steady - 4410 && !matches(start, steady, steady + 4410)) start++;
    ASSERT_LT(start, steady - 4410) << "the tune is not in the output after its fade-in";
    EXPECT_LT(start, size_t(DEMO_TUNE_RATE) / 10) << "it starts in the first frames";
    // It plays on, looping, until the run ends (the quit silences it in the last passes).
    size_t heard = steady;
    while (heard < frames && matches(start, heard, heard + 1)) heard++;
    EXPECT_GT(heard + size_t(DEMO_TUNE_RATE) / 10, frames) << "the tune stops " << (frames - heard) * 1000 / DEMO_TUNE_RATE
                                                           << " ms before the end of the output";
    EXPECT_GT(heard - start, tuneFrames + size_t(DEMO_TUNE_RATE) / 10) << "it looped";
}

}  // namespace
