/*
 * Feeds broken, oversized and out-of-folder installer scripts to the parser and checks the return
 * value, the message box and what is left in the model. Script, Page and Repeat assemble the
 * script text; table rows pair such a text with its expected outcome, and the loops parse each row
 * with a new setup. The rows tell two kinds of failure apart: the parse stops at a directive and
 * keeps the caption it has read, or the script is turned down as a whole and the model is reset.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/installer/installer_test_support.h"

namespace {

// Puts the tested lines where a valid script has them: header lines after #START and #APPLICATION,
// then the pages, then the end. An empty end drops "#END", and other bytes can be put in front of
// it the same way.
std::u8string Script(std::u8string_view header, std::u8string_view body = MINIMAL_PAGE,
                     std::u8string_view end = u8"#END\n")
{
    return u8"#START \"c\" \"bg\"\n#APPLICATION \"app\"\n" + std::u8string(header) + std::u8string(body) +
           std::u8string(end);
}

// Wraps page 10 around the given menu lines. The rest follows the menu: a small pane by default,
// empty text for a page without a pane, or a pane with a bad line in it.
std::u8string Page(std::u8string_view menu, std::u8string_view rest = u8"#PANE\n#DISP \"d\"\n#ENDPANE\n")
{
    return u8"#PAGE 10 \"T\"\n#MENU\n" + std::u8string(menu) + u8"#ENDMENU\n" + std::u8string(rest) + u8"#ENDPAGE\n";
}

std::u8string Repeat(std::u8string_view line, int n)
{
    std::u8string text;
    for (int i = 0; i < n; i++) text += line;
    return text;
}

// Marks rows that do not look at the item count. It cannot be -1, because that is a real result:
// the last index of a page with no items.
constexpr int ANY = -2;

struct FailureCase {
    const char* name;
    std::u8string script;
    bool reset;            // the model was reset (only "#END" failures and the end of the script do that)
    const char* caption;   // the message box, or null for none
    const char* text;
    int lastItem;          // of the first page, or ANY
};

TEST(ScriptParserFailures, EveryFailureReturnsZero)
{
    // A page left open inside its install block. Rows append a bad preset or component; the
    // "incomplete install block" row closes it with a preset but no component.
    const std::u8string install = u8"#PAGE 10 \"T\"\n#MENU\n#EXIT \"Q\" \"H\"\n#ENDMENU\n#INSTALL \"P\" \"C\"\n";
    // Where a script breaks off decides the outcome: inside a page or a menu the model is reset,
    // inside a preset it is not. Bad ids and sizes of presets and components fail without a box,
    // while bad ids in the header, #PAGE and #EXECUTE show one. Page id 9 is a valid number, so it
    // gets no id message and fails with a reset instead.
    const FailureCase cases[] = {
        {"no #END", Script(u8"", MINIMAL_PAGE, u8""), true, nullptr, nullptr, ANY},
        {"page id 9", Script(u8"", u8"#PAGE 9 \"T\"\n#MENU\n#EXIT \"Q\" \"H\"\n#ENDMENU\n#PANE\n#DISP \"d\"\n#ENDPANE\n#ENDPAGE\n"),
         true, nullptr, nullptr, ANY},
        {"installer start page", Script(u8"#INIT x 11\n"), false, "#INIT", "インストーラの起動ページIDが不正です", ANY},
        {"uninstaller start page", Script(u8"#INIT 10 y\n"), false, "#INIT", "アンインストーラの起動ページIDが不正です", ANY},
        {"text id", Script(u8"#TEXT one \"t\"\n"), false, "#TEXT", "テキストIDが不正です", ANY},
        {"page id", Script(u8"", u8"#PAGE SELECT x \"T\"\n"), false, "#PAGE", "ページIDが不正です", ANY},
        {"install page", Script(u8"", u8"#PAGE INSTALL 10 \"T\"\n"), false, "#PAGE",
         "インストール・アンインストールのページ指定には対応していません", ANY},
        {"uninstall page", Script(u8"", u8"#PAGE uninstall 10 \"T\"\n"), false, "#PAGE",
         "インストール・アンインストールのページ指定には対応していません", ANY},
        {"execute success id", Script(u8"", Page(u8"#EXIT \"Q\" \"H\"\n#EXECUTE x 13 \"I\" \"H\"\n")), false, "#INSTALL",
         "成功時ジャンプページIDが不正です", 0},
        {"execute failure id", Script(u8"", Page(u8"#EXECUTE 12 y \"I\" \"H\"\n")), false, "#INSTALL",
         "失敗時ジャンプページIDが不正です", -1},
        {"divide", Script(u8"", Page(u8"#EXIT \"Q\" \"H\"\n", u8"#PANE\n#DIVIDE many\n")), false, "#DIVIDE",
         "分割ピクセル数が不正です", ANY},
        {"junk inside a preset", Script(u8"", install + u8"#PRESET \"N\" \"H\" 1 junk #ENDPRESET\n"), false, nullptr,
         nullptr, ANY},
        {"preset at the end of the script", Script(u8"", install + u8"#PRESET \"N\" \"H\" 1", u8""), false, nullptr,
         nullptr, ANY},
        {"component id", Script(u8"", install + u8"#CUSTOM x \"N\" \"H\" #ENDCUSTOM\n"), false, nullptr, nullptr, ANY},
        {"component size", Script(u8"", install + u8"#CUSTOMEX 1 big \"N\" \"H\" #ENDCUSTOM\n"), false, nullptr, nullptr,
         ANY},
        {"end inside a page", Script(u8"", u8"#PAGE 10 \"T\"\n"), true, nullptr, nullptr, ANY},
        {"end inside a menu", Script(u8"", u8"#PAGE 10 \"T\"\n#MENU\n#EXIT \"Q\" \"H\"\n"), true, nullptr, nullptr, ANY},
        {"empty caption", u8"#START \"\" \"bg\"\n#APPLICATION \"app\"\n" + std::u8string(MINIMAL_PAGE) + u8"#END\n",
         true, nullptr, nullptr, ANY},
        {"empty background", u8"#START \"c\" \"\"\n#END\n", true, nullptr, nullptr, ANY},
        {"first item without help", Script(u8"", Page(u8"#EXIT \"Q\" \"\"\n")), true, nullptr, nullptr, ANY},
        {"page without title", Script(u8"", u8"#PAGE 10 \"\"\n#MENU\n#EXIT \"Q\" \"H\"\n#ENDMENU\n#PANE\n#DISP \"d\"\n#ENDPANE\n#ENDPAGE\n"),
         true, nullptr, nullptr, ANY},
        {"page without pane", Script(u8"", Page(u8"#EXIT \"Q\" \"H\"\n", u8"")), true, nullptr, nullptr, ANY},
        {"page without menu", Script(u8"", u8"#PAGE 10 \"T\"\n#PANE\n#DISP \"d\"\n#ENDPANE\n#ENDPAGE\n"), true,
         nullptr, nullptr, ANY},
        {"incomplete install block", Script(u8"", install + u8"#PRESET \"N\" \"H\" #ENDPRESET\n#ENDINSTALL\n#ENDPAGE\n"),
         true, nullptr, nullptr, ANY},
        {"zero byte before #END", Script(u8"", MINIMAL_PAGE, std::u8string(1, u8'\0') + u8"#END\n"), true, nullptr,
         nullptr, ANY},
    };
    TempFolder folder;
    for (const FailureCase& c : cases) {
        RecordingPlatform platform;
        auto s = NewSetup();
        EXPECT_EQ(ParseText(*s, folder, c.script), 0) << c.name;
        // Other rows give the caption "c", so an empty one means a reset. The comparison works
        // both ways: a row with reset false also fails if the caption is gone.
        EXPECT_EQ(s->caption[0] == '\0', c.reset) << c.name;
        // The row whose own caption is empty passes the check above either way, so the mode is
        // compared as well.
        if (c.reset) {
            EXPECT_EQ(s->mode, MODE_BEFORE_START) << c.name;
        }
        auto dialogs = HeadlessDialogs();
        EXPECT_EQ(dialogs.size(), c.caption ? 1u : 0u) << c.name;
        if (c.caption && dialogs.size() == 1) {
            EXPECT_EQ(dialogs[0].caption, c.caption) << c.name;
            EXPECT_EQ(dialogs[0].rawText, c.text) << c.name;
            EXPECT_EQ(dialogs[0].icon, DIALOG_ICON_ERROR) << c.name;
            EXPECT_EQ(dialogs[0].buttons, DIALOG_OK) << c.name;
        }
        // A refused #EXECUTE must neither count as an item nor leave a label. After "#EXIT" and a
        // bad success id, lastItem is 0 and items[1] is blank; with a bad #EXECUTE alone, lastItem
        // is -1 and items[0] is blank.
        if (c.lastItem != ANY) {
            EXPECT_EQ(s->pages[0].lastItem, c.lastItem) << c.name;
            EXPECT_STREQ(s->pages[0].items[c.lastItem + 1].label, "") << c.name;
        }
    }
}

// A good script is parsed first so that there is something to lose. A missing file and a null path
// must then return 0 and leave the mode, the page and the loaded text as they were.
TEST(ScriptParserFailures, AScriptThatCannotBeLoadedChangesNothing)
{
    RecordingPlatform platform;
    TempFolder folder;
    auto s = NewSetup();
    ASSERT_EQ(ParseText(*s, folder, Script(u8"")), 1);
    // Kept as a pointer, so the last check compares addresses and not text: the tokenizer must
    // still point at the first script's buffer.
    const char* loaded = s->tokenizer.data;
    EXPECT_EQ(s->ParseInstallScript((folder.path + "missing.ist").c_str()), 0);
    EXPECT_EQ(s->ParseInstallScript(nullptr), 0);
    EXPECT_EQ(s->mode, MODE_MENU_MODE);
    EXPECT_EQ(s->lastPage, 0);
    EXPECT_EQ(s->tokenizer.data, loaded);
}

struct TableCase {
    const char* name;
    std::u8string script;
    const char* caption;
};

// Each script gives a table more entries than it takes, such as 101 texts or 21 pages. The parse
// stops at the surplus entry with a message naming the directive, so it does not matter that the
// install rows never close their page.
TEST(ScriptParserFailures, TablesPastTheirCapacityFailWithAMessage)
{
    const std::u8string install = u8"#PAGE 10 \"T\"\n#MENU\n#EXIT \"Q\" \"H\"\n#ENDMENU\n#INSTALL \"P\" \"C\"\n";
    std::u8string pages;
    for (int i = 0; i < 21; i++) pages += MINIMAL_PAGE;
    const TableCase cases[] = {
        {"texts", Script(Repeat(u8"#TEXT 1 \"t\"\n", 101)), "#TEXT"},
        {"pages", Script(u8"", pages), "#PAGE"},
        {"items", Script(u8"", Page(Repeat(u8"#GAME \"G\" \"H\"\n", 11))), "#GAME"},
        {"options", Script(u8"", Page(u8"#EXIT \"Q\" \"H\"\n", u8"#PANE\n#DIVIDE 0\n" + Repeat(u8"#OPTION CG\n", 11))),
         "#OPTION"},
        {"presets", Script(u8"", install + Repeat(u8"#PRESET \"N\" \"H\" #ENDPRESET\n", 11)), "#PRESET"},
        {"components", Script(u8"", install + Repeat(u8"#CUSTOMEX2 1 5 \"N\" \"H\" #ENDCUSTOM\n", 11)), "#CUSTOMEX2"},
    };
    TempFolder folder;
    for (const TableCase& c : cases) {
        RecordingPlatform platform;
        auto s = NewSetup();
        EXPECT_EQ(ParseText(*s, folder, c.script), 0) << c.name;
        EXPECT_STREQ(s->caption, "c") << c.name;  // not reset
        auto dialogs = HeadlessDialogs();
        ASSERT_EQ(dialogs.size(), 1u) << c.name;
        EXPECT_EQ(dialogs[0].caption, c.caption) << c.name;
        EXPECT_EQ(dialogs[0].rawText, "登録できる数を超えています") << c.name;
        // Last indexes count from 0, so a full table ends at its capacity minus one. A surplus
        // entry must not push the index past that.
        EXPECT_LE(s->lastText, MAX_TEXTS - 1);
        EXPECT_LE(s->lastPage, MAX_PAGES - 1);
    }
}

TEST(ScriptParserFailures, FullTablesAtTheirCapacityStillParse)
{
    RecordingPlatform platform;
    TempFolder folder;
    std::u8string pages;
    for (int i = 0; i < 20; i++) pages += MINIMAL_PAGE;
    auto s = NewSetup();
    ASSERT_EQ(ParseText(*s, folder, Script(Repeat(u8"#TEXT 1 \"t\"\n", 100), pages)), 1);
    EXPECT_EQ(s->lastText, 99);
    EXPECT_EQ(s->lastPage, 19);
    EXPECT_EQ(s->CountTextEntries(1), 100);
}

struct PathCase {
    const char* name;
    std::u8string header;
    std::u8string body;
    const char* caption;  // null: the script passes
    bool atDirective = false;  // refused by its directive (the parse ends at once, without a reset)
};

// A path can be refused at two points. One too long for its field stops the parse at the
// directive; one that fits but leaves its folder or makes no usable file name is refused with the
// model reset. Either way there is one box, titled with the directive.
TEST(ScriptParserPaths, NamesThatLeaveTheirFolderOrDoNotFitAreRefused)
{
    // Builds a complete page in which only the component's folder varies; the "voice\jp" row shows
    // that the rest of it parses.
    auto custom = [](std::u8string_view folderName) {
        return u8"#PAGE 10 \"T\"\n#MENU\n#EXIT \"Q\" \"H\"\n#ENDMENU\n#INSTALL \"P\" \"C\"\n"
               u8"#PRESET \"N\" \"H\" #ENDPRESET\n#CUSTOM 1 \"N\" \"H\" \"" +
               std::u8string(folderName) + u8"\" #ENDCUSTOM\n#ENDINSTALL\n#ENDPAGE\n";
    };
    const std::u8string page = MINIMAL_PAGE;
    // 260 bytes are one more than the field holds. 200 bytes fit, but a second #ADDPATH is
    // appended to the first, so two of them come to at least 400.
    const std::u8string long260 = Repeat(u8"a", 260), long200 = Repeat(u8"a", 200);
    // Separators are found by character, not by byte: "表" ends in 0x5C in Shift-JIS, so a byte
    // scan of "表.." would see a separator and a parent folder. Length is judged for each part of a
    // path: behind "a\", 85 characters make 255 bytes and pass, 86 make 258 and fail. Names that
    // get something added have less room: 82 characters (246 bytes) pass for #APPLICATION and 78
    // (234 bytes) for #INFOFILE. The read-me of 259 bytes passes because it splits into two parts
    // of 129.
    const PathCase cases[] = {
        {"parent folder", u8"#ADDPATH \"..\\x\"\n", page, "#ADDPATH"},
        {"parent folder later", u8"#ADDPATH \"a\\b/../../c\"\n", page, "#ADDPATH"},
        {"leading separator", u8"#ADDPATH \"\\games\"\n", page, "#ADDPATH"},
        {"leading slash", u8"#ADDPATH \"/games\"\n", page, "#ADDPATH"},
        {"drive", u8"#ADDPATH \"C:games\"\n", page, "#ADDPATH"},
        {"control byte", u8"#ADDPATH \"a\tb\"\n", page, "#ADDPATH"},
        {"trail byte 0x5C is no separator", u8"#ADDPATH \"表..\"\n", page, nullptr},
        {"dots inside a name", u8"#ADDPATH \"a..b\\.x\"\n", page, nullptr},
        {"component folder", u8"", custom(u8"..\\.."), "#CUSTOM"},
        {"component folder fine", u8"", custom(u8"voice\\jp"), nullptr},
        {"save folder", u8"#SAVEFOLDER \"..\"\n", page, "#SAVEFOLDER"},
        {"save file", u8"#SAVEFILE \"/etc/passwd\"\n", page, "#SAVEFILE"},
        {"information file", u8"#INFOFILE \"..\\x.inf\"\n", page, "#INFOFILE"},
        {"application with separator", u8"#APPLICATION \"a\\b\"\n", page, "#APPLICATION"},
        {"application dot", u8"#APPLICATION \".\"\n", page, "#APPLICATION"},
        {"application dots", u8"#APPLICATION \"..\"\n", page, "#APPLICATION"},
        {"application empty", u8"#APPLICATION \"\"\n", page, "#APPLICATION"},
        {"application with trail byte 0x5C", u8"#APPLICATION \"ゲーム表\"\n", page, nullptr},
        {"program", u8"#EXEFILE \"..\\game\"\n", page, "#EXEFILE"},
        {"uninstaller", u8"#SETUPEXE \"../install\"\n", page, "#SETUPEXE"},
        {"read-me", u8"#README \"..\\..\\readme.txt\"\n", page, "#README"},
        {"read-me below the folder", u8"#README \"doc\\readme.txt\"\n", page, nullptr},
        // A name's UTF-8 form (3 bytes a character here) must fit a file name with what is added to it.
        {"application of 83 characters", u8"#APPLICATION \"" + Repeat(u8"あ", 83) + u8"\"\n", page, "#APPLICATION"},
        {"application of 82 characters", u8"#APPLICATION \"" + Repeat(u8"あ", 82) + u8"\"\n", page, nullptr},
        {"added folder of 86 characters", u8"#ADDPATH \"a\\" + Repeat(u8"あ", 86) + u8"\"\n", page, "#ADDPATH"},
        {"added folder of 85 characters", u8"#ADDPATH \"a\\" + Repeat(u8"あ", 85) + u8"\"\n", page, nullptr},
        {"record of 79 characters", u8"#INFOFILE \"" + Repeat(u8"あ", 79) + u8"\"\n", page, "#INFOFILE"},
        {"record of 78 characters", u8"#INFOFILE \"" + Repeat(u8"あ", 78) + u8"\"\n", page, nullptr},
        {"component folder of 86 characters", u8"", custom(u8"voice\\" + Repeat(u8"あ", 86)), "#CUSTOM"},
        {"program of 256 bytes", u8"#EXEFILE \"" + Repeat(u8"a", 256) + u8"\"\n", page, "#EXEFILE"},
        // Longer than the 259 bytes of the field.
        {"application of 260 bytes", u8"#APPLICATION \"" + long260 + u8"\"\n", page, "#APPLICATION", true},
        {"record of 260 bytes", u8"#INFOFILE \"" + long260 + u8"\"\n", page, "#INFOFILE", true},
        {"program of 260 bytes", u8"#EXEFILE \"" + long260 + u8"\"\n", page, "#EXEFILE", true},
        {"added folder given twice", u8"#ADDPATH \"" + long200 + u8"\"\n#ADDPATH \"" + long200 + u8"\"\n", page, "#ADDPATH", true},
        {"component folder of 260 bytes", u8"", custom(long260), "#CUSTOM", true},
        {"save file of 260 bytes", u8"#SAVEFILE \"" + long260 + u8"\"\n", page, "#SAVEFILE", true},
        {"save folder of 260 bytes", u8"#SAVEFOLDER \"" + long260 + u8"\"\n", page, "#SAVEFOLDER", true},
        {"read-me of 259 bytes", u8"#README \"" + Repeat(u8"a", 129) + u8"\\" + Repeat(u8"a", 129) + u8"\"\n", page, nullptr},
    };
    TempFolder folder;
    for (const PathCase& c : cases) {
        RecordingPlatform platform;
        auto s = NewSetup();
        // "#APPLICATION" replaces the one given before it.
        int result = ParseText(*s, folder, Script(c.header, c.body));
        auto dialogs = HeadlessDialogs();
        if (!c.caption) {
            EXPECT_EQ(result, 1) << c.name;
            EXPECT_TRUE(dialogs.empty()) << c.name;
            continue;
        }
        EXPECT_EQ(result, 0) << c.name;
        if (!c.atDirective) {
            EXPECT_STREQ(s->caption, "") << c.name;
            EXPECT_EQ(s->lastPage, -1) << c.name;
            EXPECT_EQ(s->mode, MODE_BEFORE_START) << c.name;
        }
        ASSERT_EQ(dialogs.size(), 1u) << c.name;
        EXPECT_EQ(dialogs[0].caption, c.caption) << c.name;
        // rfind from position 0 can match only at the very start and gives npos otherwise, so this
        // tests for the prefix. The text after it is not compared.
        EXPECT_EQ(dialogs[0].rawText.rfind("パスの指定が不正です：", 0), 0u) << c.name;
        EXPECT_EQ(dialogs[0].icon, DIALOG_ICON_ERROR) << c.name;
    }
}

// A bad application name is refused even when the script has no page, yet leaving the directive
// out is accepted there. With a page, an empty name is refused, as a row above shows.
TEST(ScriptParserPaths, AScriptWithoutPagesNeedsNoApplication)
{
    RecordingPlatform platform;
    TempFolder folder;
    auto s = NewSetup();
    EXPECT_EQ(ParseText(*s, folder, u8"#START \"c\" \"bg\"\n#APPLICATION \"a/b\"\n#END\n"), 0);
    // A fresh setup, so that nothing set by the first script can take the place of the absent
    // #APPLICATION.
    auto t = NewSetup();
    EXPECT_EQ(ParseText(*t, folder, u8"#START \"c\" \"bg\"\n#END\n"), 1);
}

}  // namespace
