#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "installer/install_run.h"
#include "installer/page_actions.h"
#include "platform/process.h"
#include "tests/installer/page_fixture.h"

namespace {

constexpr int KEY_ENTER = 13, KEY_DOWN = 0x28, KEY_UP = 0x26;

uint64_t NoSpace(const std::string&) { return 0; }
uint64_t MuchSpace(const std::string&) { return uint64_t(1) << 40; }
bool Writable(const std::string&) { return true; }
bool ReadOnly(const std::string&) { return false; }

// A PageWorld already standing on its start page, with its temporary folder as the install path
// and disk queries that accept it. Tests that need another outcome replace the queries after
// construction.
struct InputWorld : PageWorld {
    InputWorld()
    {
        // The flag is a global, so a quit in an earlier test would otherwise still be seen here.
        g_installerQuit = 0;
        // A constructor cannot use the ASSERT macros, which return from the function, so a failed
        // setup ends the program instead.
        if (!Open(PAGES_SCRIPT)) std::abort();
        CopyText(setup->installPath, FilesLogicalFromNative(folder.path).c_str());
        SetDiskQueries(MuchSpace, Writable);
        if (!EnterStartPage(*setup)) std::abort();
    }
    // The cursor is set in screen coordinates, so the window's client origin is added to the
    // point.
    void PointAt(int x, int y)
    {
        int ox = 0, oy = 0;
        WindowGetClientOrigin(window, &ox, &oy);
        HeadlessSetCursorPosition(ox + x, oy + y);
    }
    // A key, or a left click at a point of the window, taken by one input pass.
    void Key(int key)
    {
        // 256 in the latch announces a key whose code is in latchedKey; Click puts 1 there and
        // relies on the cursor position alone.
        setup->inputLatch = 256;
        setup->latchedKey = key;
        ProcessMenuInput(*setup);
    }
    void Click(int x, int y)
    {
        PointAt(x, y);
        setup->inputLatch = 1;
        ProcessMenuInput(*setup);
    }
    // Clicks two pixels inside the region's top left corner: region 15 at (23, 43) is clicked at
    // (25, 45). The rectangle is read at the time of the call, so the page that owns the region
    // must already be drawn.
    void ClickRegion(int id)
    {
        int x, y, w, h;
        setup->regions.GetRegionRect(id, &x, &y, &w, &h);
        // A failed ASSERT leaves this helper only; the calling test goes on without the click.
        ASSERT_GE(w, 0) << "region " << id;
        Click(x + 2, y + 2);
    }
    // The history is a stack of page numbers, and its entry at historyDepth is the displayed page;
    // depth 0 is the first page.
    int Page() const { return setup->history[setup->historyDepth]; }
    // Takes an index into pages, not a page number: in this script index 0 is page 10, 1 is 20, 2
    // is 40 and 3 is 50. A page without a pane text gives an empty string.
    std::string Pane(int index) const { return setup->pages[index].paneText ? setup->pages[index].paneText->text : ""; }
};

TEST(PageInput, EscQuitsAtOnceAndTheCloseBoxAsks)
{
    {
        InputWorld world;
        world.Key(27);
        EXPECT_EQ(g_installerQuit, 1);
        EXPECT_TRUE(HeadlessDialogs().empty());
        EXPECT_TRUE(HeadlessWindows().empty());
    }
    {
        InputWorld world;
        // The queued No answers one question; the second call below finds the queue empty.
        HeadlessQueueDialogAnswer(DIALOG_ANSWER_NO);
        // The result is 1 for No and for Yes alike here, so it is the quit flag that tells the two
        // answers apart.
        EXPECT_EQ(ConfirmQuitOrAbort(*world, REASON_CLOSE_BOX), 1);
        EXPECT_EQ(g_installerQuit, 0);
        ASSERT_EQ(HeadlessDialogs().size(), 1u);
        EXPECT_EQ(HeadlessDialogs()[0].rawText, "終了しますか？");
        EXPECT_EQ(HeadlessDialogs()[0].buttons, DIALOG_YES_NO);
        EXPECT_EQ(ConfirmQuitOrAbort(*world, REASON_CLOSE_BOX), 1);  // the default answer: Yes
        EXPECT_EQ(g_installerQuit, 1);
    }
}

TEST(PageInput, AnItemShowsItsTextsOneByOne)
{
    InputWorld world;
    const char* texts[] = {"一つ目", "二つ目", "三つ目"};
    for (int i = 0; i < 3; i++) {
        world.ClickRegion(15);
        EXPECT_EQ(world.LastBoxAt(PANE_X, PANE_Y), std::string("@s018") + texts[i] + "@s020");
        // The menu offers to read on as long as a text remains: after the first and second click,
        // but not after the third.
        bool readsOn = world.LastBoxAt(MENU_X, MENU_Y).find("次を読む>>") != std::string::npos;
        EXPECT_EQ(readsOn, i < 2) << i;
    }
    world.ClickRegion(15);  // the paging starts again
    EXPECT_EQ(world.LastBoxAt(PANE_X, PANE_Y), "@s018一つ目@s020");
}

TEST(PageInput, ArrowsWrapAndEnterActivates)
{
    InputWorld world;
    // The pointer starts off the menu, so the hover comes from the keys alone.
    world.PointAt(0, 0);
    world.Key(KEY_DOWN);
    EXPECT_EQ(world->hoverRegion, 15);
    // The menu has the items 15 to 18, so four steps down make a full round: 16, 17, 18 and back
    // to 15.
    for (int i = 0; i < 4; i++) world.Key(KEY_DOWN);
    EXPECT_EQ(world->hoverRegion, 15);
    world.Key(KEY_UP);
    EXPECT_EQ(world->hoverRegion, 18);
    // From 18 two steps up pass 17 and end on 16, the item Enter then activates.
    world.Key(KEY_UP);
    world.Key(KEY_UP);
    EXPECT_EQ(world->hoverRegion, 16);
    world.Key(KEY_ENTER);  // the JUMP
    EXPECT_EQ(world.Page(), 20);
    EXPECT_EQ(world->historyDepth, 1);
}

TEST(PageInput, ReturnAndJumpEdges)
{
    InputWorld world;
    EXPECT_EQ(ActivateMenuItem(*world, 2), 1);  // RETURN at depth 0 only redraws
    EXPECT_EQ(world->historyDepth, 0);
    // Depth 19 is the full history. Its top entry must name a real page, since the item is looked
    // up on the displayed page.
    world->historyDepth = 19;
    world->history[19] = 10;
    EXPECT_EQ(ActivateMenuItem(*world, 1), 0);  // no room for a JUMP
    EXPECT_EQ(world->historyDepth, 19);
    world->historyDepth = 0;
    // The JUMP itself is accepted although its target does not exist. The new page then has
    // nothing to draw, so of all regions just 91, the one for Esc, is left.
    world->pages[0].items[1].action = 99;  // no page has it
    EXPECT_EQ(ActivateMenuItem(*world, 1), 1);
    int defined = 0;
    for (int id = 0; id < MAX_REGIONS; id++) defined += world->regions.used[id];
    EXPECT_EQ(defined, 1);
    EXPECT_TRUE(world->regions.used[91]);
    // This point lay in the first item of the page before; with that region gone the click does
    // nothing, while Esc still ends the installer.
    world.Click(30, 50);
    EXPECT_EQ(g_installerQuit, 0);
    world.Key(27);
    EXPECT_EQ(g_installerQuit, 1);
}

TEST(PageInput, TheFolderCheckGatesTheSelectPage)
{
    InputWorld world;
    // Replaced after the start page was entered, so the check made on the way to page 20 is the
    // one that finds no space.
    SetDiskQueries(NoSpace, Writable);
    world.ClickRegion(16);
    ASSERT_EQ(world.Page(), 20);
    EXPECT_EQ(world->pages[1].pathValid, 0);
    EXPECT_EQ(world.Pane(1), "[現在のパス]@n#DISPLAYPATH@n@cff0000@n空き容量が足りません！@n@cffffffもう一度インストール先を変更して下さい");
    // A refused item returns 0 and leaves page and mode as they were; with pathValid 0 both ways
    // onward from this page are closed.
    EXPECT_EQ(ActivateMenuItem(*world, 2), 0);  // JUMP refused
    EXPECT_EQ(ActivateMenuItem(*world, 1), 0);  // EXECUTE refused
    EXPECT_EQ(world.Page(), 20);
    EXPECT_EQ(world->mode, MODE_MENU_MODE);
    // A chosen folder with room: the page's own text again.
    SetDiskQueries(MuchSpace, Writable);
    std::filesystem::create_directory(world.folder.path + "target");
    // The answer must be queued before the SELECT item runs, because that call opens the chooser
    // and checks the chosen folder at once.
    HeadlessQueueFolderAnswer(world.folder.path + "target");
    EXPECT_EQ(ActivateMenuItem(*world, 0), 1);
    EXPECT_EQ(world->pages[1].pathValid, 1);
    EXPECT_EQ(world.Pane(1), "インストール先#DISPLAYPATH");
    // The path is stored in its logical form and closed with a backslash, whatever form the
    // chooser gave.
    EXPECT_EQ(std::string(world->installPath), FilesLogicalFromNative(world.folder.path + "target") + "\\");
    auto dialogs = HeadlessDialogs();
    // The log covers the whole test, so a count of one also shows that the refused items opened no
    // dialog.
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].kind, HEADLESS_FOLDER_CHOOSER);
    EXPECT_EQ(dialogs[0].rawText, "インストールするフォルダを選択して下さい");
    // EXECUTE: a run of nothing to copy ends on its failure page at once.
    EXPECT_EQ(ActivateMenuItem(*world, 1), 1);
    EXPECT_EQ(world->mode, MODE_RUN_FAILED);
    // The failure page takes slot 0 of the history, where page 10 stood, rather than being pushed
    // on top of page 20.
    EXPECT_EQ(world->history[0], 31);
    EXPECT_EQ(world->successPage, 30);
    EXPECT_EQ(world->failurePage, 31);
}

