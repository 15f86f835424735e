// The real program on the demo game drawn on the OpenGL device (llvmpipe) against the same presents of
// the processor-drawn demo (drawing method 2, headless). Drawing method 1 (level 2) at 1:1 equals the
// processor frame byte for byte; method 0 (level 3) is within 1 of the level-3 effect computed from the
// processor frame and within 6 of that frame (the cubic weights sharpen by about 1 %). Each run shows no
// box and presents every frame on the device. Headless, a scripted device reset remakes the device and
// drawing goes on; on the sdl backend under an X server of the test's own, the window shows the scene.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/text.h"
#include "tests/graphics/gpu_effect_reference.h"
#include "tests/support/child_process.h"
#include "tests/support/config_writers.h"
#include "tests/support/demo_project.h"
#include "tests/support/game_folder.h"
#include "tests/support/ppm_frame.h"
#include "tests/support/run_report.h"
#include "tests/support/x_window_grab.h"
#include "tests/support/xvfb_display.h"

namespace {

namespace fs = std::filesystem;

constexpr int RUN_LIMIT_MS = 240000;
// The demo's 800 x 600 lies in a screen texture of 1024 x 1024.
constexpr int TEXTURE_SIDE = 1024;
// The demo's rows above its moving sprite.
constexpr int STILL_ROWS = 230;

struct DemoRun {
    int status = -2;
    RunReport report;
    std::string folder;
    bool Frame(int n, PpmFrame* frame) const { return ReadPpm(folder + "present" + std::to_string(n) + ".ppm", frame); }
};

// Copies the demo of `source` into the folder, with drawing method `method` (-1: as built).
void CopyDemo(const std::string& source, GameFolder& folder, int method)
{
    for (const fs::directory_entry& entry : fs::directory_iterator(source))
        fs::copy(entry.path(), fs::path(folder.native) / entry.path().filename(), fs::copy_options::recursive);
    if (method < 0) return;
    std::vector<uint32_t> words = NeutralEngineSettingWords();
    words[8] = uint32_t(method);
    words[4] = 1;  // two render workers, as the demo has
    WriteEngineSettings(folder, words);
}

void SetCaptureEnvironment(const GameFolder& folder, const std::string& at)
{
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("LP_NUM_THREADS", "2", 1);
    setenv("ORVANE_HEADLESS_CAPTURE", (folder.native + "present").c_str(), 1);
    setenv("ORVANE_HEADLESS_CAPTURE_AT", at.c_str(), 1);
    setenv("ORVANE_HEADLESS_REPORT", (folder.native + "report.txt").c_str(), 1);
}

void ClearCaptureEnvironment()
{
    unsetenv("ORVANE_HEADLESS_CAPTURE");
    unsetenv("ORVANE_HEADLESS_CAPTURE_AT");
    unsetenv("ORVANE_HEADLESS_REPORT");
}

// A headless run whose presents of the numbers `at` are captured; the last one ends it.
DemoRun RunHeadless(const std::string& source, GameFolder& folder, int method, const std::string& at)
{
    CopyDemo(source, folder, method);
    const std::string program = CopyProgramInto(folder, ORVANE_BINARY);
    SetCaptureEnvironment(folder, at);
    UseOwnInstanceNamespace("gpudemo");
    DemoRun run;
    const int pid = StartChild({program});
    run.status = pid > 0 ? WaitChild(pid, RUN_LIMIT_MS) : -2;
    if (run.status == -1) KillChild(pid);
    ClearCaptureEnvironment();
    run.report = ReadRunReport(folder.native + "report.txt");
    run.folder = folder.native;
    return run;
}

// No box but the demo's question when its window is closed, and every present came from the device.
void ExpectDrawnOnTheDevice(const DemoRun& run)
{
    ASSERT_EQ(run.status, 0);
    ASSERT_TRUE(run.report.complete);
    const std::string closing = TextCp932ToUtf8("終了します。よろしいですか？");
    for (const ReportedDialog& d : run.report.dialogs)
        if (d.text != closing) ADD_FAILURE() << "box: " << d.caption << " " << d.text;
    EXPECT_GT(run.report.presents, 0);
    EXPECT_EQ(run.report.gpuPresents, run.report.presents);
    EXPECT_FALSE(run.report.gpuRenderer.empty());
}

// The largest difference per channel between two frames of the same size.
int Worst(const PpmFrame& a, const PpmFrame& b)
{
    if (a.width != b.width || a.height != b.height) return 256;
    int worst = 0;
    for (size_t i = 0; i < a.rgb.size(); i++) worst = std::max(worst, std::abs(int(a.rgb[i]) - int(b.rgb[i])));
    return worst;
}

// The largest difference over the rows above `rows`: the part of the demo's scene that never moves.
int WorstInRows(const PpmFrame& a, const PpmFrame& b, int rows)
{
    if (a.width != b.width || a.height != b.height || rows > a.height) return 256;
    int worst = 0;
    for (int y = 0; y < rows; y++)
        for (int x = 0; x < a.width; x++)
            for (int c = 0; c < 3; c++) worst = std::max(worst, std::abs(int(a.At(x, y)[c]) - int(b.At(x, y)[c])));
    return worst;
}

// The largest difference between a level-3 frame and the level-3 effect computed from the processor
// frame: in a window the quad spans the whole texture at 1:1.
int WorstAgainstLevelThree(const PpmFrame& gpu, const PpmFrame& processor)
{
    if (gpu.width != processor.width || gpu.height != processor.height) return 256;
    const EffectSource source{processor.rgb.data(), processor.width, processor.height, 3, TEXTURE_SIDE, TEXTURE_SIDE};
    int worst = 0;
    for (int y = 0; y < gpu.height; y++) {
        const double v = EffectQuadCoordinate(y, 0, TEXTURE_SIDE);
        for (int x = 0; x < gpu.width; x++) {
            const double u = EffectQuadCoordinate(x, 0, TEXTURE_SIDE);
            for (int c = 0; c < 3; c++) {
                const double want = EffectReference(source, 3, u, v, c);
                worst = std::max(worst, int(std::lround(std::fabs(gpu.At(x, y)[c] - want))));
            }
        }
    }
    return worst;
}

// A GPU frame against the processor frame of the same present: method 1 byte-equal, method 0 within 1
// of the level-3 reference and within 6 of the frame.
void ExpectLikeTheProcessorFrame(int method, const PpmFrame& gpu, const PpmFrame& processor)
{
    ASSERT_EQ(gpu.width, processor.width);
    ASSERT_EQ(gpu.height, processor.height);
    if (method == 1) {
        EXPECT_EQ(Worst(gpu, processor), 0);
        return;
    }
    EXPECT_LE(WorstAgainstLevelThree(gpu, processor), 1);
    EXPECT_LE(Worst(gpu, processor), 6);
}

// The GPU run's captured presents of the numbers against the processor run's of the same numbers.
void ExpectThePresentsOfTheProcessor(int method, const DemoRun& gpu, const DemoRun& processor,
                                     std::initializer_list<int> numbers)
{
    for (int n : numbers) {
        SCOPED_TRACE(n);
        PpmFrame a, b;
        ASSERT_TRUE(gpu.Frame(n, &a));
        ASSERT_TRUE(processor.Frame(n, &b));
        ExpectLikeTheProcessorFrame(method, a, b);
    }
}

TEST(GpuDemoEndToEnd, MethodsZeroAndOneMatchTheProcessorPresents)
{
    GameFolder processorFolder{false};
    const DemoRun processor = RunHeadless(ORVANE_DEMO_GAME, processorFolder, -1, "2,30");
    ASSERT_EQ(processor.status, 0);
    for (int method : {0, 1}) {
        SCOPED_TRACE("method " + std::to_string(method));
        GameFolder folder{false};
        // Method 0 is the GPU demo as built.
        const DemoRun gpu = RunHeadless(std::string(ORVANE_DEMO_GAME) + "-gpu", folder, method == 0 ? -1 : method, "2,30");
        ExpectDrawnOnTheDevice(gpu);
        EXPECT_EQ(gpu.report.gpuDevices, 1);
        ExpectThePresentsOfTheProcessor(method, gpu, processor, {2, 30});
    }
}

TEST(GpuDemoEndToEnd, AScriptedResetRemakesTheDeviceAndDrawingGoesOn)
{
    GameFolder processorFolder{false}, folder{false};
    const DemoRun processor = RunHeadless(ORVANE_DEMO_GAME, processorFolder, -1, "2,6");
    ASSERT_EQ(processor.status, 0);
    // The third present finds the device lost (the frame goes on), the fourth finds it ready for a reset.
    setenv("ORVANE_HEADLESS_GPU_STATES", "ok,ok,lost,reset", 1);
    const DemoRun gpu = RunHeadless(std::string(ORVANE_DEMO_GAME) + "-gpu", folder, 1, "2,6");
    unsetenv("ORVANE_HEADLESS_GPU_STATES");
    ExpectDrawnOnTheDevice(gpu);
    EXPECT_EQ(gpu.report.gpuDevices, 2);
    ExpectThePresentsOfTheProcessor(1, gpu, processor, {2, 6});
}

// ---- The sdl backend under Xvfb.

// The capture's file is there, or the program ended without it.
struct CaptureWritten {
    std::string path;
    int pid;
};
bool FileThereOrEnded(void* ctx)
{
    const auto* c = static_cast<CaptureWritten*>(ctx);
    return fs::exists(c->path) || !ChildRunning(c->pid);
}

// Writes the grab as a binary PPM beside the test's screenshots when ORVANE_TEST_SHOTS names a folder.
void KeepScreenshot(const PpmFrame& frame, const std::string& name)
{
    const char* shots = std::getenv("ORVANE_TEST_SHOTS");
    if (!shots || !*shots) return;
    std::ofstream out(std::string(shots) + "/" + name + ".ppm", std::ios::binary);
    out << "P6\n" << frame.width << " " << frame.height << "\n255\n";
    out.write(reinterpret_cast<const char*>(frame.rgb.data()), std::streamsize(frame.rgb.size()));
}

// An sdl run: presents 3 and 12 are captured; once 12 is written the window is read from the screen and
// the program is ended (closing the demo asks a question no one answers here). The frames keep the real
// clock, so under load some are skipped: a capture is matched against the processor presents of the
// first 40 frames (each shows another scene: the sprite moves every frame).
TEST(GpuDemoEndToEnd, UnderXTheWindowShowsTheSceneDrawnOnTheDevice)
{
    ScopedXvfb xvfb("1024x768x24");
    if (!xvfb.ok) GTEST_SKIP() << "Xvfb is not installed or does not start";
    GameFolder processorFolder{false};
    std::string all;
    for (int k = 1; k <= 40; k++) all += (k > 1 ? "," : "") + std::to_string(k);
    const DemoRun processor = RunHeadless(ORVANE_DEMO_GAME, processorFolder, -1, all);
    ASSERT_EQ(processor.status, 0);
    for (int method : {0, 1}) {
        SCOPED_TRACE("method " + std::to_string(method));
        GameFolder folder{false};
        CopyDemo(std::string(ORVANE_DEMO_GAME) + "-gpu", folder, method == 0 ? -1 : method);
        const std::string program = CopyProgramInto(folder, ORVANE_BINARY);
        SetCaptureEnvironment(folder, "3,12,1000000");
        setenv("ORVANE_PLATFORM", "sdl", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        UseOwnInstanceNamespace("gpudemo-x11");
        const int pid = StartChild({program});
        setenv("ORVANE_PLATFORM", "headless", 1);
        unsetenv("SDL_AUDIODRIVER");
        ClearCaptureEnvironment();
        ASSERT_GT(pid, 0);
        CaptureWritten last{folder.native + "present12.ppm", pid};
        const bool written = WaitUntil(FileThereOrEnded, &last, RUN_LIMIT_MS) && fs::exists(last.path);
        XWindowGrab x;
        const Window window = x.d ? x.Named(TextCp932ToUtf8("オルヴァネ デモ")) : 0;
        PpmFrame screen;
        const bool grabbed = window && x.Grab(window, DEMO_WIDTH, DEMO_HEIGHT, &screen);
        KillChild(pid);
        ASSERT_TRUE(written);
        ASSERT_TRUE(grabbed);
        DemoRun gpu;
        gpu.folder = folder.native;
        for (int n : {3, 12}) {
            SCOPED_TRACE(n);
            PpmFrame a;
            ASSERT_TRUE(gpu.Frame(n, &a));
            int match = -1;
            for (int k = 1; k <= 40 && match < 0; k++) {
                PpmFrame b;
                ASSERT_TRUE(processor.Frame(k, &b));
                const bool close = method == 1 ? Worst(a, b) == 0
                                               : Worst(a, b) <= 6 && WorstAgainstLevelThree(a, b) <= 1;
                if (close) match = k;
            }
            if (match > 0) continue;
            // A loaded machine can make the real clock skip the sprite past the processor's first 40
            // presents; the scene above the sprite still has to be the processor's.
            PpmFrame b;
            ASSERT_TRUE(processor.Frame(n, &b));
            EXPECT_LE(WorstInRows(a, b, STILL_ROWS), method == 1 ? 0 : 6)
                << "no processor present of the first 40 matches, nor the still rows";
        }
        // The screen shows the scene: the rows above the moving sprite are the processor frame's.
        KeepScreenshot(screen, "gpu-method" + std::to_string(method));
        PpmFrame reference;
        ASSERT_TRUE(processor.Frame(12, &reference));
        EXPECT_LE(WorstInRows(screen, reference, STILL_ROWS), 6);
    }
}

}  // namespace
