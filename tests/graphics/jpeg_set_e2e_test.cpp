// The real program, headless, on a game made by the test writers: a background picture, a container
// whose parts carry alpha and one whose parts do not. The script shows a part of each into two layers,
// a frame later another part of the first and the clamped last part of the second. The captured frames
// must equal the scene worked out here from a decode of the members by libjpeg alone, the background's
// own pixels and the alpha kernel's rule (tests/support/demo_scene.h).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/config_writers.h"
#include "tests/support/demo_scene.h"
#include "tests/support/game_folder.h"
#include "tests/support/jpeg_set_writer.h"
#include "tests/support/program_run.h"
#include "tests/support/project_writer.h"
#include "tests/support/script_assembler.h"
#include "jpeg_set_test_support.h"

namespace {

constexpr int WIDTH = 160, HEIGHT = 120;
constexpr uint8_t SLOT_LAYER = 1;
constexpr int32_t A_X = 10, A_Y = 12, B_X = 91, B_Y = 50;

uint32_t BackgroundColour(int x, int y) { return uint32_t((x * 3) & 0xFF) << 16 | uint32_t((y * 2 + x) & 0xFF) << 8 | uint32_t(200 - y); }

// A shown part: the layer's B, G, R, A pixels and its size.
struct Shown {
    int32_t x, y, width, height;
    bool alpha;
    std::vector<uint32_t> pixels;
};

Shown ShownPart(int32_t x, int32_t y, const Bytes& colour, const Bytes* alpha)
{
    const JpegReference c = DecodeJpegReference(colour);
    Shown s{x, y, int32_t(c.width), int32_t(c.height), alpha != nullptr, ExpectedColourPixels(c)};
    if (alpha) {
        const JpegReference a = DecodeJpegReference(*alpha);
        for (size_t i = 0; i < s.pixels.size(); i++) s.pixels[i] = (s.pixels[i] & 0xFFFFFFu) | uint32_t(a.samples[i]) << 24;
    }
    return s;
}

SceneColour SceneAt(const std::vector<Shown>& layers, int x, int y)
{
    const uint32_t bg = BackgroundColour(x, y);
    SceneColour d{int(bg & 0xFF), int(bg >> 8 & 0xFF), int(bg >> 16 & 0xFF)};
    for (const Shown& l : layers) {
        if (x < l.x || y < l.y || x >= l.x + l.width || y >= l.y + l.height) continue;
        const uint32_t p = l.pixels[size_t(y - l.y) * size_t(l.width) + size_t(x - l.x)];
        const uint8_t s[4] = {uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16), uint8_t(p >> 24)};
        d = l.alpha ? AlphaKernelOver(d, s, x, l.x, l.x + l.width) : SceneColour{s[0], s[1], s[2]};
    }
    return d;
}

std::string Differences(const PpmFrame& frame, const std::vector<Shown>& layers)
{
    int count = 0;
    std::string first;
    for (int y = 0; y < HEIGHT; y++)
        for (int x = 0; x < WIDTH; x++) {
            const uint8_t* p = frame.At(x, y);
            const SceneColour want = SceneAt(layers, x, y);
            if (SceneColour{p[2], p[1], p[0]} == want) continue;
            if (count++ < 4)
                first += " (" + std::to_string(x) + "," + std::to_string(y) + ") shows " + std::to_string(p[0]) + "/" +
                         std::to_string(p[1]) + "/" + std::to_string(p[2]) + " for " + std::to_string(want.r) + "/" +
                         std::to_string(want.g) + "/" + std::to_string(want.b);
        }
    return count ? std::to_string(count) + " pixels differ:" + first : "";
}

}  // namespace