// The folder chooser opens at the installation folder as this machine's path, ソ (second byte '\\') kept
// whole; at its nearest existing folder when it is not made yet.
TEST(PageInput, TheFolderChooserOpensAtTheInstallFolder)
{
    for (bool made : {true, false}) {
        SCOPED_TRACE(made ? "an existing folder" : "a folder not made yet");
        InputWorld world;
        SetDiskQueries(MuchSpace, Writable);
        // Native paths are UTF-8 here; the cast is needed because a u8 literal has the element
        // type char8_t.
        const std::string existing = world.folder.path + reinterpret_cast<const char*>(u8"ゲーム/ソフト");
        std::filesystem::create_directories(existing);
        // The second round names a folder below `existing` that is never created, yet both rounds
        // expect the chooser to open at `existing`.
        const std::string folder = made ? existing : existing + "/new one";
        CopyText(world->installPath, (FilesLogicalFromNative(folder) + "\\").c_str());
        world.ClickRegion(16);
        ASSERT_EQ(world.Page(), 20);
        // Empties the log so that the count below covers the chooser alone.
        HeadlessClearDialogs();
        ActivateMenuItem(*world, 0);  // no answer queued: the chooser is cancelled
        auto dialogs = HeadlessDialogs();
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0].kind, HEADLESS_FOLDER_CHOOSER);
        EXPECT_EQ(dialogs[0].defaultText, existing);
    }
}

