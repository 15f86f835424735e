// The installer's start in-process, headless: the script's search, the checks and their boxes, the single
// instance, the detection of an installation and the game menu's answers.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "installer/install_run.h"
#include "installer/installer.h"
#include "installer/start_up.h"
#include "installer/system_calls.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/instance_lock.h"
#include "platform/process.h"
#include "tests/installer/installer_test_support.h"
#include "tests/support/run_report.h"
#include "tests/support/watchdog.h"

namespace {

// Plain literals are Shift-JIS in these tests, so they are compared with a box's rawText. The u8
// literals further down go with the caption and text fields, which hold UTF-8.
const std::string SCRIPT_FAILURE = "スクリプトファイルが見つからないか、壊れています\r\n正常なインストーラスクリプトを用意して下さい";

// Builds a complete script. The header goes after the fixed directives and before the pages, so a
// test can repeat a directive such as #EXEFILE with a bad value. #INIT names page 10 as the
// installer's start page and page 11 as the uninstaller's, which the tests read back from
// history[0].
std::u8string StartScript(std::u8string_view header = u8"")
{
    return u8"#START \"セットアップ\" \"bg\"\n#INIT 10 11\n#APPLICATION \"app\"\n#EXEFILE \"game\"\n"
           u8"#INFOFILE \"game.inf\"\n" +
           std::u8string(header) + std::u8string(MINIMAL_PAGE) +
           u8"#PAGE 11 \"Remove\"\n#MENU\n#EXIT \"Quit\" \"Leave\"\n#ENDMENU\n#PANE\n#DISP \"bye\"\n#ENDPANE\n#ENDPAGE\n#END\n";
}

struct SpawnSeen {
    std::vector<std::string> argv;
    std::string folder;
};
// Shared by RecordSpawn and the tests; StartWorld empties it, so a test sees only its own starts.
std::vector<SpawnSeen> g_spawns;
// Takes the place of starting a program. The 0 it returns counts as success: the game menu shows
// no failure box after it.
int RecordSpawn(const std::vector<std::string>& argv, const std::string& folder)
{
    g_spawns.push_back({argv, folder});
    return 0;
}

// A start in a test folder: the disc folder "disc/" with the script and "install.bmp", the user's folders
// inside it, spawns recorded.
struct StartWorld {
    // Declared first, so it is destroyed last: the controller and the platform are gone before the
    // folder they worked in.
    TempFolder root;
    RecordingPlatform platform;
    std::unique_ptr<SetupController> s = NewSetup();
    std::string disc;

