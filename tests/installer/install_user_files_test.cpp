// A file of the user's where an installation would write one of its own: a regular file, a read-only one
// and a link, at a game file's place, an uninstaller copy's, a menu entry's and the desktop entry's, for a
// new folder and for the home itself. Whether it was there before the start (the installation stops and
// names it) or came while the run copied (the copy refuses it; a failed, cancelled or finished and
// uninstalled installation leaves it), it keeps its bytes, its mode and its link.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/text.h"
#include "tests/installer/run_fixture.h"

namespace {

enum class Kind { REGULAR, READ_ONLY, LINK };
enum class Target { GAME_FILE, UNINSTALLER_COPY, MENU_ENTRY, DESKTOP_ENTRY };
enum class When { BEFORE_THE_START, FAILED_RUN, CANCELLED_RUN, INSTALL_AND_UNINSTALL };

const char* Name(Kind k) { return k == Kind::REGULAR ? "regular file" : k == Kind::READ_ONLY ? "read-only file" : "link"; }
const char* Name(Target t)
{
    const char* names[] = {"game file", "uninstaller copy", "menu entry", "desktop entry"};
    return names[int(t)];
}
const char* Name(When w)
{
    const char* names[] = {"there before the start", "failed run", "cancelled run", "install and uninstall"};
    return names[int(w)];
}

// A game with a file of two chunks (copied first), an empty file, "notes.txt" and a sub-folder component,
// its uninstaller "install", the SHORTCUT option on, and a folder outside the home.
struct UserFileWorld : RunWorld {
    std::string outside;
    explicit UserFileWorld(int pathOption)
    {
        folder.WriteRaw("data/big.bin", std::string(1048576 + 1000, 'b'));
        folder.WriteRaw("data/empty.dat", "");
        folder.WriteRaw("data/notes.txt", "the game's notes");
        folder.WriteRaw("data/data/bgm/m.ogg", "music");
        folder.WriteRaw("install", "program");
        outside = folder.path + "outside/";
        std::filesystem::create_directories(outside);
        folder.WriteRaw("outside/victim.txt", "keep me");
        if (!OpenRun(RunScript(u8"", u8"", u8"#OPTION PATH\n#OPTION SHORTCUT\n"), pathOption)) std::abort();
    }
    std::string BaseOf(int pathOption) const { return pathOption ? Base() : home; }
    std::string PathOf(Target t, int pathOption) const
    {
        switch (t) {
        case Target::GAME_FILE: return BaseOf(pathOption) + "notes.txt";
        case Target::UNINSTALLER_COPY: return BaseOf(pathOption) + "install";
        case Target::MENU_ENTRY: return data + "applications/TALLOWFEN/Game/Game.desktop";
        case Target::DESKTOP_ENTRY: return desktop + "Game.desktop";
        }
        return {};
    }
    void Plant(Kind k, const std::string& path) const
    {
        if (k == Kind::LINK) {
            std::filesystem::create_symlink(outside + "victim.txt", path);
            return;
        }
        folder.WriteRaw(path.substr(folder.path.size()), "the user's");
        chmod(path.c_str(), k == Kind::READ_ONLY ? 0400 : 0600);
    }
    // Starts the run and makes its passes; a cancelled run is interrupted inside the large file.
    void RunTo(When when)
    {
        SetupController& s = *setup;
        if (when == When::CANCELLED_RUN) {
            while (s.mode != MODE_COPY_CHUNKS && s.mode >= MODE_COPY_NEXT && s.mode <= MODE_COPY_CHUNKS) ProcessRunPass(s);
            ASSERT_EQ(s.mode, MODE_COPY_CHUNKS);
            s.inputLatch = 256;
            s.latchedKey = 27;
            ProcessRunPass(s);  // the question answers Yes
            EXPECT_EQ(g_installerQuit, 1);
            return;
        }
        if (when == When::FAILED_RUN) {
            FilesSetFailureHook([](FileOperation op, const std::string& native) {
                return op == FILE_OP_WRITE && native.find("m.ogg") != std::string::npos ? 1 : 0;
            });
        }
        RunPasses();
        FilesSetFailureHook(nullptr);
    }
};

// One case: the file in the way at the target's place, there before the start or come while the run
// copies; afterwards the tree is as it was with that file.
void CheckCase(Target target, Kind kind, When when, int pathOption)
{
    SCOPED_TRACE(std::string(pathOption ? "a new folder" : "the home itself") + ", " + Name(target) + ", " +
                 Name(kind) + ", " + Name(when));
    UserFileWorld w(pathOption);
    const std::string path = w.PathOf(target, pathOption), name = path.substr(w.folder.path.size());
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    SetupController& s = *w;
    EmptyCopyList(s);
    BuildCopyList(s);
    s.successPage = 30;
    s.failurePage = 31;
    if (when == When::BEFORE_THE_START) {
        w.Plant(kind, path);
        const TreeSnapshot before = Snapshot(w.folder.path);
        HeadlessClearDialogs();
        EXPECT_EQ(StartInstallRun(s), 0);  // nothing starts
        EXPECT_EQ(s.mode, MODE_MENU_MODE);
        EXPECT_EQ(TreeDiff(before, Snapshot(w.folder.path)), "");
        ASSERT_EQ(HeadlessDialogs().size(), 1u);
        EXPECT_EQ(HeadlessDialogs()[0].caption, reinterpret_cast<const char*>(u8"インストール"));
        EXPECT_NE(HeadlessDialogs()[0].rawText.find(TextUtf8ToCp932(path)), std::string::npos);
        return;
    }
    TreeSnapshot before = Snapshot(w.folder.path);
    EXPECT_EQ(StartInstallRun(s), 1);
    w.Plant(kind, path);
    before[name] = Snapshot(w.folder.path)[name];
    w.RunTo(when);
    if (when == When::FAILED_RUN) {
        EXPECT_EQ(s.history[0], 31);
    }
    if (when == When::INSTALL_AND_UNINSTALL) {
        // A game file in the way fails its copy; a file of the run's end in the way is left out of it.
        EXPECT_EQ(s.mode, target == Target::GAME_FILE ? MODE_MENU_MODE : MODE_RUN_SUCCEEDED);
        if (s.mode == MODE_RUN_SUCCEEDED) {
            w.LeaveSuccessPage();
            EXPECT_TRUE(std::filesystem::exists(w.data + "tallowfen/game.inf"));
            w.Uninstall();
        }
    }
    EXPECT_EQ(TreeDiff(before, Snapshot(w.folder.path)), "");
}

// The cases of a target: a place in the installation folder for a new folder and for the home itself, a
// desktop entry's place once; the end's files are written only by a run that finishes.
void CheckTarget(Target target)
{
    const bool inFolder = target == Target::GAME_FILE || target == Target::UNINSTALLER_COPY;
    std::vector<When> whens = {When::BEFORE_THE_START, When::INSTALL_AND_UNINSTALL};
    if (target == Target::GAME_FILE) whens = {When::BEFORE_THE_START, When::FAILED_RUN, When::CANCELLED_RUN, When::INSTALL_AND_UNINSTALL};
    for (int pathOption : inFolder ? std::vector<int>{1, 0} : std::vector<int>{1})
        for (Kind kind : {Kind::REGULAR, Kind::READ_ONLY, Kind::LINK})
            for (When when : whens) CheckCase(target, kind, when, pathOption);
}

TEST(InstallUserFiles, AFileAtAGameFilesPlaceIsNeverChanged) { CheckTarget(Target::GAME_FILE); }
TEST(InstallUserFiles, AFileAtAnUninstallerCopysPlaceIsNeverChanged) { CheckTarget(Target::UNINSTALLER_COPY); }
TEST(InstallUserFiles, AFileAtAMenuEntrysPlaceIsNeverChanged) { CheckTarget(Target::MENU_ENTRY); }
TEST(InstallUserFiles, AFileAtTheDesktopEntrysPlaceIsNeverChanged) { CheckTarget(Target::DESKTOP_ENTRY); }

}  // namespace
