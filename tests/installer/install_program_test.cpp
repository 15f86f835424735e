// The real `install`, headless, driven by scripted input: it installs a game folder made by the writers
// into a temporary home and, started again by its Uninstall entry, removes it.
#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/installer/desktop_exec.h"
#include "tests/installer/run_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/installer_picture_writer.h"
#include "tests/support/run_report.h"

namespace {

// Page 10 the installer's start (a JUMP to the components), 20 the components (a file of 2.5 MiB and an
// empty one in the data folder, a sub-folder component "data\bgm"), 25 the folder and options, 11 the
// uninstaller's start, 30 and 31 the end pages.
std::u8string ProgramScript(bool pathOption)
{
    std::u8string s = u8"#START \"Game Setup\" \"bg\"\n#INIT 10 11\n#APPLICATION \"Game\"\n#EXEFILE \"game\"\n"
                      u8"#INFOFILE \"game.inf\"\n#SETUPEXE \"install\"\n#FILEPATH \"data\"\n#ADDPATH \"Maker\\Game\"\n"
                      u8"#PAGE 10 \"start\"\n#MENU\n#JUMP 20 \"next\" \"h\"\n#EXIT \"q\" \"h\"\n#ENDMENU\n"
                      u8"#PANE\n#DISP \"welcome\"\n#ENDPANE\n#ENDPAGE\n"
                      u8"#PAGE 20 \"parts\"\n#MENU\n#JUMP 25 \"next\" \"h\"\n#EXIT \"q\" \"h\"\n#ENDMENU\n"
                      u8"#INSTALL \"p\" \"c\"\n#PRESET \"all\" \"h\" 0 1 #ENDPRESET\n#CUSTOM 0 \"base\" \"h\" #ENDCUSTOM\n"
                      u8"#CUSTOM 1 \"bgm\" \"h\" data\\bgm #ENDCUSTOM\n#ENDINSTALL\n#ENDPAGE\n"
                      u8"#PAGE SELECT 25 \"where\"\n#MENU\n#EXECUTE 30 31 \"install\" \"h\"\n#EXIT \"q\" \"h\"\n#ENDMENU\n"
                      u8"#PANE\n#DISP PATH\n#DIVIDE 40\n";
    if (pathOption) s += u8"#OPTION PATH\n";
    s += u8"#OPTION SHORTCUT\n#ENDPANE\n#ENDPAGE\n"
         u8"#PAGE 11 \"uninstall\"\n#MENU\n#EXECUTE 30 31 \"uninstall\" \"h\"\n#EXIT \"q\" \"h\"\n#ENDMENU\n"
         u8"#PANE\n#DISP \"remove\"\n#ENDPANE\n#ENDPAGE\n"
         u8"#PAGE SUCCESS 30 \"ok\"\n#MENU\n#EXIT \"q\" \"h\"\n#ENDMENU\n#PANE\n#DISP \"done\"\n#ENDPANE\n#ENDPAGE\n"
         u8"#PAGE FAILURE 31 \"ng\"\n#MENU\n#EXIT \"q\" \"h\"\n#ENDMENU\n#PANE\n#DISP \"failed\"\n#ENDPANE\n#ENDPAGE\n#END\n";
    return s;
}

// Runs the program in a folder with an input file and waits for it and for every process it left (this
// test is a child subreaper, so the relaunched copy is its child too): the exit statuses in the order the
// processes ended, the first start's first when the copy outlives it. With a report path the run's report
// goes there (and its spawns are recorded, not made).
std::vector<int> RunProgram(const TempFolder& root, const std::vector<std::string>& argv, const std::string& folder,
                            const std::string& input, const std::string& capture, const std::string& report = "")
{
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    setenv("ORVANE_PLATFORM", "headless", 1);
    setenv("ORVANE_HEADLESS_INPUT", root.WriteRaw("input.txt", input).c_str(), 1);
    if (report.empty()) unsetenv("ORVANE_HEADLESS_REPORT");
    else setenv("ORVANE_HEADLESS_REPORT", report.c_str(), 1);
    std::string at;
    for (int i = 1; i <= 200; i++) at += (i > 1 ? "," : "") + std::to_string(i);
    if (capture.empty()) unsetenv("ORVANE_HEADLESS_CAPTURE");
    else setenv("ORVANE_HEADLESS_CAPTURE", capture.c_str(), 1);
    setenv("ORVANE_HEADLESS_CAPTURE_AT", at.c_str(), 1);
    char previous[4096];
    if (!getcwd(previous, sizeof previous) || chdir(folder.c_str()) != 0) return {-2};
    int pid = StartChild(argv);
    if (chdir(previous) != 0 || pid <= 0) return {-2};
    std::vector<int> statuses;
    for (int waited = 0; waited < 240000; waited += 5) {
        int raw = 0;
        pid_t done = waitpid(-1, &raw, WNOHANG);
        if (done < 0) break;  // no child left
        if (done > 0) {
            statuses.push_back(WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw));
            continue;
        }
        usleep(5000);
    }
    if (ChildRunning(pid)) KillChild(pid);
    return statuses;
}

