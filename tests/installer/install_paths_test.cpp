/*
 * Checks how the installer judges, lists and maps paths, mostly without copying anything. A
 * RunWorld's files and script are opened, EmptyCopyList clears the list, BuildCopyList fills it
 * and DestinationOf turns an entry into its target. Files of disc 2 are appended in a separate
 * step once a drive is known. lastFile is the index of the last entry, so loops run up to and
 * including it, and -1 means an empty list.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "installer/folder_tree.h"
#include "platform/files.h"
#include "tests/installer/run_fixture.h"

namespace {

TEST(InstallPaths, AbsolutePathsInBothForms)
{
    struct Case {
        const char* path;
        int valid;
    };
    // A path needs a root, either a drive with its backslash or a lone backslash. The last two
    // cases hold CP932 characters whose second byte equals '\' (0x5C) or '|' (0x7C), so a check
    // that went byte by byte would refuse them.
    const std::vector<Case> cases = {
        {"c:\\", 1}, {"\\", 1}, {"\"c:\\\"", 1}, {"\"\\\"", 1}, {"c:\\games\\x\\", 1}, {"\\games\\x\\", 1},
        {"c:", 0}, {"c\\", 0}, {"games\\", 0}, {"", 0}, {"\"\"", 0},
        {"c:\\a\\\\b", 0}, {"\\a\\\\b", 0}, {"\\\\a", 0}, {"c:\\a,b", 0}, {"\\a;b", 0}, {"\\a/b", 0}, {"\\a:b", 0},
        {"\\a*b", 0}, {"\\a?b", 0}, {"\\a<b", 0}, {"\\a>b", 0}, {"\\a|b", 0}, {"\\a\"b", 0},
        {"\"\\a\\b\"", 1},  // judged without its quotes
        {"\\\x83\x5C\\x", 1},  // "ソ" before '\' is no doubled separator
        {"\\\x83\x7C", 1},     // "ポ" holds no '|'
    };
    for (const Case& c : cases) EXPECT_EQ(IsValidAbsolutePath(c.path), c.valid) << c.path;
    // The backslash and 258 letters make 259 characters, which still pass; 260 do not.
    EXPECT_EQ(IsValidAbsolutePath(("\\" + std::string(258, 'a')).c_str()), 1);
    EXPECT_EQ(IsValidAbsolutePath(("\\" + std::string(259, 'a')).c_str()), 0);
}

TEST(InstallPaths, DestinationsFollowTheComponentsSubFolders)
{
    RunWorld w;
    w.folder.WriteRaw("data/a.bin", "a");
    w.folder.WriteRaw("data/data/bgm/m.ogg", "m");
    w.folder.WriteRaw(reinterpret_cast<const char*>(u8"data/ソft.txt"), "s");
    std::filesystem::create_directories(w.folder.path + "data/voice");
    w.folder.WriteRaw("data/voice/v.ogg", "v");
    ASSERT_TRUE(w.OpenRun(RunScript(u8"", u8"#CUSTOM 2 \"voice\" \"h\" voice #ENDCUSTOM\n")));
    SetupController& s = *w;
    EmptyCopyList(s);
    ASSERT_EQ(BuildCopyList(s), 1);
    const std::string base = std::string(s.installPath) + "Maker\\Game\\";
    std::vector<std::string> dests;
    for (int i = 0; i <= s.lastFile; i++) dests.push_back(DestinationOf(s, i).substr(base.size()));
    // The literal is split because a hex escape takes in every hex digit that follows, and the f
    // of "ft" is one. The name was written to disk in UTF-8 but is listed in CP932.
    EXPECT_EQ(dests, std::vector<std::string>({"a.bin", "\x83\x5C" "ft.txt", "data\\bgm\\m.ogg", "voice\\v.ogg"}));
    // Without an install block, and with the PATH option off.
    RunWorld plain;
    plain.folder.WriteRaw("data/a.bin", "a");
    ASSERT_TRUE(plain.OpenRun(RunScript(u8"", u8"", u8"#OPTION PATH\n", false), 0));
    EmptyCopyList(*plain);
    ASSERT_EQ(BuildCopyList(*plain), 1);
    // Here the file lands directly in installPath, with no Maker\Game below it.
    EXPECT_EQ(DestinationOf(*plain, 0), std::string(plain->installPath) + "a.bin");
    // A disc-2 entry keeps its disc path and goes below its sub-folder.
    RunWorld disc;
    // Discs 2 and 3 put the sub-folder directly after the data folder's name.
    std::filesystem::create_directories(disc.folder.path + "disc2/dataextra");
    disc.folder.WriteRaw("disc2/dataextra/e.bin", "e");
    HeadlessSetDiscs({{'e', "DISC2", disc.folder.path + "disc2"}});
    ASSERT_TRUE(disc.OpenRun(RunScript(u8"", u8"#CUSTOMEX 3 10 \"extra\" \"h\" extra #ENDCUSTOM\n")));
    EmptyCopyList(*disc);
    BuildCopyList(*disc);
    EXPECT_EQ(disc->discsNeeded, 0x01);
    int before = disc->lastFile;
    ASSERT_EQ(AppendDisc2Files(*disc, 'e'), 1);
    ASSERT_EQ(disc->lastFile, before + 1);
    // The entry keeps the disc's joined folder name, dataextra, while its destination has just
    // extra.
    EXPECT_EQ(std::string(disc->copyList[before + 1]), FilesLogicalFromNative(disc.folder.path) + "disc2\\dataextra\\e.bin");
    EXPECT_EQ(DestinationOf(*disc, before + 1), std::string(disc->installPath) + "Maker\\Game\\extra\\e.bin");
    EXPECT_EQ(AppendDisc2Files(*disc, 0), 0);
    EXPECT_EQ(AppendDisc2Files(*disc, 'f'), 0);
}

TEST(InstallPaths, AFolderThatCannotBeReadOrAFullListFailsTheListing)
{
    RunWorld w;
    std::filesystem::remove_all(w.folder.path + "data/data/bgm");
    ASSERT_TRUE(w.OpenRun(RunScript()));
    EmptyCopyList(*w);
    EXPECT_EQ(BuildCopyList(*w), 0);
    // A listing that fails leaves no partial list behind.
    EXPECT_EQ(w->lastFile, -1);
    // A disc that would take the list past its 20000 entries.
    RunWorld full;
    full.folder.WriteRaw("data/a.bin", "a");
    std::filesystem::create_directories(full.folder.path + "disc2/dataextra");
    for (int i = 0; i < 30; i++) full.folder.WriteRaw("disc2/dataextra/" + std::to_string(i), "x");
    HeadlessSetDiscs({{'e', "DISC2", full.folder.path + "disc2"}});
    ASSERT_TRUE(full.OpenRun(RunScript(u8"", u8"#CUSTOMEX 3 10 \"extra\" \"h\" extra #ENDCUSTOM\n")));
    EmptyCopyList(*full);
    BuildCopyList(*full);
    // Set by hand to spare making thousands of files. With a limit of 20000 the last index becomes
    // 19980, so 19981 entries count as used and 19 are free, too few for the disc's 30 files.
    full->lastFile = MAX_COPY_FILES - 20;
    EXPECT_EQ(AppendDisc2Files(*full, 'e'), 0);
}

TEST(InstallPaths, TheUninstallListingTakesListedFilesAndKeepsSaves)
{
    for (int saveData : {0, 1}) {
        SCOPED_TRACE(saveData ? "SAVEDATA on" : "SAVEDATA off");
        RunWorld w;
        w.folder.WriteRaw("data/a.bin", "a");
        w.folder.WriteRaw("data/SAVE1.SD", "installed save");
        w.folder.WriteRaw("data/data/bgm/m.ogg", "m");
        ASSERT_TRUE(w.OpenRun(RunScript(u8"", u8"", u8"#OPTION PATH\n#OPTION SAVEDATA\n")));
        ASSERT_EQ(w.Install(), 1);
        ASSERT_EQ(w->mode, MODE_RUN_SUCCEEDED);
        w.folder.WriteRaw("home/Maker/Game/later.txt", "made by the user");
        SetupController& s = *w;
        // From here the controller is set up by hand for an uninstallation. installPath becomes
        // the game's own folder, and the listing then holds the installed files instead of the
        // sources, which is why the names below are cut at its length.
        CopyText(s.installPath, FilesLogicalFromNative(w.Base()).c_str());
        s.recordComponentIds[0] = 1;
        s.recordComponentIds[1] = 0;
        s.uninstalling = 1;
        SetOption(s, OPTION_SAVEDATA, saveData);
        EmptyCopyList(s);
        EXPECT_EQ(BuildCopyList(s), 1);
        std::vector<std::string> listed;
        for (int i = 0; i <= s.lastFile; i++) listed.push_back(std::string(s.copyList[i]).substr(std::string(s.installPath).size()));
        // later.txt is missing in both rounds because the installation did not put it there.
        // SAVE1.SD was installed, yet it is listed for removal just when the SAVEDATA option is
        // on.
        std::vector<std::string> want = {"data\\bgm\\m.ogg", "a.bin"};
        if (saveData) want.push_back("SAVE1.SD");
        EXPECT_EQ(listed, want);
    }
}

}  // namespace