    // Brings process-wide state to a known point before a start: the user's folders, the quit
    // flag, the recorded spawns and the DirectX result, where -1 means no scripted result.
    StartWorld()
    {
        IsolateUserFolders(root);
        disc = root.path + "disc/";
        std::filesystem::create_directories(disc);
        g_installerQuit = 0;
        g_spawns.clear();
        ProcessSetSpawnInRecorder(RecordSpawn);
        SetDirectXVersionResult(-1);
    }
    // The hooks belong to the process and would leak into the next test if they stayed set. This
    // body runs before the members are destroyed, so the test folder still exists here.
    ~StartWorld()
    {
        unsetenv("TMPDIR");
        ProcessSetSpawnInRecorder(nullptr);
        SetDirectXVersionResult(-1);
    }
    void WriteDisc(std::u8string_view script, bool medium = true)
    {
        root.WriteScript(script, "disc/install.ist");
        // The presence of this file is what the medium check needs, so an empty one is enough;
        // leaving it out brings up the box for a missing medium.
        if (medium) root.WriteRaw("disc/install.bmp", "");
    }
    int Run(std::vector<std::string> args = {"install", "/a"})
    {
        // Reset here as well as in the constructor, because one world can run two starts and the
        // first may have left the flag set.
        g_installerQuit = 0;
        return RunWinMainIn(disc, *s, args);
    }
    // The file name is the one StartScript gives with #INFOFILE, below the isolated home folder.
    std::string RecordPath() const { return root.path + "home/.local/share/tallowfen/game.inf"; }
    // A record of an installation in "base/" with the game program there or not.
    std::string WriteRecord(bool withGame)
    {
        const std::string base = root.path + "base/";
        std::filesystem::create_directories(base);
        std::filesystem::create_directories(root.path + "home/.local/share/tallowfen");
        // The first line is the quoted install folder in its logical form, with backslashes. The
        // start finds the game program through it.
        root.WriteRaw("home/.local/share/tallowfen/game.inf", "\"" + FilesLogicalFromNative(base) + "\"\r\n0 \r\n");
        root.WriteRaw("home/.local/share/tallowfen/game.inf.manifest", "manifest");
        if (withGame) {
            root.WriteRaw("base/game", "#!/bin/sh\n");
            // The execute bit makes the file a program that can be started.
            // AGameThatDoesNotStartIsSaid writes its file without this step to get the failure.
            chmod((base + "game").c_str(), 0755);
        }
        return base;
    }
};

// Has to be called before Run, which does not return from an open window until a quit arrives. A
// start that is expected to show its window would otherwise wait for ever.
void QueueQuit()
{
    PlatformEvent quit;
    quit.type = EVENT_QUIT;
    HeadlessPushEvent(quit);
}

// Asks for a visible window, not just an existing one, because the start makes its window before
// the single-instance check and shows it later.
bool WindowShown()
{
    for (const HeadlessWindowInfo& w : HeadlessWindows())
        if (w.visible) return true;
    return false;
}

// The checks before the window is shown: each row ends the start with WinMain's 0 and exit status 1 after
// its box.
struct RefusedStart {
    const char* name;
    std::u8string header;
    bool medium;
    int desktopWidth, desktopHeight, desktopBits;
    int directX;                 // the DirectX hook's result, -1 none
    std::vector<int> answers;    // scripted answers of the boxes
    std::vector<std::string> texts;  // the boxes' Shift-JIS texts (a prefix), in order
    bool ownBoxes = false;           // the script's own messages come before them (it is parsed twice)
};

// Each row describes one start that must be refused, over its script, desktop, medium or DirectX
// version. The expected texts are matched as prefixes against the last boxes shown, so a row needs
// to give only the beginning of a long message.
TEST(StartUp, TheChecksRefuseTheStartWithTheirBoxes)
{
    const std::string dxOffer = "この製品には、DirectXを使用しております。";
    const std::string badPath = "パスの指定が不正です：";
    const std::u8string longName(259, u8'a');  // with one more, too long for its field
    // The 259 characters alone are already refused for #ADDPATH, while the other names in the
    // table are refused with a 260th added.
    const std::vector<RefusedStart> rows = {
        {"no script", u8"", true, 1920, 1080, 32, -1, {}, {SCRIPT_FAILURE}},
        {"broken script", u8"#PAGE 9 \"x\"\n", true, 1920, 1080, 32, -1, {}, {SCRIPT_FAILURE}, true},
        {"program outside", u8"#EXEFILE \"..\\game\"\n", true, 1920, 1080, 32, -1, {}, {badPath, SCRIPT_FAILURE}, true},
        {"uninstaller outside", u8"#SETUPEXE \"..\\install\"\n", true, 1920, 1080, 32, -1, {}, {badPath, SCRIPT_FAILURE}, true},
        {"read-me outside", u8"#README \"..\\..\\readme.txt\"\n", true, 1920, 1080, 32, -1, {}, {badPath, SCRIPT_FAILURE},
         true},
        {"application too long", u8"#APPLICATION \"" + longName + u8"a\"\n", true, 1920, 1080, 32, -1, {},
         {badPath, SCRIPT_FAILURE}, true},
        {"added folder's name too long", u8"#ADDPATH \"" + longName + u8"\"\n", true, 1920, 1080, 32, -1, {},
         {badPath, SCRIPT_FAILURE}, true},
        {"record too long", u8"#INFOFILE \"" + longName + u8"a\"\n", true, 1920, 1080, 32, -1, {},
         {badPath, SCRIPT_FAILURE}, true},
        {"depth 8", u8"", true, 1920, 1080, 8, -1, {}, {"本製品は、256 色モードには対応しておりません。"}},
        {"640 x 480 with #WIDE", u8"#WIDE\n", true, 640, 480, 32, -1, {}, {"このインストーラは、800 × 600 以上の解像度が必要です。"}},
        {"800 x 480", u8"", true, 800, 479, 32, -1, {}, {"このインストーラは、640 × 480 以上の解像度が必要です。"}},
        {"medium missing", u8"", false, 1920, 1080, 32, -1, {}, {"メディアが見つかりません！\r\nプログラムの入ったメディアを"}},
        {"DirectX without setup path", u8"#CHECKDXVERSION 90\n", true, 1920, 1080, 32, 1, {}, {"未対応のOSです！\nインストールを中止します。"}},
        {"DirectX offer, No", u8"#CHECKDXVERSION 90\n#OS95DXPATH \"dx\\setup\"\n", true, 1920, 1080, 32, 2, {7}, {dxOffer}},
        {"DirectX offer, Yes", u8"#CHECKDXVERSION 90\n#OS95DXPATH \"dx\\setup\"\n", true, 1920, 1080, 32, 1, {6},
         {dxOffer, "DirectXのインストールが終了したら、マシンの再起動を行います。"}},
    };
    for (const RefusedStart& row : rows) {
        SCOPED_TRACE(row.name);
        StartWorld w;
        // In the row without a script the disc folder exists but stays empty, so the search finds
        // nothing.
        if (std::string(row.name) != "no script") w.WriteDisc(StartScript(row.header), row.medium);
        HeadlessSetDesktop(row.desktopWidth, row.desktopHeight, row.desktopBits);
        SetDirectXVersionResult(row.directX);
        // The answers are Win32 button ids, 6 for Yes and 7 for No. They are queued before the
        // start because the boxes take them while Run is still going.
        for (int a : row.answers) HeadlessQueueDialogAnswer(a);
        {
            // A start that is not refused opens its window and waits for the user.
            Watchdog watchdog(std::string("the refused start (") + row.name + ")");
            EXPECT_EQ(w.Run(), 0);
        }
        // WinMain's result is 0 for good and refused starts alike, so this flag is what tells them
        // apart.
        EXPECT_EQ(g_startFailed, 1);
        EXPECT_FALSE(WindowShown());
        // The last boxes (a broken script's own message comes before them).
        auto dialogs = HeadlessDialogs();
        // This has to stop the test: with fewer boxes than texts the unsigned subtraction below
        // would wrap round and index far outside the list.
        ASSERT_GE(dialogs.size(), row.texts.size());
        if (!row.ownBoxes) {
            ASSERT_EQ(dialogs.size(), row.texts.size());
        }
        // With three boxes and two expected texts this is 1, so the comparison skips the script's
        // own message at index 0.
        const size_t first = dialogs.size() - row.texts.size();
        for (size_t i = 0; i < row.texts.size(); i++)
            EXPECT_EQ(dialogs[first + i].rawText.substr(0, row.texts[i].size()), row.texts[i]);
    }
}

TEST(StartUp, TheDirectXCheckAnswersByTheDetectedVersion)
{
    // Equal versions give 0, a lower second version gives 1, and a second version of 0 gives 2.
    // The DirectX rows above feed the same 1 and 2 to the hook.
    EXPECT_EQ(CompareDirectXVersion(0x900, 0x800), 1);
    EXPECT_EQ(CompareDirectXVersion(0x900, 0), 2);
    EXPECT_EQ(CompareDirectXVersion(0x800, 0x800), 0);
    EXPECT_EQ(GetDirectXVersion(0x900), 0);  // nothing of DirectX is needed here
}

// The default argument "/a" asks for the game menu, but with no record there is nothing to start
// or remove, so the ordinary installer opens at page 10 without a box.
TEST(StartUp, AGameMenuStartWithoutRecordShowsTheInstallerInItsFolder)
{
    StartWorld w;
    w.WriteDisc(StartScript());
    QueueQuit();
    EXPECT_EQ(w.Run(), 0);
    EXPECT_EQ(g_startFailed, 0);
    EXPECT_TRUE(HeadlessDialogs().empty());
    EXPECT_TRUE(g_spawns.empty());  // no relaunch
    EXPECT_EQ(w.s->uninstalling, 0);
    EXPECT_EQ(w.s->history[0], 10);
    EXPECT_EQ(std::string(w.s->startDir), FilesLogicalFromNative(w.disc));
    auto windows = HeadlessWindows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].title, reinterpret_cast<const char*>(u8"セットアップ"));
    EXPECT_TRUE(windows[0].visible);
    EXPECT_EQ(windows[0].width, 640);
    EXPECT_EQ(windows[0].height, 480);
    // Centred with its frame on the 1920 x 1080 desktop.
    const FrameExtents& f = windows[0].frame;
    // The outer position includes the frame, so the frame's extents are taken off before halving.
    // Without a frame this would be (1920 - 640) / 2 = 640 across and (1080 - 480) / 2 = 300 down.
    EXPECT_EQ(windows[0].outer.x, (1920 - 640 - f.left - f.right) / 2);
    EXPECT_EQ(windows[0].outer.y, (1080 - 480 - f.top - f.bottom) / 2);
    EXPECT_TRUE(g_privateFolder.empty());
    EXPECT_TRUE(std::filesystem::is_empty(w.root.path + "tmp"));  // its private folder is gone
}