// A folder can be refused in two ways: as the chooser's answer, or as the install path already set
// when page 20 opens. Both end with pathValid 0 and the reason in the pane, between the same
// opening and closing markup.
TEST(PageInput, RejectedFolders)
{
    struct Case {
        const char* name;
        std::string answer;  // a native folder for the chooser; empty: the install path as set below
        // Null keeps the world's own temporary folder, while an empty string really sets an empty
        // path.
        const char* installPath;
        WritableQuery writable;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"a 300-byte choice", "/" + std::string(299, 'a'), nullptr, Writable, "@nパスが長すぎます！"},
        {"a read-only file system", "", nullptr, ReadOnly, "@nハードディスクではありません！"},
        {"an empty install path", "", "", Writable, "@nハードディスクではありません！"},
        {"a relative install path", "", "games\\", Writable, "@nハードディスクではありません！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InputWorld world;
        SetDiskQueries(MuchSpace, c.writable);
        if (c.installPath) CopyText(world->installPath, c.installPath);
        // Copied before anything is chosen, since a refused folder must leave the stored path as
        // it was.
        const std::string before = world->installPath;
        world.ClickRegion(16);
        ASSERT_EQ(world.Page(), 20);
        if (!c.answer.empty()) {
            // The path is good before the choice, so the 0 checked further down comes from the
            // 300-byte answer and not from the folder set at the start.
            EXPECT_EQ(world->pages[1].pathValid, 1);
            HeadlessQueueFolderAnswer(c.answer);
            EXPECT_EQ(ActivateMenuItem(*world, 0), 1);
        }
        EXPECT_EQ(world->pages[1].pathValid, 0);
        EXPECT_EQ(std::string(world->installPath), before);
        EXPECT_EQ(world.Pane(1), std::string("[現在のパス]@n#DISPLAYPATH@n@cff0000") + c.message +
                                     "@n@cffffffもう一度インストール先を変更して下さい");
    }
}

