// The movie and Flash placements and the volume laws, as pure functions over tables of cases.
#include <gtest/gtest.h>

#include <climits>

#include "sound/media_placement.h"
#include "sound/movie.h"

namespace {

// Checks the placement and volume functions against results worked out by hand, with no window,
// movie or sound open. Each placement case joins a script rectangle with a display state built by
// Display, and ExpectRect compares all four sides under the case's name. Display takes game size,
// letterbox offset, scaled size and display size in that order; all are plain int32_t, so a
// swapped pair would still compile.
MediaDisplay Display(int32_t gw, int32_t gh, int32_t lx, int32_t ly, int32_t sw, int32_t sh, int32_t dw, int32_t dh)
{
    MediaDisplay d;
    d.gameWidth = gw, d.gameHeight = gh, d.letterboxX = lx, d.letterboxY = ly;
    d.scaledWidth = sw, d.scaledHeight = sh, d.displayWidth = dw, d.displayHeight = dh;
    return d;
}

void ExpectRect(const MediaRect& got, const MediaRect& want, const char* what)
{
    EXPECT_EQ(got.x, want.x) << what;
    EXPECT_EQ(got.y, want.y) << what;
    EXPECT_EQ(got.w, want.w) << what;
    EXPECT_EQ(got.h, want.h) << what;
}

// Without cover the letterbox offset is added to the position and the size is multiplied by scaled
// over game size: x is 10 + 80 = 90 in the first case, and the width 160 * 640 / 320 = 320 in the
// second.
TEST(MoviePlacement, PlayPlacementsOfBothModes)
{
    struct Case {
        const char* what;
        MediaRect rect;
        MediaDisplay display;
        // With cover the letterbox offset is ignored and the picture is fitted and centred in the
        // display. For 800 x 800 the height is 800 * 480 / 640 = 600 and y is (800 - 600) / 2 =
        // 100.
        bool cover;
        MediaRect want;
    } cases[] = {
        {"letterbox offset, game size", {10, 20, 320, 240}, Display(640, 480, 80, 0, 640, 480, 800, 480), false, {90, 20, 320, 240}},
        {"scaled twice: sizes scale, the position does not", {10, 10, 160, 120}, Display(320, 240, 0, 0, 640, 480, 640, 480), false, {10, 10, 320, 240}},
        {"cover, display taller than the game", {0, 0, 640, 480}, Display(640, 480, 5, 5, 640, 480, 800, 800), true, {0, 100, 800, 600}},
        {"cover, display wider than the game", {0, 0, 640, 480}, Display(640, 480, 5, 5, 640, 480, 1000, 600), true, {100, 0, 800, 600}},
        {"the cover rule only with cover", {0, 0, 640, 480}, Display(640, 480, 5, 5, 640, 480, 1000, 600), false, {5, 5, 640, 480}},
        {"a game side of 0 divides by 1", {1, 2, 3, 4}, Display(0, 0, 0, 0, 10, 10, 10, 10), false, {1, 2, 30, 40}},
        {"a game side of 0 under cover", {0, 0, 3, 4}, Display(0, 0, 0, 0, 10, 10, 10, 10), true, {0, 0, 30, 40}},
        {"sides of 2^31 - 1 are held to i32", {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX}, Display(320, 240, 100, 100, 640, 480, 640, 480), false, {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX}},
    };
    for (const Case& c : cases) ExpectRect(PlayPlacement(c.rect, c.display, c.cover), c.want, c.what);
}

TEST(MoviePlacement, ResizePlacements)
{
    struct Case {
        const char* what;
        MediaRect rect;
        MediaDisplay display;
        // These scale the position only; sizes still follow scaled over game size, as 5 * 4 / 1 =
        // 20 shows with both at 1. Bars are half the unused display: 10 * 2 + (1400 - 1280) / 2 =
        // 80.
        double sx, sy;
        MediaRect want;
    } cases[] = {
        {"twice the size", {10, 20, 320, 240}, Display(640, 480, 0, 0, 1280, 960, 1280, 960), 2, 2, {20, 40, 640, 480}},
        {"with bars left and right", {10, 20, 320, 240}, Display(640, 480, 0, 0, 1280, 960, 1400, 960), 2, 2, {80, 40, 640, 480}},
        {"a game side of 0", {1, 1, 5, 5}, Display(0, 0, 0, 0, 4, 4, 4, 4), 1, 1, {1, 1, 20, 20}},
        {"2^31 - 1 held", {INT32_MAX, 0, INT32_MAX, 0}, Display(1, 1, 0, 0, 4, 4, 4, 4), 4, 4, {INT32_MAX, 0, INT32_MAX, 0}},
    };
    for (const Case& c : cases) ExpectRect(ResizePlacement(c.rect, c.display, c.sx, c.sy), c.want, c.what);
}

// The values fit 4000 * log10(volume / 256) cut toward zero: 1 gives -9632.96 and so -9632.
// Volumes of 0 and below give -10000, those above 256 give 0.
TEST(MovieVolume, GraphAttenuations)
{
    struct Case {
        double volume;
        int32_t want;
    } cases[] = {{0, -10000}, {1, -9632}, {128, -1204}, {256, 0}, {-5, -10000}, {300, 0}};
    for (const Case& c : cases) EXPECT_EQ(DirectShowVolumeOf(c.volume), c.want) << c.volume;
}

// The volume first becomes a level, 128 * 1000 / 256 = 500, and the level an attenuation that fits
// 2000 * log10(500 / 1000) = -602.
TEST(MovieVolume, CommandDrivenLevels)
{
    struct Case {
        int32_t volume, level, attenuation;
    } cases[] = {{0, 0, -10000}, {128, 500, -602}, {256, 1000, 0}, {-3, 0, -10000}, {400, 1000, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(MciLevelOf(c.volume), c.level) << c.volume;
        EXPECT_EQ(MciLevelAttenuation(MciLevelOf(c.volume)), c.attenuation) << c.volume;
    }
    // Levels outside 0 to 1000 are held here too, so the attenuation does not depend on MciLevelOf
    // having done it.
    EXPECT_EQ(MciLevelAttenuation(5000), 0);
    EXPECT_EQ(MciLevelAttenuation(-1), -10000);
}

}  // namespace