TEST(StartUp, TheScriptIsFoundOnTheDiscOfItsLabel)
{
    StartWorld w;
    // The folder's own script stops at a failed directive; what it read names disc 1 and the script's
    // folder there.
    w.root.WriteScript(u8"#START \"c\" \"bg\"\n#VOLUME \"GameDisc1\"\n#FILEPATH \"setup\\\"\n#INIT x 11\n", "disc/install.ist");
    const std::string cd = w.root.path + "cd/";
    std::filesystem::create_directories(cd + "setup");
    // The good script lies in the disc's "setup" folder, named by #FILEPATH, while the medium's
    // file lies in the disc's root.
    w.root.WriteScript(StartScript(), "cd/setup/install.ist");
    w.root.WriteRaw("cd/install.bmp", "");
    // The label differs in case from the "GameDisc1" in the script, so the match has to ignore
    // case.
    HeadlessSetDiscs({{'e', "GAMEDISC1", cd}});
    QueueQuit();
    HeadlessClearDialogs();
    EXPECT_EQ(w.Run(), 0);
    EXPECT_EQ(g_startFailed, 0);
    EXPECT_TRUE(WindowShown());
    // The source folder is the disc's root, not the "setup" folder in which the script was found.
    EXPECT_EQ(std::string(w.s->sourceDir), FilesLogicalFromNative(cd));
    // The first script had already set the caption "c"; the one from the disc must replace it.
    EXPECT_EQ(std::string(w.s->caption), "セットアップ");
}