TEST(JpegSetEndToEndTest, CapturedFramesShowThePartsOverTheBackground)
{
    GameFolder folder(false);
    BmpImage background;
    background.width = WIDTH;
    background.height = HEIGHT;
    for (int y = 0; y < HEIGHT; y++)
        for (int x = 0; x < WIDTH; x++) background.pixels.push_back(BackgroundColour(x, y));
    folder.Write("bg.bmp", BuildBmp(background));
    BmpImage dot;
    dot.width = dot.height = 2;
    dot.pixels.assign(4, 0xFF00FFu);
    folder.Write("dot.bmp", BuildBmp(dot));

    JpegSetSpec withAlpha;
    withAlpha.alphaFlag = 1;
    withAlpha.parts = {{TestJpeg(40, 30, 3, 1), TestJpeg(40, 30, 1, 2), 0, {}, {}, {}},
                       {TestJpeg(27, 21, 3, 3), TestJpeg(27, 21, 1, 4), 9, {}, {}, {}}};
    withAlpha.storeOrder = {1, 0};
    folder.Write("set\\alpha.dat", BuildJpegSet(withAlpha).bytes);
    JpegSetSpec plain;
    plain.parts = {{TestJpeg(50, 40, 3, 5), {}, 0, {}, {}, {}},
                   {TestJpeg(8, 8, 1, 6), {}, 0, {}, {}, {}},
                   {TestJpeg(33, 29, 3, 7), {}, 0, {}, {}, {}}};
    folder.Write("plain.dat", BuildJpegSet(plain).bytes);

    ScriptAssembler s;
    s.Label("SYSTEM_START");
    s.Emit(SLOT_LAYER, {TextArg(0, "bg"), TextArg(29, "bg.bmp"), IntArg(7, 1)});
    s.Emit(SLOT_LAYER, {TextArg(0, "a"), TextArg(29, "dot.bmp"), IntArg(7, 2), IntArg(3, A_X), IntArg(4, A_Y)});
    s.Emit(SLOT_LAYER, {TextArg(0, "b"), TextArg(29, "dot.bmp"), IntArg(7, 3), IntArg(3, B_X), IntArg(4, B_Y)});
    s.Emit(SLOT_JPEG_SET_SHOW, {TextArg(0, "a"), TextArg(1, "Set/Alpha.DAT"), IntArg(2, 0)});
    s.Emit(SLOT_JPEG_SET_SHOW, {TextArg(0, "b"), TextArg(1, "plain.dat"), IntArg(2, 0)});
    s.Wait(1);
    s.Emit(SLOT_JPEG_SET_SHOW, {TextArg(0, "a"), TextArg(1, "set/alpha.dat"), IntArg(2, 1)});
    s.Emit(SLOT_JPEG_SET_SHOW, {TextArg(0, "b"), TextArg(1, "plain.dat"), IntArg(2, 99)});
    s.Loop(-1).Wait(1).EndLoop();
    WriteProject(folder, OneScriptProject(s));
    ProjectConfigFile config;
    config.width = WIDTH;
    config.height = HEIGHT;
    config.sound = 0;
    WriteProjectConfig(folder, config);
    std::vector<uint32_t> words = NeutralEngineSettingWords();
    words[8] = 2;  // processor drawing, bilinear scaling, as the demo
    words[4] = 1;  // two render workers
    WriteEngineSettings(folder, words);

    ProgramRun run;
    run.program = ORVANE_BINARY;
    run.tag = "jpegset";
    run.limitMs = 60000;
    run.report = false;
    run.capture = "present";
    run.captureAt = "2,3";
    const ProgramResult result = RunProgram(folder, run);
    ASSERT_EQ(result.status, 0);

    const std::vector<std::vector<Shown>> scenes = {
        {ShownPart(A_X, A_Y, withAlpha.parts[0].colour, &withAlpha.parts[0].alpha),
         ShownPart(B_X, B_Y, plain.parts[0].colour, nullptr)},
        {ShownPart(A_X, A_Y, withAlpha.parts[1].colour, &withAlpha.parts[1].alpha),
         ShownPart(B_X, B_Y, plain.parts[2].colour, nullptr)},
    };
    // The first frame is presented twice (by the frame and by the window's first redraw); a frame
    // presents only when its layers changed, so present 3 is the frame of the second shows.
    const int presents[] = {2, 3};
    for (size_t k = 0; k < 2; k++) {
        SCOPED_TRACE("present " + std::to_string(presents[k]));
        PpmFrame frame;
        ASSERT_TRUE(result.Frame(presents[k], &frame));
        ASSERT_EQ(frame.width, WIDTH);
        ASSERT_EQ(frame.height, HEIGHT);
        EXPECT_EQ(Differences(frame, scenes[k]), "");
    }
}