TEST(PageInput, AbortQuestions)
{
    {
        InputWorld world;
        // The mode is set by hand, so the question is asked as during a copy without any file
        // being copied.
        world->mode = MODE_COPY_NEXT;
        EXPECT_EQ(ConfirmQuitOrAbort(*world, 0), 0);  // Yes
        EXPECT_EQ(world->mode, MODE_RUN_FAILED);
        EXPECT_EQ(g_installerQuit, 1);
        ASSERT_EQ(HeadlessDialogs().size(), 1u);
        EXPECT_EQ(HeadlessDialogs()[0].rawText, "中断しますか？");
        EXPECT_EQ(HeadlessDialogs()[0].caption, reinterpret_cast<const char*>(u8"インストールの中断"));
    }
    {
        InputWorld world;
        world->mode = MODE_COPY_NEXT;
        HeadlessQueueDialogAnswer(DIALOG_ANSWER_NO);
        EXPECT_EQ(ConfirmQuitOrAbort(*world, REASON_CLOSE_BOX), 1);
        EXPECT_EQ(g_installerQuit, 0);
        // An uninstall cannot be broken off: the call shows an error instead of a question. The
        // world is the same as above, so this dialog is the second in the log.
        world->uninstalling = 1;
        EXPECT_EQ(ConfirmQuitOrAbort(*world, 0), 1);
        EXPECT_EQ(g_installerQuit, 0);
        auto dialogs = HeadlessDialogs();
        ASSERT_EQ(dialogs.size(), 2u);
        EXPECT_EQ(dialogs[1].rawText, "アンインストールは中断できません！");
        EXPECT_EQ(dialogs[1].caption, reinterpret_cast<const char*>(u8"アンインストールの中断"));
        EXPECT_EQ(dialogs[1].icon, DIALOG_ICON_ERROR);
    }
    {
        InputWorld world;
        // After a finished run there is nothing left to interrupt, so closing quits without a
        // question.
        world->mode = MODE_RUN_SUCCEEDED;
        EXPECT_EQ(ConfirmQuitOrAbort(*world, REASON_CLOSE_BOX), 1);
        EXPECT_EQ(g_installerQuit, 1);
        EXPECT_TRUE(HeadlessDialogs().empty());
    }
}

TEST(PageInput, PresetsAndComponents)
{
    InputWorld world;
    world->history[0] = 10;
    // Sends the second item's JUMP to the install page, which the start menu does not lead to by
    // itself.
    world->pages[0].items[1].action = 50;
    world.ClickRegion(16);
    ASSERT_EQ(world.Page(), 50);
    InstallBlock& block = *world->pages[3].install;
    EXPECT_EQ(block.presets[0].selected, 1);  // the default preset, applied once
    EXPECT_EQ(world->defaultPreset, -1);
    // Presets have the regions from 60 and components those from 75, so 61 is the second preset.
    // It leaves just the mandatory component, 1 KB; components 76 and 77 then add 1 KB each, for 2
    // and 3.
    world.ClickRegion(61);
    EXPECT_EQ(block.presets[1].selected, 1);
    EXPECT_EQ(block.components[1].selected, 0);
    EXPECT_EQ(world->totalKb, 1u);
    world.ClickRegion(76);
    EXPECT_EQ(world->totalKb, 2u);
    // A hand-made selection that equals no preset's list leaves both presets unmarked.
    EXPECT_EQ(block.presets[1].selected, 0);
    EXPECT_EQ(block.presets[0].selected, 0);
    world.ClickRegion(77);  // the selection is the first preset's list now
    EXPECT_EQ(block.presets[0].selected, 1);
    EXPECT_EQ(world->totalKb, 3u);
    world.ClickRegion(75);  // the mandatory component stays
    EXPECT_EQ(block.components[0].selected, 1);
    block.components[2].id = 55;  // a disc-2 mandatory component
    // This component is selected, so a normal toggle would bring the total from 3 down to 2 KB; it
    // stays at 3.
    world.ClickRegion(77);
    EXPECT_EQ(block.components[2].selected, 1);
    EXPECT_EQ(world->totalKb, 3u);
}

TEST(PageInput, PresetNumbersPastTheListSelectNoPreset)
{
    // A plain PageWorld, because the script has to be changed before it is opened.
    PageWorld world;
    std::u8string script = PAGES_SCRIPT;
    // Replaces just the nine characters of the keyword and its space, which puts 50 before the
    // quoted title. If the text were not found, replace would throw.
    script.replace(script.find(u8"#INSTALL \"プリセット\""), 9, u8"#INSTALL 50 ");
    ASSERT_TRUE(world.Open(script));
    // The script counts presets from 1 and the field from 0, so 50 becomes 49.
    EXPECT_EQ(world->defaultPreset, 49);
    world->history[0] = 50;
    EXPECT_EQ(DrawPage(*world), 1);
    for (const Preset& preset : world->pages[3].install->presets) EXPECT_EQ(preset.selected, 0);
    EXPECT_EQ(world->defaultPreset, -1);
    // Page 50 has the presets 0 and 1, so 2 is the first index past the list. The call succeeds
    // all the same and selects nothing.
    EXPECT_EQ(SelectPreset(*world, 2), 1);
    for (const Preset& preset : world->pages[3].install->presets) EXPECT_EQ(preset.selected, 0);
}

