// The real program on the bundled demo game, headless: the backend writes chosen presented frames of the
// main window and then closes it as the user would. Each frame is compared, pixel for pixel, with the
// scene worked out here from the demo's own pictures (decoded by the engine's loader) and the drawing
// rules: opaque pictures copied, the glow added byte by byte with saturation, the group drawn opaque over
// its parent from a canvas that starts black, and pictures with alpha drawn by the alpha kernel of the
// processor's vector level, which the demo's settings choose: pixels in an aligned pair (8 bytes at an
// 8-byte address) take min(255, s * (256 * sA + sR) / 65536 + d * (256 * (255 - sA) + sR) / 65536), where
// sR is the source pixel's red byte, and a single pixel at either end of a row takes
// d + (((s - d) * (sA + 1)) >> 8). The message text's layer in the group starts fully transparent (the
// neutral 0x00808080) and shows in its first cells the characters typed so far, each drawn by the smooth
// blit from the glyph the fonts module renders for text slot 0's face at four times the size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "graphics/image_decode.h"
#include "platform/fonts.h"
#include "tests/support/child_process.h"
#include "tests/support/demo_project.h"
#include "tests/support/game_folder.h"
#include "tests/support/game_pictures.h"
#include "tests/support/glyph_reference.h"

namespace {

namespace fs = std::filesystem;

// Present numbers to capture. The first frame is presented twice, by the frame and by the redraw when
// the window is first shown, so present n shows the pass that saw frame counter n - 2. The last one is
// past the sprite's wrap back to the left.
const std::vector<int> CAPTURED = {2, 3, 7, 41, 172};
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

// The message text's layer: BGRA pixels of DEMO_GROUP_TEXT's size.
using TextImage = std::vector<uint8_t>;

// The first `shown` characters of the demo's line: each glyph rendered 80 pixels high into a 128 x 128
// bitmap, reduced over 4 x 4 sub-pixels into a white 20 x 20 cell with the coverage as alpha; the cells
// follow one another by the measured width.
TextImage DemoText(int shown)
{
    const int width = DEMO_GROUP_TEXT.width, height = DEMO_GROUP_TEXT.height, size = 20;
    TextImage image(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < image.size(); i += 4) image[i] = image[i + 1] = image[i + 2] = 0x80;
    const SlotFace face = DefaultSlotFace();
    int pen = 0;
    for (int c = 0; c < shown; c++) {
        const SmoothCell cell = DrawSmoothCell(face, std::string_view(DEMO_MESSAGE + 2 * c, 2), size);
        for (int j = 0; j < size; j++)
            for (int i = 0; i < size; i++) {
                uint8_t* p = image.data() + (size_t(j) * size_t(width) + size_t(pen + i)) * 4;
                p[0] = p[1] = p[2] = 255;
                p[3] = cell.alpha[size_t(j) * size_t(size) + size_t(i)];
            }
        pen += cell.advance;
    }
    return image;
}

// What the scene shows at (x, y) when the sprite is at spriteX and the text layer holds `text`.
Bgr Expected(const ScenePictures& pictures, const TextImage& text, int x, int y, int spriteX)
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
        if (Inside(DEMO_GROUP_TEXT, gx, gy)) {
            const size_t at = size_t(gy - DEMO_GROUP_TEXT.y) * size_t(DEMO_GROUP_TEXT.width) + size_t(gx - DEMO_GROUP_TEXT.x);
            d = Over(d, text.data() + at * 4, gx, DEMO_GROUP_TEXT.x, DEMO_GROUP_TEXT.x + DEMO_GROUP_TEXT.width);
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
        FontsClose();
    }

    // Runs the program in the copied folder until the backend has closed its window; the exit status.
    int Run()
    {
        const std::string program = CopyProgramInto(folder_, ORVANE_BINARY);
        std::string at;
        for (int n : CAPTURED) at += (at.empty() ? "" : ",") + std::to_string(n);
        setenv("ORVANE_HEADLESS_CAPTURE", (folder_.native + "present").c_str(), 1);
        setenv("ORVANE_HEADLESS_CAPTURE_AT", at.c_str(), 1);
        UseOwnInstanceNamespace("demo");
        const int pid = StartChild({program});
        const int status = pid > 0 ? WaitChild(pid, 120000) : -2;
        if (status == -1) KillChild(pid);
        unsetenv("ORVANE_HEADLESS_CAPTURE");
        unsetenv("ORVANE_HEADLESS_CAPTURE_AT");
        return status;
    }

    GameFolder folder_{false};
    ScenePictures pictures_;
};

TEST_F(DemoEndToEndTest, PresentedFramesShowTheSceneWithTheSpriteMovingAStepAFrameAndTheTextTyped)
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
        const TextImage text = DemoText(DemoShownCharacters(CounterOfPresent(present)));
        int wrong = 0;
        for (int y = 0; y < DEMO_HEIGHT; y++)
            for (int x = 0; x < DEMO_WIDTH; x++) {
                const Bgr want = Expected(pictures_, text, x, y, spriteX), got = frame.At(x, y);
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
}

}  // namespace
