// The real program, headless, drawing on the OpenGL device with drawing method 1 (level 2: 1:1 is exact):
// a script shows a picture in the left half of a 128 x 30 game, waits a frame, pastes the picture into a
// layer's GPU tiles (image operation selector 52) and captures the screen into a layer placed at x 64
// (layer command argument 13). The capture holds the last presented screen, so the next frame shows the
// picture in both halves; the run shows no box and presents every frame on the device. Headless, and on
// the sdl backend under an X server of the test's own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/layer.h"
#include "tests/support/config_writers.h"
#include "tests/support/game_folder.h"
#include "tests/support/game_pictures.h"
#include "tests/support/image_writers.h"
#include "tests/support/program_run.h"
#include "tests/support/project_writer.h"
#include "tests/support/script_assembler.h"
#include "tests/support/xvfb_display.h"

namespace {

constexpr int32_t PIC_W = 64, PIC_H = 30, GAME_W = 128;  // the narrowest game

Bytes Picture(int w, int h, uint8_t shift)
{
    PngImage png;
    png.width = w;
    png.height = h;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            png.data.insert(png.data.end(), {uint8_t(20 + x * 3 + shift), uint8_t(240 - y * 7), uint8_t((x * y * 11) & 255)});
    return BuildPng(png);
}

void WriteGame(GameFolder& folder)
{
    folder.Write("p.png", Picture(PIC_W, PIC_H, 0));
    folder.Write("q.png", Picture(8, 8, 100));
    ScriptAssembler s;
    s.Label("SYSTEM_START");
    s.Emit(1, {TextArg(0, "bg"), TextArg(29, "p.png"), IntArg(7, 1), IntArg(3, 0), IntArg(4, 0)});
    s.Wait(1);
    // The tiles' layer takes its size from a picture of its own, outside the game's area.
    s.Emit(1, {TextArg(0, "sprite"), TextArg(29, "p.png"), IntArg(7, 3), IntArg(3, 1000), IntArg(4, 0)});
    s.Emit(2, {TextArg(0, "bg"), TextArg(1, "sprite"), IntArg(52, 1)});
    // A new layer needs a picture: the capture replaces it.
    s.Emit(1, {TextArg(0, "shot"), TextArg(29, "q.png"), IntArg(7, 2), IntArg(3, PIC_W), IntArg(4, 0), IntArg(13, 1)});
    s.Loop(5).Wait(1).EndLoop();
    s.Exit();
    WriteProject(folder, OneScriptProject(s));
    ProjectConfigFile config;
    config.width = GAME_W;
    config.height = PIC_H;
    config.sound = 0;
    WriteProjectConfig(folder, config);
    std::vector<uint32_t> words = NeutralEngineSettingWords();
    words[8] = 1;  // GPU drawing at level 2
    WriteEngineSettings(folder, words);
}

// Runs the game on the backend with presents 1 to 8 captured (the game ends itself) and checks the run.
void RunAndCheck(const char* backend)
{
    GameFolder folder{false};
    WriteGame(folder);
    LayerRecord picture;
    ASSERT_EQ(LoadGamePicture(folder, "p.png", &picture), 0);
    ProgramRun run;
    run.program = ORVANE_BINARY;
    run.tag = "gpu-script";
    run.limitMs = 240000;
    run.backend = backend;
    run.capture = "frame";
    run.captureAt = "1,2,3,4,5,6,7,8,1000000";
    // On sdl, libdbus keeps a block of its bus connection's until exit; the leak checker is told so.
    run.leakRules = "leak:libdbus-1.so\n";
    run.environment = {{"LIBGL_ALWAYS_SOFTWARE", "1"}, {"LP_NUM_THREADS", "2"}};
    const ProgramResult result = RunProgram(folder, run);
    ASSERT_EQ(result.status, 0);
    const RunReport& report = result.report;
    ASSERT_TRUE(report.complete);
    for (const ReportedDialog& d : report.dialogs) ADD_FAILURE() << "box: " << d.caption << " " << d.text;
    EXPECT_GT(report.presents, 1);
    EXPECT_EQ(report.gpuPresents, report.presents);
    EXPECT_FALSE(report.gpuRenderer.empty());
    // Present 1 is the first frame's; the last is the capture's frame (nothing changes after it; a redraw
    // that the window's showing asks for may come in between).
    PpmFrame before, after;
    ASSERT_TRUE(result.Frame(1, &before));
    int last = 0;
    for (int n = 2; n <= 8; n++)
        if (result.Frame(n, &after)) last = n;
    ASSERT_GT(last, 1);
    ASSERT_TRUE(result.Frame(last, &after));
    ASSERT_EQ(after.width, GAME_W);
    ASSERT_EQ(after.height, PIC_H);
    int wrong = 0;
    for (int y = 0; y < PIC_H; y++)
        for (int x = 0; x < GAME_W; x++) {
            const uint8_t* p = picture.pixels.get() + (size_t(y) * PIC_W + size_t(x % PIC_W)) * 4;
            const uint8_t* b = before.At(x, y);
            const uint8_t* a = after.At(x, y);
            const bool left = x < PIC_W;
            // Before: the picture, black beside it. After: the picture twice.
            bool ok = (left ? b[0] == p[2] && b[1] == p[1] && b[2] == p[0] : b[0] == 0 && b[1] == 0 && b[2] == 0) &&
                      a[0] == p[2] && a[1] == p[1] && a[2] == p[0];
            if (!ok && wrong++ < 5)
                ADD_FAILURE() << "at (" << x << ", " << y << "): before " << int(b[0]) << "," << int(b[1]) << ","
                              << int(b[2]) << " after " << int(a[0]) << "," << int(a[1]) << "," << int(a[2]);
        }
}

TEST(GpuScriptEndToEnd, ASpritePasteThenACaptureShowsTheLastPresentedScreen) { RunAndCheck("headless"); }

// The same on the sdl backend under an X server of the test's own: the capture and the run report work
// there too.
TEST(GpuScriptEndToEnd, OnSdlUnderXTheCaptureAndTheReportSayTheSame)
{
    ScopedXvfb xvfb("640x480x24");
    if (!xvfb.ok) GTEST_SKIP() << "Xvfb is not installed or does not start";
    RunAndCheck("sdl");
}

}  // namespace
