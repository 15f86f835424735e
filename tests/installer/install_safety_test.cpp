/*
 * Takes snapshots of a whole folder tree around installations that fail, are cancelled, meet links
 * or altered manifests, or are undone, and compares them to see what was changed. SafeWorld plants
 * the files and opens the script; the tests then drive the run through Install, LeaveSuccessPage
 * and Uninstall, or pass by pass where they must step in midway. An empty TreeDiff means that two
 * trees match, so a snapshot has to be taken after the last planted file and before the step being
 * tested.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "installer/installer.h"
#include "installer/start_up.h"
#include "platform/files.h"
#include "tests/installer/run_fixture.h"

namespace {

// A game with an empty file, a file of 2.5 MiB and a sub-folder component, and planted files in the home
// and in a folder outside it.
struct SafeWorld : RunWorld {
    std::string outside;
    // With pathOption 1 the game goes into a new folder, Maker/Game below the home; with 0 it goes
    // into the home itself, among the user's files.
    explicit SafeWorld(int pathOption = 1)
    {
        folder.WriteRaw("data/empty.dat", "");
        // 1048576 * 5 / 2 is 2621440 bytes, enough for the copy to be caught between chunks.
        folder.WriteRaw("data/big.bin", std::string(1048576 * 5 / 2, 'b'));
        folder.WriteRaw("data/data/bgm/m.ogg", "music");
        folder.WriteRaw("install", "program");
        folder.WriteRaw("home/notes.txt", "the user's notes");
        // An uncommon mode, which a file written anew would hardly get by chance.
        chmod((folder.path + "home/notes.txt").c_str(), 0604);
        folder.WriteRaw("home/.local/share/applications/other.desktop", "[Desktop Entry]\n");
        outside = folder.path + "outside/";
        std::filesystem::create_directories(outside);
        folder.WriteRaw("outside/m.ogg", "not the game's");
        folder.WriteRaw("outside/victim.txt", "keep me");
        // A constructor cannot use the ASSERT macros, which return from the function, so a script
        // that does not open ends the program.
        if (!OpenRun(RunScript(), pathOption)) std::abort();
    }
};

TEST(InstallSafety, AFailedInstallationLeavesTheTreeAsItWas)
{
    for (int pathOption : {1, 0}) {
        SCOPED_TRACE(pathOption ? "a new base with created parents" : "the home itself");
        SafeWorld w(pathOption);
        const TreeSnapshot before = Snapshot(w.folder.path);
        // Fails the write of the sub-folder component's file alone, so the other files' copies are
        // not what stops the run.
        FilesSetFailureHook([](FileOperation op, const std::string& native) {
            return op == FILE_OP_WRITE && native.find("m.ogg") != std::string::npos ? 1 : 0;
        });
        w.Install();
        // The hook is shared by the whole process and would fail the next case's installation too.
        FilesSetFailureHook(nullptr);
        EXPECT_EQ(w->history[0], 31);
        EXPECT_EQ(TreeDiff(before, Snapshot(w.folder.path)), "");
    }
}

TEST(InstallSafety, EscInsideALargeFileAbortsAndRollsBack)
{
    SafeWorld w;
    const TreeSnapshot before = Snapshot(w.folder.path);
    SetupController& s = *w;
    // Prepares and starts the run by hand instead of through Install, so that the test can stop
    // between two passes.
    EmptyCopyList(s);
    BuildCopyList(s);
    s.successPage = 30;
    s.failurePage = 31;
    StartInstallRun(s);
    while (s.mode != MODE_COPY_CHUNKS && s.mode >= MODE_COPY_NEXT && s.mode <= MODE_COPY_CHUNKS) ProcessRunPass(s);
    // The loop also ends when the mode leaves the copying range, so this makes sure that it
    // stopped inside the large file.
    ASSERT_EQ(s.mode, MODE_COPY_CHUNKS);
    HeadlessClearDialogs();
    // Leaves an Esc key press (27) for the next pass to find.
    s.inputLatch = 256;
    s.latchedKey = 27;
    ProcessRunPass(s);  // the question answers Yes
    ASSERT_EQ(HeadlessDialogs().size(), 1u);
    EXPECT_EQ(HeadlessDialogs()[0].rawText, "中断しますか？");
    // Cancelling ends the installer itself, where a failed run goes to its failure page.
    EXPECT_EQ(g_installerQuit, 1);
    EXPECT_EQ(TreeDiff(before, Snapshot(w.folder.path)), "");
}

TEST(InstallSafety, InstallingAndUninstallingLeavesTheHomeAsItWas)
{
    for (int pathOption : {1, 0}) {
        SCOPED_TRACE(pathOption ? "PATH on" : "PATH off: the home holds files");
        SafeWorld w(pathOption);
        // Being empty again afterwards is no reason to remove it: only folders that the
        // installation made may go.
        std::filesystem::create_directories(w.home + "Maker");  // an empty parent that existed before
        const TreeSnapshot before = Snapshot(w.folder.path);
        EXPECT_EQ(w.Install(), 1);
        ASSERT_EQ(w->mode, MODE_RUN_SUCCEEDED);
        w.LeaveSuccessPage();
        // Shows that the installation did write its files, so the equal trees below cannot come
        // from a run that made nothing.
        EXPECT_TRUE(std::filesystem::exists(w.data + "tallowfen/game.inf"));
        EXPECT_TRUE(std::filesystem::exists(w.data + "tallowfen/game.inf.manifest"));
        EXPECT_TRUE(std::filesystem::exists(w.data + "applications/TALLOWFEN/Game/Uninstall.desktop"));
        w.Uninstall();
        EXPECT_EQ(TreeDiff(before, Snapshot(w.folder.path)), "");
    }
}

TEST(InstallSafety, AFolderReplacedByALinkIsNotFollowed)
{
    SafeWorld w;
    const TreeSnapshot outsideBefore = Snapshot(w.outside);
    EXPECT_EQ(w.Install(), 1);
    w.LeaveSuccessPage();
    // The sub-folder component's folder becomes a link to a folder outside the installation.
    std::filesystem::remove_all(w.Base() + "data");
    // Gives the link a bgm folder, so the installed path data/bgm leads to a real, empty folder
    // outside. Following the link would remove it and show in the snapshot.
    std::filesystem::create_directories(w.folder.path + "outside/bgm");
    std::filesystem::create_symlink(w.outside, w.Base() + "data");
    const TreeSnapshot outsideLinked = Snapshot(w.outside);
    w.Uninstall();
    EXPECT_EQ(TreeDiff(outsideLinked, Snapshot(w.outside)), "");
    EXPECT_TRUE(std::filesystem::is_symlink(w.Base() + "data"));
    // The link protects only what lies behind it; the game's other files are still removed.
    EXPECT_FALSE(std::filesystem::exists(w.Base() + "big.bin"));
    // An installation into a folder whose component folder is a link fails without writing through it.
    SafeWorld again;
    std::filesystem::create_directories(again.Base());
    std::filesystem::create_symlink(again.outside, again.Base() + "data");
    const TreeSnapshot before = Snapshot(again.folder.path);
    EXPECT_EQ(again.Install(), 0);  // its folders cannot be made: nothing starts
    EXPECT_EQ(again->mode, MODE_MENU_MODE);
    EXPECT_EQ(TreeDiff(before, Snapshot(again.folder.path)), "");
    (void)outsideBefore;
}

TEST(InstallSafety, HostileManifestsRemoveNothingButTheRecord)
{
    struct Case {
        const char* name;
        std::string manifest;  // empty: none
    };
    // Used only for its paths, with which the manifests are spelled. Each case runs in a world of
    // its own, so the paths are exchanged below.
    SafeWorld probe;
    const std::string base = probe.Base();
    const std::string head = "orvane install manifest 1\nbase " + base + "\n";
    // Three steps up from home/Maker/Game reach the world's folder, so the first row names
    // outside/victim.txt. The third and fourth manifests also hold a valid row for big.bin, which
    // must stay as well: one bad row or a missing end line voids the whole manifest.
    const std::vector<Case> cases = {
        {"dot-dot", head + "file base ../../../outside/victim.txt\nend\n"},
        {"absolute", head + "file base /" + probe.outside.substr(1) + "victim.txt\nend\n"},
        {"empty component", head + "file base big.bin\nfile base data//bgm/m.ogg\nend\n"},
        {"cut last line", head + "file base big.bin\nfile base bi"},
        {"missing", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SafeWorld w;
        EXPECT_EQ(w.Install(), 1);
        w.LeaveSuccessPage();
        const std::string manifest = w.data + "tallowfen/game.inf.manifest";
        std::string text = c.manifest;
        // The rows name this world's folders.
        for (size_t at; (at = text.find(probe.folder.path)) != std::string::npos;) text.replace(at, probe.folder.path.size(), w.folder.path);
        if (c.manifest.empty()) std::filesystem::remove(manifest);
        else w.folder.WriteRaw(manifest.substr(w.folder.path.size()), text);
        TreeSnapshot before = Snapshot(w.folder.path);
        HeadlessClearDialogs();
        w.Uninstall();
        TreeSnapshot after = Snapshot(w.folder.path);
        // The record is the one thing expected to go; a manifest that was there stays.
        before.erase("home/.local/share/tallowfen/game.inf");
        EXPECT_EQ(TreeDiff(before, after), "");
        ASSERT_FALSE(HeadlessDialogs().empty());
        // The last message must name the folder, since the game's files are still in it.
        EXPECT_NE(HeadlessDialogs().back().text.find(w.Base()), std::string::npos);
    }
}

TEST(InstallSafety, AComponentFolderThatCannotBeMadeLeavesNoFolderBehind)
{
    SafeWorld w;
    // Its last name is 86 characters: 258 bytes in UTF-8, longer than a file name may be.
    std::string folder = "data\\bgm\\";
    // Each pair of bytes is one CP932 character that takes three bytes in UTF-8, and 86 * 3 = 258
    // is over the usual limit of 255. The folders data and bgm can be made before the last one
    // fails, so they have to be taken back.
    for (int i = 0; i < 86; i++) folder += "\x82\xA0";
    CopyText(RunInstallBlock(*w)->components[1].subfolder, folder.c_str());
    const TreeSnapshot before = Snapshot(w.folder.path);
    EXPECT_EQ(w.Install(), 0);  // nothing starts
    EXPECT_EQ(w->mode, MODE_MENU_MODE);
    EXPECT_EQ(TreeDiff(before, Snapshot(w.folder.path)), "");
}

TEST(InstallSafety, AStartWhoseGameIsGoneRemovesWhatTheInstallationMade)
{
    for (bool saved : {false, true}) {
        SCOPED_TRACE(saved ? "the game saved a file in its folder" : "nothing added");
        SafeWorld w;
        w.folder.WriteRaw("data/game", "#!/bin/sh\n");
        w.folder.WriteRaw("install.bmp", "");  // the medium, for the next start
        std::filesystem::create_directories(w.folder.path + "tmp");
        // The folder is made before the snapshot below, or it would count as a difference at the
        // end.
        setenv("TMPDIR", (w.folder.path + "tmp").c_str(), 1);
        unsetenv("XDG_RUNTIME_DIR");
        setenv("ORVANE_INSTANCE_NAMESPACE", w.folder.path.c_str(), 1);
        HeadlessSetDesktop(1920, 1080, 32);
        // The tree to return to is the one before the installation, not the one before the second
        // start.
        TreeSnapshot expected = Snapshot(w.folder.path);
        ASSERT_EQ(w.Install(), 1);
        w.LeaveSuccessPage();
        const std::string record = w.data + "tallowfen/game.inf";
        ASSERT_TRUE(std::filesystem::exists(record));
        ASSERT_TRUE(std::filesystem::exists(w.data + "applications/TALLOWFEN/Game/Game.desktop"));
        std::filesystem::remove(w.Base() + "game");
        if (saved) {
            // A file the game made: it stays, and so do the folders that hold it.
            w.folder.WriteRaw("home/Maker/Game/save1.sd", "saved");
            const TreeSnapshot now = Snapshot(w.folder.path);
            // The expected tree gains just the saved file and the two folders above it, as they
            // are now.
            for (const char* kept : {"home/Maker", "home/Maker/Game", "home/Maker/Game/save1.sd"}) expected[kept] = now.at(kept);
        }
        auto start = NewSetup();
        g_installerQuit = 0;  // the installation's window has ended
        testing::internal::CaptureStderr();
        // The start returns 0 although the game is gone; the failure shows in g_startFailed and in
        // the text on stderr.
        EXPECT_EQ(RunWinMainIn(w.folder.path, *start, {"install", "0", "/nowhere/install"}), 0);
        const std::string said = testing::internal::GetCapturedStderr();
        // The variable would otherwise go on naming this world's folder in later tests.
        unsetenv("TMPDIR");
        EXPECT_EQ(g_startFailed, 1);
        EXPECT_NE(said.find("is missing: removed the installation's record"), std::string::npos) << said;
        EXPECT_EQ(TreeDiff(expected, Snapshot(w.folder.path)), "");
    }
}

TEST(InstallSafety, TheFirstStartsProgramIsDeletedOnlyWhenTheManifestListsIt)
{
    for (bool inside : {false, true}) {
        SafeWorld w;
        EXPECT_EQ(w.Install(), 1);
        w.LeaveSuccessPage();
        // Inside is the uninstaller's copy that the installation made and listed; outside is the
        // program on the medium, which no row names.
        const std::string launcher = inside ? w.Base() + "install" : w.folder.path + "install";
        // Set after the installation, so that only the uninstallation sees this path.
        CopyText(g_launcherExePath, launcher.c_str());
        w.Uninstall();
        EXPECT_EQ(std::filesystem::exists(launcher), !inside) << launcher;
    }
}

}  // namespace
