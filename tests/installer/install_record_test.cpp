/*
 * Runs installations in a test world's folder tree and checks what they leave behind: the record's
 * text, the uninstaller's copies, the menu and desktop entries and the programs started at the
 * end. The tests plant files through RunWorld, open a generated script and set options; those that
 * make a full run then call Install and LeaveSuccessPage, in that order, since entries and starts
 * come only as the success page is left. Process starts and write failures are caught by hooks
 * shared by the whole process, so each is taken out again before its test ends. Entries are
 * checked by parsing their Exec line back into arguments.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "installer/shell_link.h"
#include "installer/string_class.h"
#include "platform/process.h"
#include "platform/text.h"
#include "tests/installer/desktop_exec.h"
#include "tests/installer/run_fixture.h"
#include "tests/support/fake_desktop.h"

namespace {

// n must not be negative: the cast would turn it into a huge length and the string constructor
// would throw.
std::string Stars(int n) { return std::string(size_t(n), '*'); }

// Lines of the record's comment block as the installer writes them (CP932).
std::string CommentOf(const char* application)
{
    return std::string("/*") + Stars(78) + "\r\n" + "　このファイルは「" + application +
           "」がインストールされていることを示すファイルです。\r\n" + "　アンインストールの情報も兼ねています。\r\n" +
           "　ゲームのフォルダを移動したときは、1行目のフォルダを書き換えて下さい。\r\n" +
           "　ゲームと一緒に削除してもかまいませんが、通常はアンインストーラが削除します。\r\n" +
           "　このファイルは編集しないで下さい。\r\n" +
           "　　　　　　　　　　　　　　　　　　　　　　　　セットアップコントローラ\r\n" + Stars(79) + "/\r\n";
}

TEST(InstallRecord, TheRecordNamesTheFolderAndTheComponents)
{
    // ids is the text expected on the record's second line, tokens the numbers expected when that
    // line is read back. With a block each id is followed by a blank, highest slot first; without
    // one the line is a bare 0.
    struct Case {
        const char* name;
        bool block;
        std::u8string extra;
        std::string ids;
        std::vector<int> tokens;
    };
    const std::vector<Case> cases = {
        {"no install block", false, u8"", "0", {0}},
        {"ids 0, 3 and 52", true, u8"#CUSTOM 3 \"three\" \"h\" three #ENDCUSTOM\n#CUSTOMEX 2 10 \"x\" \"h\" x #ENDCUSTOM\n",
         "52 3 0 ", {52, 3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunWorld w;
        w.folder.WriteRaw("data/a.bin", "a");
        std::filesystem::create_directories(w.folder.path + "data/three");
        ASSERT_TRUE(w.OpenRun(RunScript(u8"", c.extra, u8"#OPTION PATH\n", c.block)));
        // The block exists only once the script is open, so the component is switched off here and
        // not in the script. Slot 1 is then the one id that must be missing from the record.
        if (c.block) w->pages[0].install->components[1].selected = 0;  // slots 0, 2 and 3: ids 0, 3 and 52
        const std::string base = FilesLogicalFromNative(w.Base());
        EXPECT_EQ(InstallRecordText(*w, base), "\"" + base + "\"\r\n" + c.ids + "\r\n\r\n\r\n" + CommentOf("Game"));
        TextBuffer reader;
        // The world's own tokenizer serves as the writer and loses the text it held. A separate
        // reader loads the file, so the check covers what reached the disk.
        w->tokenizer.FreeTextBuffer();
        ASSERT_TRUE(w->tokenizer.AllocTextBuffer(16));
        ASSERT_TRUE(w->tokenizer.AppendText(InstallRecordText(*w, base).c_str()));
        ASSERT_TRUE(w->tokenizer.SaveTextFile((w.folder.path + "record.inf").c_str()));
        ASSERT_TRUE(reader.LoadTextFile((w.folder.path + "record.inf").c_str()));
        char token[TEXT_SIZE];
        // The folder is the first token and comes back without its quotes.
        reader.NextToken(token, PATH_SIZE);
        EXPECT_EQ(std::string(token), base);
        std::vector<int> ids;
        // Asks for as many tokens as a record may hold ids, which is more than either case has.
        // Tokens that are not integers are passed over, so the comment block must add no number to
        // the list.
        for (int k = 0; k < MAX_PRESET_IDS; k++) {
            reader.NextToken(token, TEXT_SIZE);
            StringClass number(token);
            if (number.IsInteger()) ids.push_back(number.ToInt());
        }
        EXPECT_EQ(ids, c.tokens);
    }
}

TEST(InstallRecord, TheRecordFolderStaysWhileAnotherGamesRecordIsInIt)
{
    RunWorld w;
    w.folder.WriteRaw("data/a.bin", "a");
    ASSERT_TRUE(w.OpenRun(RunScript()));
    EXPECT_EQ(w.Install(), 1);
    w.LeaveSuccessPage();
    // Planted after the installation, so the folder holds two records when the uninstallation
    // removes its own.
    w.folder.WriteRaw("home/.local/share/tallowfen/other.inf", "\"\\other\\\"\r\n0\r\n");
    w.Uninstall();
    EXPECT_FALSE(std::filesystem::exists(w.data + "tallowfen/game.inf"));
    // The other record must keep its bytes, which also means that the folder around it was not
    // removed.
    EXPECT_EQ(w.folder.Read("home/.local/share/tallowfen/other.inf"), "\"\\other\\\"\r\n0\r\n");
    EXPECT_FALSE(std::filesystem::exists(w.home + "Maker"));
}


TEST(InstallRecord, ShortcutTargetsSurviveTheDesktopEntryRules)
{
    // Each target but the last holds a character with a meaning in an Exec line: a blank splits
    // arguments, quotes, dollar signs, backticks and backslashes need escaping, and a percent sign
    // starts a field code. The last one checks that UTF-8 names pass unchanged.
    const std::vector<std::string> targets = {
        "/games/my game/run", "/games/q\"uote", "/games/$HOME", "/games/back`tick", "/games/back\\slash",
        "/games/100%", reinterpret_cast<const char*>(u8"/games/ゲーム/起動"),
    };
    TempFolder folder;
    for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        std::string exec = DesktopExecArgument(target);
        ASSERT_FALSE(exec.empty());
        std::string entry = DesktopEntryText("Game", exec, "/games");
        // The round trip must give back exactly one argument equal to the target; a badly quoted
        // blank would give two.
        EXPECT_EQ(ParseExec(ExecLine(entry)), std::vector<std::string>({target}));
        // The parse above is checked on every machine, the external validator only where it is
        // installed.
        if (!HaveValidator()) continue;
        const std::string file = folder.WriteRaw("game.desktop", entry);
        EXPECT_EQ(std::system(("desktop-file-validate " + file + " >/dev/null 2>&1").c_str()), 0) << entry;
    }
    // These targets give an empty argument, the sign that no entry can be made. The desktop entry
    // standard allows no "=" in a program's path, and a raw line break would end the Exec line
    // early.
    for (const char* refused : {"/games/a=b", "/games/new\nline", "/games/tab\there"})
        EXPECT_EQ(DesktopExecArgument(refused), "") << refused;
}

// Filled by RecordSpawn, which has no other place to keep its findings. Entry i of both lists
// belongs to the same start.
std::vector<std::vector<std::string>> g_spawns;
std::vector<std::string> g_spawnFolders;
int RecordSpawn(const std::vector<std::string>& argv, const std::string& folder)
{
    g_spawns.push_back(argv);
    g_spawnFolders.push_back(folder);
    return 0;
}

// Installs and leaves the success page, recording what would be started instead of starting it.
void InstallRecordingSpawns(RunWorld& w)
{
    // The lists outlive a test case, so starts of an earlier one would be counted again without
    // this.
    g_spawns.clear();
    g_spawnFolders.clear();
    ProcessSetSpawnInRecorder(RecordSpawn);
    EXPECT_EQ(w.Install(), 1);
    w.LeaveSuccessPage();
    ProcessSetSpawnInRecorder(nullptr);
}

TEST(InstallRecord, ThePostInstallBranches)
{
    struct Case {
        const char* name;
        bool readmeGiven;  // the script has a README option
        int execute, readme, shortcut;
        // Starts expected on a machine that has a program for text files; the README case is
        // corrected below.
        size_t spawns;
    };
    const std::vector<Case> cases = {
        {"nothing asked", true, 0, 0, 0, 0},
        {"EXECUTE", true, 1, 0, 0, 1},
        {"README", true, 0, 1, 0, 1},
        {"no README option", false, 0, 0, 0, 0},
        {"SHORTCUT", true, 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunWorld w;
        w.folder.WriteRaw("data/game", "#!/bin/sh\n");
        chmod((w.folder.path + "data/game").c_str(), 0755);
        w.folder.WriteRaw("data/readme.txt", "read me");
        std::u8string options = u8"#OPTION PATH\n#OPTION EXECUTE\n#OPTION SHORTCUT\n";
        if (c.readmeGiven) options += u8"#OPTION README\n";
        ASSERT_TRUE(w.OpenRun(RunScript(u8"#README \"readme.txt\"\n", u8"", options)));
        SetOption(*w, OPTION_EXECUTE, c.execute);
        SetOption(*w, OPTION_README, c.readme);
        SetOption(*w, OPTION_SHORTCUT, c.shortcut);
        InstallRecordingSpawns(w);
        const std::string base = w.Base();
        size_t spawns = c.spawns;
        // Opening the read-me depends on the machine: with no default program for it nothing is
        // started, and the expected count drops from 1 to 0.
        if (c.spawns && c.readme) spawns = ProcessDefaultHandler(base + "readme.txt").empty() ? 0 : 1;
        // Must stop the test on a mismatch, because the checks below index the first start.
        ASSERT_EQ(g_spawns.size(), spawns);
        if (c.execute) {
            EXPECT_EQ(g_spawns[0], std::vector<std::string>({base + "game"}));
            // The folder may be recorded with or without its last slash, while base ends in one,
            // so a missing slash is added before comparing.
            EXPECT_EQ(g_spawnFolders[0] + (g_spawnFolders[0].back() == '/' ? "" : "/"), base);
        }
        if (c.readme && spawns) {
            // Only the last argument is compared, since the program and its options differ between
            // machines.
            EXPECT_EQ(g_spawns[0].back(), base + "readme.txt");
        }
        const std::string group = w.data + "applications/TALLOWFEN/Game/";
        EXPECT_TRUE(std::filesystem::exists(group + "Game.desktop"));
        EXPECT_TRUE(std::filesystem::exists(group + "Uninstall.desktop"));
        const std::string readmeLink = group + reinterpret_cast<const char*>(u8"お読み下さい.desktop");
        // The menu's read-me entry follows the script's option, not the user's choice: the EXECUTE
        // case leaves README at 0 and still gets one.
        EXPECT_EQ(std::filesystem::exists(readmeLink), c.readmeGiven);
        if (c.readmeGiven) {
            // Read takes a path inside the world's folder, so the folder's own prefix is cut off
            // first.
            EXPECT_EQ(ParseExec(ExecLine(w.folder.Read(readmeLink.substr(w.folder.path.size())))),
                      std::vector<std::string>({"xdg-open", base + "readme.txt"}));
        }
        const std::string desktopLink = w.desktop + "Game.desktop";
        EXPECT_EQ(std::filesystem::exists(desktopLink), c.shortcut != 0);
        struct stat st;
        if (c.shortcut && stat(desktopLink.c_str(), &st) == 0) {
            // All three execute bits are wanted, as many desktops refuse to launch an entry file
            // that is not executable.
            EXPECT_EQ(st.st_mode & 0111, 0111u);
        }
        const std::string uninstall = w.folder.Read(group.substr(w.folder.path.size()) + "Uninstall.desktop");
        EXPECT_EQ(ParseExec(ExecLine(uninstall)), std::vector<std::string>({base + "install"}));
        // The Path key carries the folder without its last slash. The line break in front ties the
        // match to the start of a line.
        EXPECT_NE(uninstall.find("\nPath=" + base.substr(0, base.size() - 1) + "\n"), std::string::npos);
        for (const std::string& f : {group + "Game.desktop", group + "Uninstall.desktop"}) {
            if (HaveValidator()) {
                EXPECT_EQ(std::system(("desktop-file-validate '" + f + "' >/dev/null 2>&1").c_str()), 0) << f;
            }
        }
    }
}

// A read-me whose default program runs in a terminal (nano, vim) opens inside one, in the installation
// folder.
TEST(InstallRecord, AReadmeOfATerminalProgramOpensInsideTheTerminal)
{
    RunWorld w;
    w.folder.WriteRaw("data/readme.txt", "read me");
    ASSERT_TRUE(w.OpenRun(RunScript(u8"#README \"readme.txt\"\n", u8"", u8"#OPTION PATH\n#OPTION README\n")));
    SetOption(*w, OPTION_README, 1);
    // Stands in for the machine's own desktop settings, so the result does not depend on which
    // programs are installed. It must be in place before the success page is left.
    FakeDesktop desktop(w.folder.path, "nano --view %f", true);
    const std::string terminal = desktop.AddRecorder("x-terminal-emulator");
    InstallRecordingSpawns(w);
    const std::string base = w.Base();
    ASSERT_EQ(g_spawns.size(), 1u);
    // The command "nano --view %f" gets the read-me in place of %f, and the terminal and "-e" go
    // in front of it as separate arguments.
    EXPECT_EQ(g_spawns[0], (std::vector<std::string>{terminal, "-e", "nano", "--view", base + "readme.txt"}));
    EXPECT_EQ(g_spawnFolders[0] + (g_spawnFolders[0].back() == '/' ? "" : "/"), base);
}

// A message that names a folder names it as this machine's path, ソ (second byte '\\') kept whole.
TEST(InstallRecord, AnUnreadRecordsMessageNamesTheFolderAsThisMachinesPath)
{
    RunWorld w;
    ASSERT_TRUE(w.OpenRun(RunScript(u8"", u8"", u8"#OPTION PATH\n")));
    const std::string native = w.home + reinterpret_cast<const char*>(u8"ゲーム/ソフト 2/");
    std::filesystem::create_directories(native);
    CopyText(w->installPath, FilesLogicalFromNative(native).c_str());
    w->uninstalling = 1;
    // The manifest is a global and may still hold rows from an earlier test.
    g_manifest = InstallManifest{};  // no record was read
    HeadlessClearDialogs();
    ApplyPostInstallActions(*w);
    ASSERT_EQ(HeadlessDialogs().size(), 1u);
    const std::string shown = TextUtf8ToCp932(native);
    const std::string text = HeadlessDialogs()[0].rawText;
    // Guards the subtraction below: with a shorter text it would wrap round and substr would
    // throw.
    ASSERT_GE(text.size(), shown.size());
    EXPECT_EQ(text.substr(text.size() - shown.size()), shown) << TextCp932ToUtf8(text);
}

// The Name key of an entry's text.
std::string NameOf(const std::string& entry)
{
    // The leading line break keeps keys such as GenericName from matching; the 6 skipped below is
    // the length of "\nName=". If no line break follows, the rest of the text is the name.
    const size_t at = entry.find("\nName=");
    if (at == std::string::npos) return {};
    return entry.substr(at + 6, entry.find('\n', at + 6) - at - 6);
}

// Two installed games give menu entries that say whose they are; the file names stay.
TEST(InstallRecord, TheUninstallAndReadmeEntriesNameTheGame)
{
    RunWorld w;
    w.folder.WriteRaw("data/a.bin", "a");
    // No readme.txt is planted, yet its menu entry is expected all the same.
    ASSERT_TRUE(w.OpenRun(RunScript(u8"#README \"readme.txt\"\n", u8"", u8"#OPTION README\n")));
    EXPECT_EQ(w.Install(), 1);
    w.LeaveSuccessPage();
    const std::string group = "home/.local/share/applications/TALLOWFEN/Game/";
    EXPECT_EQ(NameOf(w.folder.Read(group + "Game.desktop")), "Game");
    EXPECT_EQ(NameOf(w.folder.Read(group + "Uninstall.desktop")), reinterpret_cast<const char*>(u8"Game アンインストール"));
    EXPECT_EQ(NameOf(w.folder.Read(group + reinterpret_cast<const char*>(u8"お読み下さい.desktop"))),
              reinterpret_cast<const char*>(u8"Game お読み下さい"));
}

int FailDesktopWrite(FileOperation op, const std::string& native, uint64_t, size_t* count)
{
    // Reports no error of its own but sets the byte count to 0, so only the desktop entry's write
    // comes up short. The menu's Game.desktop lies on another path and is left alone.
    if (op != FILE_OP_WRITE_BYTES || native.find("/Desktop/Game.desktop") == std::string::npos || !count) return 0;
    *count = 0;
    return 0;
}

// No desktop entry for a desktop that is the home itself (xdg-user-dirs' mark of a desktop not used); one
// whose write failed is not left behind.
TEST(InstallRecord, ADesktopEntryIsMadeOnlyWhereItCanBe)
{
    for (bool disabled : {true, false}) {
        SCOPED_TRACE(disabled ? "the desktop is the home" : "the write fails");
        RunWorld w;
        w.folder.WriteRaw("data/a.bin", "a");
        if (disabled) {
            std::filesystem::create_directories(w.home + ".config");
            w.folder.WriteRaw("home/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/\"\n");
        }
        ASSERT_TRUE(w.OpenRun(RunScript(u8"", u8"", u8"#OPTION SHORTCUT\n")));
        SetOption(*w, OPTION_SHORTCUT, 1);
        // Where an unwanted entry would turn up: in the home itself, or in the desktop folder.
        const std::string entry = (disabled ? w.home : w.desktop) + "Game.desktop";
        if (!disabled) FilesSetFaultHook(FailDesktopWrite);
        EXPECT_EQ(w.Install(), 1);
        // The entries are made as the success page is left.
        w.LeaveSuccessPage();
        FilesSetFaultHook(nullptr);
        // The menu entry is there in both cases, so the desktop entry's failure does not hold back
        // the others.
        EXPECT_TRUE(std::filesystem::exists(w.data + "applications/TALLOWFEN/Game/Game.desktop"));
        EXPECT_FALSE(std::filesystem::exists(entry));
    }
}

TEST(InstallRecord, TheUninstallerCopies)
{
    struct Case {
        const char* name;
        const char* setupExe;
        bool otherStart;
        int result;
        std::vector<std::string> copied;
    };
    // The copied names are in byte order, as std::sort leaves them: capital "I" sorts before small
    // "i".
    const std::vector<Case> cases = {
        {"the stem's files", "install", false, 1, {"Install.BMP", "install", "install.ist"}},
        {"no setup program", "", false, 0, {}},
        {"another start folder", "install", true, 1, {"Install.BMP", "install", "install.ist"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunWorld w;
        w.folder.WriteRaw("install", "program");
        w.folder.WriteRaw("Install.BMP", "picture");
        // Begins with "install" but has the stem "installer", so it must not be copied.
        // Install.BMP differs only in case and must be.
        w.folder.WriteRaw("installer.txt", "not the stem");
        ASSERT_TRUE(w.OpenRun(RunScript()));
        // The start folder exists in every case, but only the last one points startDir at it. It
        // has no picture, so there Install.BMP has to come from the medium.
        std::filesystem::create_directories(w.folder.path + "start");
        w.folder.WriteRaw("start/install", "the first start's program");
        w.folder.WriteRaw("start/install.ist", "the first start's script");
        CopyText(w->setupExe, c.setupExe);
        if (c.otherStart) CopyText(w->startDir, FilesLogicalFromNative(w.folder.path + "start/").c_str());
        // No run is made here, so the test opens the manifest and creates the folder itself before
        // the copies are made and listed.
        ManifestBegin(w.Base());
        std::filesystem::create_directories(w.Base());
        EXPECT_EQ(InstallUninstaller(*w), c.result);
        std::vector<std::string> names;
        // Directory order is unspecified, hence the sort before comparing.
        for (const auto& e : std::filesystem::directory_iterator(w.Base())) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.copied);
        if (c.otherStart) {
            EXPECT_EQ(w.folder.Read("home/Maker/Game/install"), "the first start's program");
        }
        // A copy missing from the manifest would be left behind by an uninstallation.
        for (const std::string& n : c.copied) EXPECT_TRUE(ManifestListsFile(w.Base() + n)) << n;
    }
}

}  // namespace