// The longest run of pixels in a row of a PPM frame that `match` accepts.
template <typename Match> int LongestRun(const std::string& ppm, Match match)
{
    const std::string header = "P6\n640 480\n255\n";
    if (ppm.compare(0, header.size(), header) != 0 || ppm.size() < header.size() + 640 * 480 * 3) return 0;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(ppm.data() + header.size());
    int best = 0;
    for (int y = 0; y < 480; y++)
        for (int x = 0, run = 0; x < 640; x++, p += 3) {
            run = match(p[0], p[1], p[2]) ? run + 1 : 0;
            if (run > best) best = run;
        }
    return best;
}

void InstallAndUninstall(bool pathOption)
{
    TempFolder root;
    const std::string game = root.path + "game/", home = root.path + "home/";
    std::filesystem::create_directories(game + "data/data/bgm");
    std::filesystem::create_directories(home + "Desktop");
    std::filesystem::create_directories(home + ".local/share/applications");
    ASSERT_TRUE(WriteInstallScript(game + "install.ist", ProgramScript(pathOption)));
    root.WriteRaw("game/bg.cwl", BuildLzExpand(BuildCwd(640, 480, PatternPixels(640, 480, 5))));
    root.WriteRaw("game/data/empty.dat", "");
    root.WriteRaw("game/data/big.bin", std::string(1048576 * 5 / 2, 'g'));
    root.WriteRaw("game/install.bmp", "");  // the sign that the medium is here
    // The game: it notes its folder and its arguments' count.
    root.WriteRaw("game/data/game", "#!/bin/sh\npwd > '" + root.path + "ran.txt'\necho \"$#\" >> '" + root.path + "ran.txt'\n");
    chmod((game + "data/game").c_str(), 0755);
    root.WriteRaw("game/data/data/bgm/m.ogg", "music");
    std::filesystem::copy_file(INSTALL_BINARY, game + "install");
    chmod((game + "install").c_str(), 0755);
    root.WriteRaw("home/notes.txt", "planted");
    chmod((home + "notes.txt").c_str(), 0600);
    root.WriteRaw("home/.local/share/applications/other.desktop", "[Desktop Entry]\n");
    root.WriteRaw("home/Desktop/other.desktop", "[Desktop Entry]\n");
    std::filesystem::create_directories(home + ".local/share/tallowfen");
    root.WriteRaw("home/.local/share/tallowfen/other.inf", "\"\\elsewhere\\\"\r\n0 \r\n");  // another game's record
    if (pathOption) {
        std::filesystem::create_directories(home + "Maker");
        root.WriteRaw("home/Maker/beside.txt", "beside the base");
    }
    std::filesystem::create_directories(root.path + "tmp");
    setenv("HOME", home.substr(0, home.size() - 1).c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_RUNTIME_DIR");
    setenv("TMPDIR", (root.path + "tmp").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + ".config").c_str(), 1);
    UseOwnInstanceNamespace(root.path);
    const TreeSnapshot homeBefore = Snapshot(home), gameBefore = Snapshot(game);
    const std::string clicks = "click 30 55\nclick 30 55\nclick 30 55\nat 600000 key 27\n";
    const std::string base = pathOption ? home + "Maker/Game/" : home;

    // A read-only file of the user's where a game file goes: the installation names it and does not
    // start, and the file keeps its bytes and mode. ("/a" without a record runs the installer in place.)
    std::filesystem::create_directories(base);
    root.WriteRaw(base.substr(root.path.size()) + "empty.dat", "the user's");
    chmod((base + "empty.dat").c_str(), 0400);
    const TreeSnapshot planted = Snapshot(home);
    const std::string refused = root.path + "refused.txt";
    EXPECT_EQ(RunProgram(root, {game + "install", "/a"}, game, clicks, "", refused), std::vector<int>{0});
    EXPECT_EQ(TreeDiff(planted, Snapshot(home)), "");
    RunReport refusal = ReadRunReport(refused);
    ASSERT_EQ(refusal.dialogs.size(), 1u);
    EXPECT_NE(refusal.dialogs[0].text.find(base + "empty.dat"), std::string::npos) << refusal.dialogs[0].text;
    std::filesystem::remove(base + "empty.dat");
    if (pathOption) std::filesystem::remove_all(home + "Maker/Game");
    std::filesystem::remove(refused);
    ASSERT_EQ(TreeDiff(homeBefore, Snapshot(home)), "");

    // The first start hands over to its copy; both end with 0.
    ASSERT_EQ(RunProgram(root, {game + "install"}, game, clicks, root.path + "frame"), (std::vector<int>{0, 0}));
    EXPECT_TRUE(std::filesystem::is_empty(root.path + "tmp"));  // the private folder is gone
    EXPECT_EQ(root.Read(base.substr(root.path.size()) + "big.bin"), std::string(1048576 * 5 / 2, 'g'));
    EXPECT_TRUE(std::filesystem::exists(base + "empty.dat"));
    EXPECT_EQ(root.Read(base.substr(root.path.size()) + "data/bgm/m.ogg"), "music");
    const std::string data = home + ".local/share/";
    EXPECT_TRUE(std::filesystem::exists(data + "tallowfen/game.inf"));
    EXPECT_TRUE(std::filesystem::exists(data + "tallowfen/game.inf.manifest"));
    const std::string group = data + "applications/TALLOWFEN/Game/";
    for (const std::string& entry : {group + "Game.desktop", group + "Uninstall.desktop", home + "Desktop/Game.desktop"}) {
        EXPECT_TRUE(std::filesystem::exists(entry)) << entry;
        if (HaveValidator()) {
            EXPECT_EQ(std::system(("desktop-file-validate '" + entry + "' >/dev/null 2>&1").c_str()), 0) << entry;
        }
    }
    // Frames of the run show the progress panel's bars: the installation's blue one and the file's red one.
    bool bars = false;
    for (int i = 1; i <= 200 && !bars; i++) {
        std::string ppm = root.Read("frame" + std::to_string(i) + ".ppm");
        bars = LongestRun(ppm, [](int r, int g, int b) { return r == 0 && g == 0 && b == 255; }) >= 40 &&
               LongestRun(ppm, [](int r, int g, int) { return r == 255 && g == 0; }) >= 40;
    }
    EXPECT_TRUE(bars);

    // "/a": the game menu; its Start runs the game in the base with no arguments.
    const std::string report = root.path + "report.txt";
    EXPECT_EQ(RunProgram(root, {game + "install", "/a"}, game, "answer 1\n", "", report), std::vector<int>{0});
    RunReport run = ReadRunReport(report);
    ASSERT_EQ(run.dialogs.size(), 1u);
    EXPECT_EQ(run.dialogs[0].kind, "choice");
    EXPECT_EQ(run.dialogs[0].caption, reinterpret_cast<const char*>(u8"ゲームメニュー"));
    EXPECT_EQ(run.dialogs[0].answer, "1");
    // The game may outlive the installer and end as this test's child.
    EXPECT_EQ(RunProgram(root, {game + "install", "/a"}, game, "answer 1\n", "").front(), 0);
    for (int i = 0; i < 400 && !std::filesystem::exists(root.path + "ran.txt"); i++) usleep(10000);
    std::filesystem::remove(report);
    std::filesystem::remove(root.path + "input.txt");
    std::string ran = root.Read("ran.txt");
    EXPECT_EQ(ran, base.substr(0, base.size() - 1) + "\n0\n");
    std::filesystem::remove(root.path + "ran.txt");

    // Started again by the Uninstall entry's Exec line, in its Path folder.
    const std::string entry = root.Read(group.substr(root.path.size()) + "Uninstall.desktop");
    std::vector<std::string> argv = ParseExec(EntryValue(entry, "Exec"));
    ASSERT_EQ(argv.size(), 1u);
    const std::string path = EntryValue(entry, "Path") + "/";
    EXPECT_EQ(path, base);
    EXPECT_EQ(RunProgram(root, argv, path, "click 30 55\nat 600000 key 27\n", ""), (std::vector<int>{0, 0}));
    EXPECT_TRUE(std::filesystem::is_empty(root.path + "tmp"));
    EXPECT_EQ(TreeDiff(homeBefore, Snapshot(home)), "");
    EXPECT_EQ(TreeDiff(gameBefore, Snapshot(game)), "");
}

TEST(InstallProgram, InstallsAndUninstallsIntoANewFolder) { InstallAndUninstall(true); }
TEST(InstallProgram, InstallsAndUninstallsIntoTheHomeItself) { InstallAndUninstall(false); }

}  // namespace
