// Whole runs of the program entry in this process, on the headless platform: a quit request that arises
// outside a frame (a fatal report during start-up, a thread between frames) still ends the run with exit
// code 0, scripts that cannot boot end it, and an outside quit stops the engine thread.
#include <gtest/gtest.h>

#include <source_location>
#include <string>
#include <vector>

#include "core/errors.h"
#include "shell/frame.h"
#include "core/startup.h"
#include "shell/process_shell.h"
#include "core/window_record.h"
#include "tests/support/child_process.h"
#include "tests/support/config_writers.h"
#include "tests/support/game_folder.h"
#include "tests/support/headless.h"
#include "tests/support/idle_project.h"
#include "tests/support/startup_trace.h"
#include "tests/support/watchdog.h"

namespace {

class StartupRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseOwnInstanceNamespace("run");
        g_runFailed = 0;
    }
    // The whole run under a watchdog: a run that never ends fails the test, named by `what`, within
    // seconds instead of at the test runner's limit.
    int RunProgram(const std::string& what = "the run of the program entry",
                   std::source_location where = std::source_location::current())
    {
        WriteProjectConfig(folder_, config_);
        WriteIdleProject(folder_);
        SetExecutablePathOverride(folder_.native + "orvane");
        char name[] = "orvane";
        char* argv[] = {name, nullptr};
        Watchdog watchdog(what, WatchdogDefaultSeconds(), where);
        return WinMain(1, argv);
    }
    bool ErrorDialogShown() const
    {
        for (const HeadlessDialogRecord& d : HeadlessDialogs())
            if (d.kind == HEADLESS_ERROR_DIALOG) return true;
        return false;
    }
    HeadlessPlatform platform_;
    GameFolder folder_;
    ProjectConfigFile config_;
    StartupTrace trace_;
};

TEST_F(StartupRunTest, FatalReportDuringStartUpEndsTheRun)
{
    trace_.actions["CreateRootObjects"] = [] { ReportError(100010, 1); };
    EXPECT_EQ(RunProgram(), 1) << "a failed run";
    EXPECT_TRUE(ErrorDialogShown());
    EXPECT_EQ(g_appRunning, 0);
    EXPECT_EQ(g_quitPosted, 1);
    EXPECT_EQ(g_soundThreadState, 1);
    EXPECT_EQ(g_instanceMutexes[1], 0);
}

// The quit request set by another thread while no frame asks for it, as the sound thread does on its
// errors.
TEST_F(StartupRunTest, QuitRequestBetweenFramesEndsTheRun)
{
    trace_.actions["SoundThreadMain"] = [] { g_quitRequested = 1; };
    EXPECT_EQ(RunProgram("the main loop after a quit request set between frames"), 0);
    EXPECT_EQ(g_appRunning, 0);
    EXPECT_EQ(g_soundThreadState, 1);
}

TEST_F(StartupRunTest, ScriptsThatCannotBootEndTheRun)
{
    trace_.forced["BootScripts"] = 1;
    EXPECT_EQ(RunProgram(), 1) << "a failed run";
    EXPECT_FALSE(trace_.Reached("SoundThreadMain"));
    EXPECT_EQ(g_quitRequested, 1);
}

// With the engine thread the frames run on it; an outside quit (a signal) ends the main loop, and shutdown
// still stops the engine thread because it sets the quit request before it waits.
TEST_F(StartupRunTest, OutsideQuitStopsTheEngineThread)
{
    config_.engineThread = 1;
    HeadlessPushEvent(PlatformEvent{EVENT_QUIT});
    EXPECT_EQ(RunProgram("the run whose shutdown waits for the engine thread"), 0);
    EXPECT_TRUE(trace_.Reached("RunEngineThread"));
    EXPECT_EQ(g_engineThreadState, 1);
    EXPECT_EQ(g_soundThreadState, 1);
    EXPECT_EQ(g_quitRequested, 1);
}

// The close button of the main window, confirmed: the run ends with exit code 0.
TEST_F(StartupRunTest, ClosingTheMainWindowEndsTheRun)
{
    trace_.actions["BootScripts"] = [] {
        HeadlessQueueDialogAnswer(DIALOG_ANSWER_YES);
        HeadlessPushEvent(PlatformEvent{EVENT_CLOSE, g_windowRecords[0]->hwnd});
    };
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(g_appRunning, 0);
    EXPECT_EQ(g_soundThreadState, 1);
    bool confirmed = false;
    for (const HeadlessDialogRecord& d : HeadlessDialogs())
        if (d.kind == HEADLESS_MESSAGE_BOX && d.caption == "orvane test") confirmed = true;
    EXPECT_TRUE(confirmed);
}

TEST_F(StartupRunTest, FailedStartUpSkipsTheLoopAndStillShutsDown)
{
    trace_.forced["LoadProjectConfig"] = -1;
    EXPECT_EQ(RunProgram(), 1) << "a failed run";
    EXPECT_EQ(g_appRunning, 1);
    EXPECT_EQ(g_quitRequested, 1);
    EXPECT_EQ(g_instanceMutexes[1], 0);
}

}  // namespace
