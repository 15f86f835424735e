/*
 * Runs headless installations spread over several discs and checks what the user is asked, what
 * lands in the home and what a failure leaves behind. Disc 1 is the source folder; the others are
 * folders offered as drives. The drives, the queued answers and the recorded dialogs are shared by
 * the whole process, so a test sets them after building its DiscWorld and before calling Install.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/text.h"
#include "tests/installer/run_fixture.h"

namespace {

constexpr char8_t DISC_HEADER[] = u8"#VOLUME \"DISC1\"\n#VOLUME \"DISC2\"\n#VOLUME \"DISC3\"\n";
// CUSTOMEX draws on disc 2, CUSTOMEX2 on disc 3. The sub-folder, here extra, is joined straight to
// the data folder's name on the disc (dataextra), but is a plain sub-folder at the destination.
constexpr char8_t DISC2_COMPONENT[] = u8"#CUSTOMEX 3 10 \"extra\" \"h\" extra #ENDCUSTOM\n";
constexpr char8_t DISC3_COMPONENT[] = u8"#CUSTOMEX2 4 10 \"more\" \"h\" more #ENDCUSTOM\n";

// A game of three discs: disc 1 the source folder, discs 2 and 3 folders of the test's folder.
struct DiscWorld : RunWorld {
    explicit DiscWorld(bool third = false)
    {
        folder.WriteRaw("data/a.bin", "disc one");
        folder.WriteRaw("install", "the program");
        std::filesystem::create_directories(folder.path + "d2/dataextra");
        folder.WriteRaw("d2/dataextra/e.bin", "disc two");
        std::filesystem::create_directories(folder.path + "d3/datamore");
        folder.WriteRaw("d3/datamore/m.bin", "disc three");
        std::u8string extra = DISC2_COMPONENT;
        if (third) extra += DISC3_COMPONENT;
        // Comes last, once the tree is complete. A fatal gtest assertion cannot be used in a
        // constructor, hence the abort.
        if (!OpenRun(RunScript(DISC_HEADER, extra))) std::abort();
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const HeadlessDialogRecord& d : HeadlessDialogs()) texts.push_back(d.text);
        return texts;
    }
};

const std::string INSERT2 = reinterpret_cast<const char*>(u8"ドライブにDisc2を挿入し\n「OK」を押して下さい。");
// INSERT2 must stay defined above this: strings in one source file are initialised in order of
// definition.
const std::string MISSING2 = reinterpret_cast<const char*>(u8"Disc2が見つかりません！\n\n") + INSERT2;
const std::string INSERT3 = reinterpret_cast<const char*>(u8"ドライブにDisc3を挿入し\n「OK」を押して下さい。");
const std::string GIVE_UP = reinterpret_cast<const char*>(u8"インストールを中止します\nよろしいですか？");
const std::string ADDING = reinterpret_cast<const char*>(u8"ファイルリスト追加中・・・");  // the note after a disc's files

TEST(InstallDiscs, TheSecondDiscIsAskedForUntilItIsFound)
{
    struct Case {
        const char* name;
        int hiddenLooks;
        std::vector<int> answers;
        std::vector<std::string> texts;
    };
    // hiddenLooks is how many looks for the disc fail before it shows up. In the last case OK
    // leads to look 1, Cancel asks about giving up and No leads to look 2; both looks fail, as
    // does look 3 after the next OK, and look 4 after the last OK finds the disc.
    const std::vector<Case> cases = {
        {"found at once", 0, {}, {INSERT2, ADDING}},
        {"found at the second look", 1, {DIALOG_ANSWER_OK, DIALOG_ANSWER_OK}, {INSERT2, MISSING2, ADDING}},
        {"Cancel, No, OK", 3,
         {DIALOG_ANSWER_OK, DIALOG_ANSWER_CANCEL, DIALOG_ANSWER_NO, DIALOG_ANSWER_OK, DIALOG_ANSWER_OK},
         {INSERT2, MISSING2, GIVE_UP, MISSING2, MISSING2, ADDING}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiscWorld w;
        HeadlessClearDialogs();
        // The script calls this volume DISC2, so finding it shows that the label's case does not
        // matter.
        HeadlessSetDiscs({{'e', "disc2", w.folder.path + "d2"}}, c.hiddenLooks);
        for (int a : c.answers) HeadlessQueueDialogAnswer(a);
        EXPECT_EQ(w.Install(), 1);
        EXPECT_EQ(w->mode, MODE_RUN_SUCCEEDED);
        EXPECT_EQ(w.Texts(), c.texts);
        EXPECT_EQ(g_disc2Done, 1);
        EXPECT_EQ(w.folder.Read("home/Maker/Game/extra/e.bin"), "disc two");
        EXPECT_EQ(w.folder.Read("home/Maker/Game/a.bin"), "disc one");
        EXPECT_EQ(w.folder.Read("home/Maker/Game/install"), "the program");  // copied while disc 1 was in
        auto dialogs = HeadlessDialogs();
        ASSERT_FALSE(dialogs.empty());
        EXPECT_EQ(dialogs[0].caption, reinterpret_cast<const char*>(u8"メディアの入れ替え"));
        EXPECT_EQ(dialogs[0].icon, DIALOG_ICON_INFORMATION);
    }
}

TEST(InstallDiscs, GivingTheDiscUpRollsBackAndEndsTheProgram)
{
    DiscWorld w;
    const TreeSnapshot before = Snapshot(w.folder.path);
    HeadlessClearDialogs();
    // With no disc in any drive the look after OK fails; Cancel and Yes then confirm the end.
    HeadlessSetDiscs({});
    for (int a : {DIALOG_ANSWER_OK, DIALOG_ANSWER_CANCEL, DIALOG_ANSWER_YES}) HeadlessQueueDialogAnswer(a);
    w.Install();
    EXPECT_EQ(w.Texts(), std::vector<std::string>({INSERT2, MISSING2, GIVE_UP}));
    EXPECT_EQ(HeadlessDialogs()[2].icon, DIALOG_ICON_QUESTION);
    EXPECT_EQ(g_installerQuit, 1);
    EXPECT_EQ(w->mode, MODE_MENU_MODE);
    EXPECT_EQ(TreeDiff(before, Snapshot(w.folder.path)), "");
}

TEST(InstallDiscs, ThreeDiscsAreCopiedInTurn)
{
    DiscWorld w(true);
    HeadlessClearDialogs();
    HeadlessSetDiscs({{'e', "DISC2", w.folder.path + "d2"}, {'f', "Disc3", w.folder.path + "d3"}});
    EXPECT_EQ(w.Install(), 1);
    EXPECT_EQ(w->mode, MODE_RUN_SUCCEEDED);
    // 17 is 0x11: 0x01 for disc 2 and 0x10 for disc 3.
    EXPECT_EQ(w->discsNeeded, 17);
    EXPECT_EQ(w.Texts(), std::vector<std::string>({INSERT2, ADDING, INSERT3, ADDING}));
    EXPECT_EQ(w.folder.Read("home/Maker/Game/more/m.bin"), "disc three");
    EXPECT_EQ(g_disc3Done, 1);
}

TEST(InstallDiscs, AFileInTheWayOfTheSecondDiscEndsTheRunAndStays)
{
    for (bool link : {false, true}) {
        SCOPED_TRACE(link ? "a link" : "a read-only file");
        DiscWorld w;
        // The disc's file would land in a folder that was there before; the check at the start cannot see it.
        const std::string path = w.Base() + "extra/e.bin";
        std::filesystem::create_directories(w.Base() + "extra");
        if (link) {
            // If the copy wrote through the link, disc 1's own a.bin would change, and the
            // snapshot covers that file too.
            std::filesystem::create_symlink(w.folder.path + "data/a.bin", path);
        } else {
            w.folder.WriteRaw("home/Maker/Game/extra/e.bin", "the user's");
            chmod(path.c_str(), 0400);
        }
        // Taken with the obstacle in place, so an empty difference also demands that the obstacle
        // survived.
        const TreeSnapshot before = Snapshot(w.folder.path);
        HeadlessClearDialogs();
        HeadlessSetDiscs({{'e', "DISC2", w.folder.path + "d2"}});
        w.Install();
        EXPECT_EQ(w->mode, MODE_MENU_MODE);
        EXPECT_EQ(w->history[0], 31);
        EXPECT_EQ(TreeDiff(before, Snapshot(w.folder.path)), "");
        auto dialogs = HeadlessDialogs();
        ASSERT_EQ(dialogs.size(), 2u);  // the disc's request, then the file named
        EXPECT_NE(dialogs[1].rawText.find(TextUtf8ToCp932(path)), std::string::npos);
    }
}

TEST(InstallDiscs, ADiscFolderThatCannotBeOpenedFailsTheRun)
{
    DiscWorld w;
    // The disc itself stays and can be found; what is gone is the folder its component lists.
    std::filesystem::remove_all(w.folder.path + "d2/dataextra");
    const TreeSnapshot before = Snapshot(w.folder.path);
    HeadlessSetDiscs({{'e', "DISC2", w.folder.path + "d2"}});
    w.Install();
    EXPECT_EQ(w->mode, MODE_MENU_MODE);
    EXPECT_EQ(w->history[0], 31);
    EXPECT_EQ(TreeDiff(before, Snapshot(w.folder.path)), "");
}

}  // namespace
