// The real program on the bundled demo game, headless: the backend writes chosen presented frames of the
// main window and then closes it as the user would. Each frame is compared, pixel for pixel, with the
// scene worked out from the demo's own pictures and the drawing rules (tests/support/demo_scene.h), with
// the characters of the message text typed so far and the star turned as far as the frame counter says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/fonts.h"
#include "tests/support/demo_project.h"
#include "tests/support/demo_scene.h"
#include "tests/support/game_folder.h"
#include "tests/support/game_pictures.h"
#include "tests/support/program_run.h"

namespace {

namespace fs = std::filesystem;

// Present numbers to capture. The first frame is presented twice, by the frame and by the redraw when
// the window is first shown, so present n shows the pass that saw frame counter n - 2. The later ones
// show the star at each of its four angles (a quarter turn each second); the last is past the sprite's
// wrap back to the left.
const std::vector<int> CAPTURED = {2, 3, 7, 41, 92, 172, 212};
int CounterOfPresent(int present) { return present - 2; }

SceneColour At(const PpmFrame& frame, int x, int y)
{
    const uint8_t* p = frame.At(x, y);
    return {p[2], p[1], p[0]};
}

class DemoEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const fs::directory_entry& entry : fs::directory_iterator(ORVANE_DEMO_GAME))
            fs::copy(entry.path(), fs::path(folder_.native) / entry.path().filename(), fs::copy_options::recursive);
    }
    void TearDown() override { FontsClose(); }
    // Runs the program in the copied folder until the backend has closed its window; the exit status.
    int Run()
    {
        ProgramRun run;
        run.program = ORVANE_BINARY;
        run.tag = "demo";
        run.report = false;
        run.capture = "present";
        for (int n : CAPTURED) run.captureAt += (run.captureAt.empty() ? "" : ",") + std::to_string(n);
        run.audioWav = "mixed.wav";
        result_ = RunProgram(folder_, run);
        return result_.status;
    }

    void ExpectTheTuneInTheOutput();

    GameFolder folder_{false};
    ProgramResult result_;
    DemoScenePictures pictures_;
};

TEST_F(DemoEndToEndTest, PresentedFramesShowTheSceneWithTheSpriteMovingAStepAFrameAndTheTextTyped)
{
    ASSERT_EQ(Run(), 0) << "the run ends when the backend closes the window after the last capture";
    ASSERT_EQ(LoadDemoScenePictures(folder_, &pictures_), "");
    for (int present : CAPTURED) {
        SCOPED_TRACE("present " + std::to_string(present));
        PpmFrame frame;
        ASSERT_TRUE(result_.Frame(present, &frame));
        ASSERT_EQ(frame.width, DEMO_WIDTH);
        ASSERT_EQ(frame.height, DEMO_HEIGHT);
        const int spriteX = DemoSpriteX(CounterOfPresent(present));
        pictures_.text = DemoSceneText(DemoShownCharacters(CounterOfPresent(present)));
        TurnDemoStar(&pictures_, DemoStarAngle(CounterOfPresent(present)));
        EXPECT_EQ(DemoSceneDifferences(pictures_, spriteX, [&](int x, int y) { return At(frame, x, y); }), "");
        // Points that name a rule when the comparison fails: the group's empty canvas and the star's
        // transparent corner are black, the glow's middle brightens the background.
        EXPECT_EQ(At(frame, DEMO_GROUP.x + DEMO_GROUP.width - 2, DEMO_GROUP.y + 2), SceneColour{});
        EXPECT_EQ(At(frame, DEMO_GROUP.x + DEMO_GROUP_STAR.x, DEMO_GROUP.y + DEMO_GROUP_STAR.y), SceneColour{});
        const int cx = DEMO_GLOW.x + DEMO_GLOW.width / 2, cy = DEMO_GLOW.y + DEMO_GLOW.height / 2;
        const uint8_t* under = PictureBytes(pictures_.background, cx, cy);
        const uint8_t* glow = PictureBytes(pictures_.glow, cx - DEMO_GLOW.x, cy - DEMO_GLOW.y);
        EXPECT_EQ(At(frame, cx, cy), (SceneColour{std::min(255, under[0] + glow[0]),
                                                 std::min(255, under[1] + glow[1]),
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
