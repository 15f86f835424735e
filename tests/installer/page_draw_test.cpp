/*
 * Checks the markup strings that the page drawing builds for its menu, pane, help, option, preset
 * and component boxes, and where those boxes lie. A PageWorld parses the script and opens the
 * window, ShowPage makes a page current, and the RecordBox hook collects what a draw function
 * hands on in g_recordedBoxes. ShowPage draws as well, so the list is cleared between it and the
 * call under test. Plain string literals are compared with CP932 text here, so they must be
 * compiled to CP932, while UTF-8 text is written with u8.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "installer/markup_text.h"
#include "installer/page_actions.h"
#include "platform/files.h"
#include "platform/text.h"
#include "tests/support/markup_recorder.h"
#include "tests/installer/page_fixture.h"

namespace {

// One draw call and the box it must produce. The position picks the box out of the recorded ones;
// size and text are then compared. prepare changes the model after the page has been shown, so
// only the call under test sees the change.
struct BoxCase {
    const char* name;
    int page;
    std::function<void(SetupController&)> prepare;
    int (*draw)(SetupController&);
    int x, y, w, h;
    std::string text;
};

// Fixes the second argument, so that the function fits BoxCase's one-argument pointer.
int PaneText(SetupController& s) { return DrawPaneText(s, -1); }

// The start of page 10's menu text: the title in its own size and colour, then white again and the
// size for the items. The menu rows add only the items.
const std::string MENU_HEAD = "@s018@cff9933メニュー@cffffff@s020@n@s016";

// The PATH option's text, yes and no parts with the given colours.
std::string PathOption(const char* yes, const char* no)
{
    // yes and no are colour codes placed directly before their words. In the rows below, 55ddff
    // marks the chosen answer, cacaca the other and ffff00 the hovered one, which replaces either.
    // The add-path keeps its backslash here, unlike in the pane's path text.
    return std::string("@c00ffaa●パスに「tallowfen\\games」を追加します@cffffff@n　　") + yes + "追加する@cffffff　　" + no +
           "追加しない@cffffff@n@n";
}

TEST(PageDrawing, BoxTextsFollowTheModel)
{
    // Region numbers pick the hovered element: 16 and 18 are the second and fourth menu items, 45
    // and 50 the first option's yes and no, 61 the second preset, 76 and 77 the second and third
    // components; 91 belongs to none and leaves the help empty. Page 20 is divided at 120: its
    // text box is 120 - 12 = 108 high, and its options start at 28 + 120 = 148 and end at 148 +
    // 192 = 340, where the undivided pane ends too.
    const std::vector<BoxCase> cases = {
        {"menu, nothing hovered", 10, [](SetupController&) {}, DrawMenu, 22, 22, 138, 198,
         MENU_HEAD + " 説明@n 次へ@n 戻る@n 終了@n@s020"},
        {"menu, second item hovered", 10, [](SetupController& s) { s.hoverRegion = 16; }, DrawMenu, 22, 22, 138, 198,
         MENU_HEAD + " 説明@n@cffff00 次へ@cffffff@n 戻る@n 終了@n@s020"},
        {"menu after one of three texts", 10, [](SetupController& s) { s.pages[0].items[0].textCount = 2; }, DrawMenu,
         22, 22, 138, 198, MENU_HEAD + " @cffff00次を読む>>@cffffff@n 次へ@n 戻る@n 終了@n@s020"},
        {"menu after the last text", 10, [](SetupController& s) { s.pages[0].items[0].textCount = 0; }, DrawMenu, 22,
         22, 138, 198, MENU_HEAD + " 説明@n 次へ@n 戻る@n 終了@n@s020"},
        {"pane text", 10, [](SetupController&) {}, DrawPane, 188, 28, 422, 312, "@s018ようこそ@s020"},
        {"help of the hovered item", 10, [](SetupController& s) { s.hoverRegion = 18; }, DrawHelpLine, 188, 368, 422,
         70, "@s016終了します@s020"},
        {"help of no element", 10, [](SetupController& s) { s.hoverRegion = 91; }, DrawHelpLine, 188, 368, 422, 70,
         "@s016@s020"},
        {"path marker, PATH on", 20, [](SetupController& s) { CopyText(s.installPath, "\\home\\p"); }, PaneText, 188,
         28, 422, 108, "@s018インストール先/home/p/@cffff00tallowfen/games@cffffff@s020"},
        {"path marker, PATH off", 20,
         [](SetupController& s) {
             // The folder has no trailing separator. With PATH on, the text gets a '/' and the
             // add-path after it; with PATH off, it ends with the folder itself.
             CopyText(s.installPath, "\\home\\p");
             // pages is indexed by the order in the script, not by page number: index 1 is page
             // 20.
             s.pages[1].options->options[0].value = 0;
         },
         PaneText, 188, 28, 422, 108, "@s018インストール先/home/p@s020"},
        {"option chosen yes", 20, [](SetupController&) {}, DrawOptionList, 188, 148, 422, 192,
         "@s018" + PathOption("@c55ddff", "@ccacaca") + "@s020"},
        {"option chosen no", 20, [](SetupController& s) { s.pages[1].options->options[0].value = 0; }, DrawOptionList,
         188, 148, 422, 192, "@s018" + PathOption("@ccacaca", "@c55ddff") + "@s020"},
        {"option yes hovered", 20, [](SetupController& s) { s.hoverRegion = 45; }, DrawOptionList, 188, 148, 422, 192,
         "@s018" + PathOption("@cffff00", "@ccacaca") + "@s020"},
        {"option no hovered", 20, [](SetupController& s) { s.hoverRegion = 50; }, DrawOptionList, 188, 148, 422, 192,
         "@s018" + PathOption("@c55ddff", "@cffff00") + "@s020"},
        {"presets, the default applied", 50, [](SetupController&) {}, DrawPresetList, 188, 28, 203, 312,
         "@s018@cff00ffプリセット@cffffff@s014@n@n　@c00ffff★@cffffff　全部@n@n　　@ccacaca　最小@n@n@s020"},
        {"presets hovered, reduce", 50,
         [](SetupController& s) {
             // With reduce set, each preset ends in one @n instead of two; the blank line under
             // the heading stays.
             s.reduce = 1;
             s.hoverRegion = 61;
         },
         DrawPresetList, 188, 28, 203, 312,
         "@s018@cff00ffプリセット@cffffff@s014@n@n　@c00ffff★@cffffff　全部@n　　　@cffff00最小@cffffff@n@s020"},
        {"components of the full preset", 50, [](SetupController&) {}, DrawComponentList, 415, 28, 203, 312,
         "@s018@cff00ff部品@cffffff@s014@n@n@cff0000　■　@cffffff本体@n@n@cffffff　◎　@cffffff音声@n@n@cffffff　◎　"
         "@cffffff動画@n@n@s020"},
        {"components of the small preset, one hovered", 50,
         [](SetupController& s) {
             // The second preset names only component 0, so 10 and 11 turn grey with a cross.
             // Hovering the last one colours its name but not its mark.
             SelectPreset(s, 1);
             s.hoverRegion = 77;
         },
         DrawComponentList, 415, 28, 203, 312,
         "@s018@cff00ff部品@cffffff@s014@n@n@cff0000　■　@cffffff本体@n@n@ccacaca　×　@ccacaca音声@n@n@ccacaca　×　"
         "@cffff00動画@cffffff@n@n@s020"},
        {"help of a hovered preset", 50, [](SetupController& s) { s.hoverRegion = 61; }, DrawHelpLine, 188, 368, 422,
         70, "@s016最小限です@s020"},
        {"help of a hovered component", 50, [](SetupController& s) { s.hoverRegion = 76; }, DrawHelpLine, 188, 368,
         422, 70, "@s016音声です@s020"},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each row, because prepare changes the model and the next row must start
        // from a freshly parsed script.
        PageWorld world;
        ASSERT_TRUE(world.Open(PAGES_SCRIPT));
        ShowPage(*world, c.page);
        c.prepare(*world);
        g_recordedBoxes.clear();
        EXPECT_EQ(c.draw(*world), 1);
        ASSERT_FALSE(g_recordedBoxes.empty());
        bool found = false;
        for (const RecordedBox& box : g_recordedBoxes) {
            // A draw function may record several boxes, so those at other positions are passed
            // over.
            if (box.x != c.x || box.y != c.y) continue;
            found = true;
            EXPECT_EQ(box.w, c.w);
            EXPECT_EQ(box.h, c.h);
            EXPECT_EQ(box.text, c.text);
        }
        // Without this check, a row whose box was drawn at another position would pass without
        // comparing anything.
        EXPECT_TRUE(found);
    }
}

// The folder on the page is this machine's path: '/' between its names and before the add-path, and ソ,
// whose second byte is the byte of '\\', kept whole; the model keeps its own form.
TEST(PageDrawing, TheInstallFolderShowsAsThisMachinesPath)
{
    PageWorld world;
    ASSERT_TRUE(world.Open(PAGES_SCRIPT));
    SetupController& s = *world;
    const std::string native = world.folder.path + reinterpret_cast<const char*>(u8"ソフト/My Games");
    std::filesystem::create_directories(native);
    // The model's form ends in a backslash. The page must show it as the single '/' at the end of
    // shown, both when the add-path follows and when it does not.
    const std::string logical = FilesLogicalFromNative(native) + "\\";
    CopyText(s.installPath, logical.c_str());
    const std::string shown = TextUtf8ToCp932(native) + "/";
    for (int pathOption : {1, 0}) {
        SCOPED_TRACE(pathOption ? "PATH on" : "PATH off");
        // The page is shown before the option is set, and the records are cleared after both, so
        // the first box at (188, 28) comes from the call below.
        ShowPage(s, 20);
        s.pages[1].options->options[0].value = pathOption;
        g_recordedBoxes.clear();
        ASSERT_EQ(DrawPaneText(s, -1), 1);
        const std::string text = world.FirstBoxAt(188, 28);
        const std::string added = pathOption ? "@cffff00tallowfen/games@cffffff" : "";
        EXPECT_EQ(text, "@s018インストール先" + shown + added + "@s020");
        TextBox box;
        // The same box as page 20's pane text, so the text is laid out in the space it has on the
        // page.
        box.x = 188, box.y = 28, box.width = 422, box.height = 108;
        box.SetTextBoxHanging(1);
        MarkupRecorder recorder;
        LayoutMarkupText(box, text.c_str(), 1, 0, recorder.Sink());
        std::string drawn;
        // Joining the runs removes the line breaks, so a long temporary path may wrap without
        // changing the result. The markup codes are gone as well, which leaves just the characters
        // drawn.
        for (const RecordedRun& run : recorder.runs) drawn += run.bytes;
        EXPECT_EQ(drawn, "インストール先" + shown + (pathOption ? "tallowfen/games" : "")) << "the characters drawn";
        // Drawing must convert a copy: installPath still holds the backslash form afterwards.
        EXPECT_EQ(std::string(s.installPath), logical);
    }
}

}  // namespace