TEST(PageInput, OptionsToggleByTheirChoices)
{
    InputWorld world;
    world->pages[0].items[1].action = 40;
    world.ClickRegion(16);
    ASSERT_EQ(world.Page(), 40);
    PaneBlock& options = *world->pages[2].options;
    // Option k has its choice for 1 at region 45 + k and its choice for 0 at 50 + k, so 51 clears
    // the second option and 46 sets it again.
    world.ClickRegion(51);
    EXPECT_EQ(options.options[1].value, 0);
    world.ClickRegion(46);
    EXPECT_EQ(options.options[1].value, 1);
    world.ClickRegion(50);
    EXPECT_EQ(options.options[0].value, 0);
    // Changed after the page was drawn, so region 45 still exists and the click does reach the
    // option.
    options.options[0].kind = OPTION_NONE;
    world.ClickRegion(45);
    EXPECT_EQ(options.options[0].value, 0);  // an option without a text stays
}

// The game start through the record: the program in its folder, a document through the desktop's handler.
std::vector<std::string> g_spawned;
std::string g_spawnFolder;
// What the recorder reports back: 0 for a start that worked, -1 for one that failed.
int g_spawnAnswer = 0;
// Stands in for the real start: it runs nothing and keeps the arguments and folder of the latest
// call.
int RecordSpawn(const std::vector<std::string>& argv, const std::string& folder)
{
    g_spawned = argv;
    g_spawnFolder = folder;
    return g_spawnAnswer;
}
// Gives the handler's command without the document; the launch code has to append the path itself.
std::vector<std::string> Opener(const std::string&) { return {"opener", "--open"}; }

TEST(PageInput, LaunchInstalledGame)
{
    struct Case {
        const char* name;
        bool record, executable;
        int spawnAnswer;
        bool started;
    };
    const Case cases[] = {
        {"an executable game", true, true, 0, true},
        {"a document", true, false, 0, true},
        {"no record", false, true, 0, false},
        {"a failing start", true, true, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InputWorld world;
        const std::string data = world.folder.path + "xdg";
        // Keeps the lookup of the record inside the temporary folder, away from the user's own
        // data.
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        const std::string game = world.folder.path + "game/";
        std::filesystem::create_directories(game);
        world.folder.WriteRaw("game/game", "#!/bin/sh\n");
        // The execute bit decides the route: with it the file is started itself, without it the
        // file goes to the desktop's handler.
        chmod((game + "game").c_str(), c.executable ? 0755 : 0644);
        if (c.record) {
            std::filesystem::create_directories(data + "/tallowfen");
            world.folder.WriteRaw("xdg/tallowfen/game.inf", "\"" + FilesLogicalFromNative(game) + "\" 0 -1\n");
        }
        g_spawned.clear();
        g_spawnAnswer = c.spawnAnswer;
        ProcessSetSpawnInRecorder(RecordSpawn);
        ProcessSetHandlerLookup(Opener);
        EXPECT_EQ(LaunchInstalledGame(*world), c.started ? 1 : 0);
        // The hooks and the variable are process-wide, so they are put back before the next case
        // builds its world.
        ProcessSetSpawnInRecorder(nullptr);
        ProcessSetHandlerLookup(nullptr);
        unsetenv("XDG_DATA_HOME");
        EXPECT_EQ(g_installerQuit, c.started ? 1 : 0);
        // A failing start was still attempted, so the arguments are compared whenever a record
        // exists.
        if (c.record) {
            std::vector<std::string> argv = {game + "game"};
            if (!c.executable) argv = {"opener", "--open", game + "game"};
            EXPECT_EQ(g_spawned, argv);
            // Appending an empty part gives the path a closing separator if it lacks one, so the
            // folder matches with or without it.
            EXPECT_EQ(std::filesystem::path(g_spawnFolder) / "", std::filesystem::path(game));
        }
        if (!c.started) {
            EXPECT_EQ(world.Pane(0), "@cff0000ファイルが存在していないか、壊れています！@cffffff@nゲームの起動に失敗しました！");
        }
    }
}

}  // namespace