TEST(StartUp, ASecondStartEndsSilently)
{
    StartWorld w;
    w.WriteDisc(StartScript());
    int lock = 0;
    // The lock's name ends in the caption from #START, so the script has to be read before the
    // lock can be asked for. Holding it in the test's own process is enough to look like an
    // earlier start.
    ASSERT_EQ(InstanceLockAcquire("install.setup_controller.セットアップ", &lock), 0);
    EXPECT_EQ(w.Run(), 0);
    EXPECT_EQ(g_startFailed, 0);
    EXPECT_FALSE(WindowShown());
    EXPECT_TRUE(HeadlessDialogs().empty());
    InstanceLockRelease(lock);
}

// The real program while another start holds the lock: it ends with 0 and never shows its window.
TEST(StartUp, ASecondProcessEndsWithoutShowingItsWindow)
{
    StartWorld w;
    w.WriteDisc(StartScript());
    int lock = 0;
    ASSERT_EQ(InstanceLockAcquire("install.setup_controller.セットアップ", &lock), 0);
    const std::string report = w.root.path + "report.txt";
    // The child process inherits these variables, so they must be set before it is started.
    // RecordingPlatform serves this process only, and the report file is how the child's windows
    // and boxes become visible here.
    setenv("ORVANE_PLATFORM", "headless", 1);
    setenv("ORVANE_HEADLESS_REPORT", report.c_str(), 1);
    EXPECT_EQ(RunProgramIn(w.disc, {INSTALL_BINARY, "/a"}), 0);
    InstanceLockRelease(lock);
    RunReport run = ReadRunReport(report);
    ASSERT_TRUE(run.complete);
    EXPECT_TRUE(run.dialogs.empty());
    // Guards against an empty list: a program that made no window at all would otherwise pass the
    // loop.
    bool created = false;
    for (const std::string& op : run.windowOps) {
        EXPECT_EQ(op.find(" show"), std::string::npos) << op;
        created = created || op.find(" create") != std::string::npos;
    }
    EXPECT_TRUE(created);  // the window was made, before the lock was asked for
}

TEST(StartUp, ARecordWithoutItsGameIsDeletedAndTheNextStartInstalls)
{
    StartWorld w;
    w.WriteDisc(StartScript());
    w.WriteRecord(false);
    // The path after the "0" must end up in g_launcherExePath; it does not need to exist.
    const std::vector<std::string> copyArgs = {"install", "0", "/nowhere/install"};
    EXPECT_EQ(w.Run(copyArgs), 0);
    // The start ends as failed but without a box, and takes the stale record and its manifest with
    // it.
    EXPECT_EQ(g_startFailed, 1);
    EXPECT_TRUE(HeadlessDialogs().empty());
    EXPECT_FALSE(WindowShown());
    EXPECT_FALSE(std::filesystem::exists(w.RecordPath()));
    EXPECT_FALSE(std::filesystem::exists(w.RecordPath() + ".manifest"));
    EXPECT_EQ(std::string(g_launcherExePath), "/nowhere/install");
    auto next = NewSetup();
    // The second start gets a fresh controller in the same world, so the deleted record stays
    // deleted. It now opens the window, which is why a quit is queued first.
    w.s.swap(next);
    QueueQuit();
    EXPECT_EQ(w.Run(copyArgs), 0);
    EXPECT_EQ(g_startFailed, 0);
    EXPECT_TRUE(WindowShown());
    EXPECT_EQ(w.s->uninstalling, 0);
}

