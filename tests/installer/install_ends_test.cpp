// How `install` ends at the edges of a Linux session. The loop's quit from outside (what an end signal
// becomes) during an installation rolls the copy back as a cancel does, and during an uninstallation
// stops it with its record kept, so that the next start finishes it. The real program started without a
// display says so in one line and ends with status 1; SIGTERM, SIGINT and SIGHUP end it on a page
// (headless) and at a box (the sdl backend under an Xvfb of the test's own) through its shutdown, which
// removes its private temporary folder and writes its run report, and then by the signal itself.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "installer/start_up.h"
#include "tests/installer/run_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/installer_picture_writer.h"
#include "tests/support/run_report.h"
#include "tests/support/watchdog.h"
#include "tests/support/x_window_grab.h"
#include "tests/support/xvfb_display.h"

namespace {

// Generous: a start of the program under the sanitizers, with its own X server, on a loaded machine.
int BoundMs() { return 4 * WatchdogDefaultSeconds() * 1000; }

void QueueQuit() { HeadlessPushEvent(PlatformEvent{EVENT_QUIT}); }

// A game whose copy holds a file of 2.5 MiB, copied in chunks over several passes.
struct LargeRunWorld : RunWorld {
    LargeRunWorld()
    {
        folder.WriteRaw("data/big.bin", std::string(1048576 * 5 / 2, 'b'));
        folder.WriteRaw("data/data/bgm/m.ogg", "music");
        folder.WriteRaw("install", "program");
    }
};

TEST(InstallEnds, AQuitDuringTheCopyRollsItBack)
{
    LargeRunWorld w;
    ASSERT_TRUE(w.OpenRun(RunScript()));
    const TreeSnapshot before = Snapshot(w.folder.path);
    SetupController& s = *w;
    w.StartRun();
    while (s.mode != MODE_COPY_CHUNKS && s.mode >= MODE_COPY_NEXT && s.mode <= MODE_COPY_CHUNKS) ProcessRunPass(s);
    ASSERT_EQ(s.mode, MODE_COPY_CHUNKS);
    QueueQuit();
    RunMessageLoop(s);
    EXPECT_EQ(g_installerQuit, 1);
    EXPECT_TRUE(HeadlessDialogs().empty());
    EXPECT_EQ(TreeDiff(before, Snapshot(w.folder.path)), "");
}

TEST(InstallEnds, AQuitDuringTheUninstallationKeepsTheRecordForTheNextStart)
{
    LargeRunWorld w;
    ASSERT_TRUE(w.OpenRun(RunScript()));
    const TreeSnapshot before = Snapshot(w.folder.path);
    ASSERT_EQ(w.Install(), 1);
    w.LeaveSuccessPage();
    SetupController& s = *w;
    g_installerQuit = 0;
    s.uninstalling = 1;
    s.mode = MODE_MENU_MODE;
    w.StartRun();  // removes the first file
    ASSERT_EQ(s.mode, MODE_COPY_NEXT);
    ASSERT_GE(s.lastFile, 1);
    const std::string last = FilesResolvePath(s.copyList[s.lastFile]);
    ASSERT_TRUE(std::filesystem::exists(last));
    QueueQuit();
    RunMessageLoop(s);
    EXPECT_EQ(g_installerQuit, 1);
    EXPECT_TRUE(std::filesystem::exists(w.data + "tallowfen/game.inf"));
    EXPECT_TRUE(std::filesystem::exists(w.data + "tallowfen/game.inf.manifest"));
    EXPECT_TRUE(std::filesystem::exists(last)) << "the uninstallation went on past the file it was removing";
    // The next start finds the record and finishes the uninstallation.
    ASSERT_TRUE(w.OpenRun(RunScript()));
    w.Uninstall();
    EXPECT_EQ(TreeDiff(before, Snapshot(w.folder.path)), "");
}

// A folder the real program starts in: its copy, a script with one page and its background, and the
// user's folders inside it; `medium` writes the sign that the medium is here (without it a box says so).
struct ProgramFolder {
    TempFolder root;
    std::string program;
    explicit ProgramFolder(bool medium)
    {
        IsolateUserFolders(root);
        root.WriteScript(u8"#START \"Setup\" \"bg\"\n#INIT 10 10\n#APPLICATION \"app\"\n" + std::u8string(MINIMAL_PAGE) +
                         u8"#END\n");
        root.WriteRaw("bg.cwl", BuildLzExpand(BuildCwd(640, 480, PatternPixels(640, 480, 4))));
        if (medium) root.WriteRaw("install.bmp", "");
        program = root.path + "install";
        std::filesystem::copy_file(INSTALL_BINARY, program);
        chmod(program.c_str(), 0755);
    }
    bool PrivateFolderGone() const { return std::filesystem::is_empty(root.path + "tmp"); }
};

// Starts the program in its folder with its standard error kept in "stderr.txt" there: its pid.
int StartIn(const ProgramFolder& f, const std::vector<std::string>& argv)
{
    char previous[4096];
    if (!getcwd(previous, sizeof previous) || chdir(f.root.path.c_str()) != 0) return -1;
    const int pid = StartChild(argv, f.root.path + "stderr.txt");
    if (chdir(previous) != 0) return -1;
    return pid;
}

TEST(InstallEnds, WithoutADisplayItSaysSoAndEndsWithStatusOne)
{
    ProgramFolder f(true);
    setenv("ORVANE_PLATFORM", "sdl", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) unsetenv(name);
    // A session's own runtime folder, as a person's login has one (without it Wayland's library says so).
    std::filesystem::create_directories(f.root.path + "run");
    chmod((f.root.path + "run").c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", (f.root.path + "run").c_str(), 1);
    // The start that shows the pages (two arguments, as a first start starts its copy): a first start on
    // the offscreen driver would leave its copy running.
    const int pid = StartIn(f, {f.program, "-", f.program});
    ASSERT_GT(pid, 0);
    const int status = WaitChild(pid, BoundMs());
    if (status == -1) KillChild(pid);
    EXPECT_EQ(status, 1) << "-1: it did not end within the bound";
    EXPECT_EQ(f.root.Read("stderr.txt"), "install: no display can be opened\n");
}

struct EndCase {
    const char* name;
    const char* backend;  // headless: on its start page; sdl: at the box that says the medium is missing
    int signal;
};

class InstallEndsBySignal : public ::testing::TestWithParam<EndCase> {};

struct Started {
    int pid;
    const ProgramFolder* folder;
};

bool PageShown(void* ctx)
{
    auto* s = static_cast<Started*>(ctx);
    return !ChildRunning(s->pid) || std::filesystem::exists(s->folder->root.path + "frame1.ppm");
}

bool BoxShown(void* ctx)
{
    auto* s = static_cast<Started*>(ctx);
    XWindowGrab grab;
    return !ChildRunning(s->pid) || (grab.d && grab.Named(reinterpret_cast<const char*>(u8"エラー")) != 0);
}

// Started as the first start starts its copy (two arguments), so that the test's child is the start that
// shows the pages.
TEST_P(InstallEndsBySignal, ThroughItsShutdownWithTheSignalsStatus)
{
    const EndCase& c = GetParam();
    const bool sdl = std::string(c.backend) == "sdl";
    std::optional<ScopedXvfb> xvfb;
    if (sdl && !xvfb.emplace().ok) GTEST_SKIP() << "Xvfb is not installed or does not start";
    ProgramFolder f(!sdl);
    setenv("ORVANE_PLATFORM", c.backend, 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("ORVANE_HEADLESS_REPORT", (f.root.path + "report.txt").c_str(), 1);
    setenv("ORVANE_HEADLESS_CAPTURE", (f.root.path + "frame").c_str(), 1);
    setenv("ORVANE_HEADLESS_CAPTURE_AT", "1,2000000000", 1);
    unsetenv("ORVANE_HEADLESS_INPUT");
    Started started{StartIn(f, {f.program, "-", f.program}), &f};
    ASSERT_GT(started.pid, 0);
    const bool ready = WaitUntil(sdl ? BoxShown : PageShown, &started, BoundMs());
    if (!ready || !ChildRunning(started.pid)) {
        KillChild(started.pid);
        FAIL() << (sdl ? "the box never showed" : "the page was never presented")
               << (ready ? " (the program ended first): " + f.root.Read("stderr.txt") : " within the bound");
    }
    ASSERT_EQ(kill(started.pid, c.signal), 0);
    const int status = WaitChild(started.pid, BoundMs());
    if (status == -1) KillChild(started.pid);
    EXPECT_EQ(status, 128 + c.signal) << "-1: it did not end within the bound";
    EXPECT_TRUE(ReadRunReport(f.root.path + "report.txt").complete) << "no run report: the shutdown did not run";
    EXPECT_TRUE(f.PrivateFolderGone());
}

const EndCase END_CASES[] = {
    {"HeadlessPageTerm", "headless", SIGTERM}, {"HeadlessPageInt", "headless", SIGINT},
    {"HeadlessPageHup", "headless", SIGHUP},   {"SdlBoxTerm", "sdl", SIGTERM},
    {"SdlBoxInt", "sdl", SIGINT},              {"SdlBoxHup", "sdl", SIGHUP},
};

INSTANTIATE_TEST_SUITE_P(Cases, InstallEndsBySignal, ::testing::ValuesIn(END_CASES),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

}  // namespace
