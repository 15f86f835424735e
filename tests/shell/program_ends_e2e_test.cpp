// How the real program ends at the edges of a Linux session: started without a display it says so in
// one line and ends with status 1; SIGTERM, SIGINT and SIGHUP end it wherever it is (the frame loop,
// headless and on the sdl backend under an Xvfb of the test's own, and the error dialog of "/info") through
// its orderly shutdown, whose run report is written, and then by the signal itself (status 128 + n).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <optional>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/config_writers.h"
#include "tests/support/game_folder.h"
#include "tests/support/idle_project.h"
#include "tests/support/program_run.h"
#include "tests/support/watchdog.h"
#include "tests/support/x_window_grab.h"
#include "tests/support/xvfb_display.h"

namespace {

// Generous: a start of the program under the sanitizers, with its own X server, on a loaded machine.
int BoundMs() { return 4 * WatchdogDefaultSeconds() * 1000; }

void WriteIdleGame(GameFolder& folder)
{
    ProjectConfigFile config;
    config.sound = 0;
    WriteProjectConfig(folder, config);
    WriteIdleProject(folder);
}

TEST(ProgramEnds, WithoutADisplayItSaysSoAndEndsWithStatusOne)
{
    GameFolder folder(false);
    WriteIdleGame(folder);
    ProgramRun run;
    run.program = ORVANE_BINARY;
    run.tag = "no-display";
    run.backend = "sdl";
    run.report = false;
    run.unset = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    // A session's own runtime folder, as a person's login has one (without it Wayland's library says so).
    const std::string runtime = folder.native + "run";
    mkdir(runtime.c_str(), 0700);
    run.environment = {{"XDG_RUNTIME_DIR", runtime}};
    run.keepErrors = true;
    run.limitMs = BoundMs();
    const ProgramResult result = RunProgram(folder, run);
    EXPECT_EQ(result.status, 1) << "-1: it did not end within the bound";
    EXPECT_EQ(result.errors, "orvane: no display can be opened; set ORVANE_PLATFORM=headless to run without one\n");
}

// Where the signal finds the program.
enum Place { FRAME_LOOP, ERROR_DIALOG };

struct EndCase {
    const char* name;
    const char* backend;
    Place place;
    int signal;
};

class ProgramEndsBySignal : public ::testing::TestWithParam<EndCase> {};

struct Started {
    int pid = -1;
    GameFolder* folder = nullptr;
};

bool FirstFrameWritten(void* ctx)
{
    auto* s = static_cast<Started*>(ctx);
    return !ChildRunning(s->pid) || s->folder->Exists("frame1.ppm");
}

bool ErrorDialogShown(void* ctx)
{
    auto* s = static_cast<Started*>(ctx);
    XWindowGrab grab;
    return !ChildRunning(s->pid) || (grab.d && grab.Named("License Information") != 0);
}

TEST_P(ProgramEndsBySignal, ThroughItsShutdownWithTheSignalsStatus)
{
    const EndCase& c = GetParam();
    const bool sdl = std::string(c.backend) == "sdl";
    std::optional<ScopedXvfb> xvfb;
    if (sdl && !xvfb.emplace().ok) GTEST_SKIP() << "Xvfb is not installed or does not start";
    GameFolder folder(false);
    WriteIdleGame(folder);
    ProgramRun run;
    run.program = ORVANE_BINARY;
    run.tag = std::string("end-") + c.name;
    run.backend = c.backend;
    run.limitMs = BoundMs();
    if (c.place == ERROR_DIALOG) run.arguments = {"/info"};
    // The first present is written; the run never reaches the last number asked for.
    run.capture = "frame";
    run.captureAt = "1,2000000000";
    Started started{StartProgram(folder, run), &folder};
    ASSERT_GT(started.pid, 0);
    const bool ready = WaitUntil(c.place == FRAME_LOOP ? FirstFrameWritten : ErrorDialogShown, &started, BoundMs());
    if (!ready || !ChildRunning(started.pid)) {
        KillChild(started.pid);
        FAIL() << (c.place == FRAME_LOOP ? "no frame was presented" : "the error dialog never showed")
               << (ready ? " (the program ended first)" : " within the bound");
    }
    ASSERT_EQ(kill(started.pid, c.signal), 0);
    const ProgramResult result = WaitProgram(folder, run, started.pid);
    EXPECT_EQ(result.status, 128 + c.signal) << "-1: it did not end within the bound";
    ASSERT_TRUE(result.report.complete) << "no run report: the shutdown did not run";
    if (c.place == ERROR_DIALOG) {
        ASSERT_EQ(result.report.dialogs.size(), 1u);
        EXPECT_EQ(result.report.dialogs[0].kind, "error");
    } else {
        EXPECT_GE(result.report.presents, 1);
    }
}

const EndCase END_CASES[] = {
    {"HeadlessFrameLoopTerm", "headless", FRAME_LOOP, SIGTERM},
    {"HeadlessFrameLoopInt", "headless", FRAME_LOOP, SIGINT},
    {"HeadlessFrameLoopHup", "headless", FRAME_LOOP, SIGHUP},
    {"SdlFrameLoopTerm", "sdl", FRAME_LOOP, SIGTERM},
    {"SdlFrameLoopHup", "sdl", FRAME_LOOP, SIGHUP},
    {"SdlErrorDialogTerm", "sdl", ERROR_DIALOG, SIGTERM},
    {"SdlErrorDialogInt", "sdl", ERROR_DIALOG, SIGINT},
    {"SdlErrorDialogHup", "sdl", ERROR_DIALOG, SIGHUP},
};

INSTANTIATE_TEST_SUITE_P(Cases, ProgramEndsBySignal, ::testing::ValuesIn(END_CASES),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

}  // namespace