// "/a" with a record: the game menu, recorded with its caption and buttons, and what each answer does.
TEST(StartUp, TheGameMenuAnswers)
{
    struct Row {
        int answer;
        bool started, goesOn;
    };
    // Answer 1 starts the game, 2 goes on to the uninstaller and 3 ends. 0, which matches none of
    // the three buttons, ends the start in the same way as 3.
    for (const Row& row : std::vector<Row>{{1, true, false}, {3, false, false}, {0, false, false}, {2, false, true}}) {
        SCOPED_TRACE(row.answer);
        StartWorld w;
        w.WriteDisc(StartScript());
        const std::string base = w.WriteRecord(true);
        HeadlessQueueDialogAnswer(row.answer);
        if (row.goesOn) QueueQuit();
        EXPECT_EQ(w.Run(), 0);
        EXPECT_EQ(g_startFailed, 0);
        auto dialogs = HeadlessDialogs();
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0].kind, HEADLESS_CHOICE_DIALOG);
        EXPECT_EQ(dialogs[0].caption, reinterpret_cast<const char*>(u8"ゲームメニュー"));
        EXPECT_EQ(dialogs[0].text, reinterpret_cast<const char*>(u8"ゲーム開始\nアンインストール\n終了"));
        EXPECT_EQ(dialogs[0].answer, row.answer);
        ASSERT_EQ(g_spawns.size(), row.started ? 1u : 0u);
        if (row.started) {
            EXPECT_EQ(g_spawns[0].argv, std::vector<std::string>{base + "game"});
            // The recorded folder may come with or without its last slash, while base has one, so
            // a missing slash is added before comparing.
            EXPECT_EQ(g_spawns[0].folder + (g_spawns[0].folder.back() == '/' ? "" : "/"), base);
        }
        EXPECT_EQ(WindowShown(), row.goesOn);
        // The record is still there even when the uninstaller has opened, because quitting its
        // first page removes nothing.
        EXPECT_TRUE(std::filesystem::exists(w.RecordPath()));
        if (row.goesOn) {
            EXPECT_EQ(w.s->uninstalling, 1);
            EXPECT_EQ(w.s->history[0], 11);  // the uninstaller's start page
        }
    }
}

TEST(StartUp, AGameThatDoesNotStartIsSaid)
{
    StartWorld w;
    w.WriteDisc(StartScript());
    const std::string base = w.WriteRecord(false);
    w.root.WriteRaw("base/game", "");  // there, but no program and no handler for it
    // With no program to open the file with, the start of the game has no second way to succeed.
    ProcessSetHandlerLookup([](const std::string&) { return std::vector<std::string>{}; });
    HeadlessQueueDialogAnswer(1);
    EXPECT_EQ(w.Run(), 0);
    // StartWorld's destructor does not undo this hook, so the test does it itself.
    ProcessSetHandlerLookup(nullptr);
    auto dialogs = HeadlessDialogs();
    ASSERT_EQ(dialogs.size(), 2u);
    // Box 0 is the game menu that took the answer 1; the failure message follows it.
    EXPECT_EQ(dialogs[1].rawText, "ゲームの起動に失敗しました！");
}

TEST(StartUp, TheFileListNoteClosesItselfOnTheClock)
{
    RecordingPlatform platform;
    const uint32_t before = ClockNowMs();
    // No answer or quit is queued, so the call can return only because the note closes by itself,
    // after at least 1500 ms on the clock.
    EXPECT_EQ(FileListDialogProc(), 1);
    EXPECT_GE(ClockNowMs() - before, 1500u);
    auto dialogs = HeadlessDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].kind, HEADLESS_NOTE_DIALOG);
    EXPECT_EQ(dialogs[0].rawText, "ファイルリスト追加中・・・");
}

}  // namespace
