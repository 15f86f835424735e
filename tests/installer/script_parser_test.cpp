/*
 * Parses valid scripts and compares the model they leave with expected values. One long script
 * runs through the directives and is checked field by field, then parsed again after a reset, with
 * DescribeModel turning each result into a string to compare. Short scripts built by Script cover
 * the edges: defaults, ids without a text, full lists, colours out of range and misplaced words.
 * Fields that a reset keeps influence the next parse, so each edge case starts from a setup of its
 * own.
 */
#include <gtest/gtest.h>

#include <string>

#include "installer/sjis_text.h"
#include "tests/installer/installer_test_support.h"

namespace {

// One script that uses every directive.
constexpr char8_t EVERY_DIRECTIVE[] = u8R"(// an installer script
#START "ゲームの設定" "install" /* background */
#VOLUME "DISC1"
#VOLUME "DISC2"
#VOLUMEDEMO "DEMO"
#CHECKDXVERSION 91
#OS95DXPATH "dx\95.exe"
#OS98DXPATH "dx\98.exe"
#OSMEDXPATH "dx\me.exe"
#OS2000DXPATH "dx\2000.exe"
#OSXPDXPATH "dx\xp.exe"
#INIT 10 11
#WIDE
#REDUCE
#PRESETONLY
#FILEPATH "data\"
#APPLICATION "Game"
#EXEFILE "game.exe"
#INFOFILE "game.inf"
#README "readme.txt"
#SETUPEXE "setup.exe"
#SAVEFILE "save1.sd"
#SAVEFILE "save2.sd"
#SAVEFOLDER "save"
#SAVEFOLDER "later"
#SAVEFILE "dropped.sd"
#ADDPATH "Maker"
#ADDPATH "\Game"
#SETPOS MENU 1 2 3 4
#SETPOS pane 5 6 7 8
#SETPOS HELP 9 10 11 12
#SETCOLOR WINDOW 1 2 3
#SETCOLOR CURSOR 255 0 16
#SETCOLOR select 10 171 255
#SETCOLOR MENU 1 2 3
#SETCOLOR OPTITLE 4 5 6
#SETCOLOR OPSELECT 7 8 9
#SETCOLOR INSTALL 16 32 48
#SETCOLOR ERROR 255 255 255
#TEXT 1 "最初の説明"
#TEXT 1 "次の説明"
#TEXT 2 "help text"
#page 10 "メニュー"
#MENU
#ITEM "About" 2 1
#ITEM "Literal" "h" "some @"text@""
#JUMP 11 "Next" "go on"
#RETURN "Back" "b"
#SELECT "Choose" "s"
#GAME "Play" "p"
#EXECUTE 12 13 "Install" 2
#EXIT "Quit" "q"
#ENDMENU
#PANE
#DISP "Folder: "
#DISP path
#DIVIDE 40
#OPTION PATH
#OPTION SHORTCUT
#OPTION README
#OPTION bogus
#ENDPANE
#ENDPAGE
#PAGE SELECT 11 "Install"
#MENU
#EXIT "Quit" "q"
#ENDMENU
#INSTALL 2 "Presets" "Components"
#PRESET "Full" "all" 0 51 102 #ENDPRESET
#PRESET "Small" 2 #ENDPRESET
#CUSTOM 0 "Base" "base files" #ENDCUSTOM
#CUSTOMEX 1 2500 "Voice" "voices" voice #ENDCUSTOM
#CUSTOMEX2 2 4000 "Movie" "movies" movie #endcustom
#ENDINSTALL
#ENDPAGE
#PAGE SUCCESS 12 "Done"
#MENU
#EXIT "Quit" "q"
#ENDMENU
#PANE
#DIVIDE 0
#OPTION EXECUTE
#OPTION PATHSILENT
#ENDPANE
#ENDPAGE
#PAGE FAILURE 13 "Failed"
#MENU
#RETURN "Back" "b"
#ENDMENU
#PANE
#DISP 1
#DIVIDE 20
#OPTION SAVEDATA
#OPTION CG
#OPTION MATERIAL
#ENDPANE
#ENDPAGE
#END
)";

TEST(ScriptParserGolden, EveryDirectiveFillsTheModel)
{
    RecordingPlatform platform;
    TempFolder folder;
    auto s = NewSetup();
    ASSERT_EQ(ParseText(*s, folder, EVERY_DIRECTIVE), 1);
    EXPECT_TRUE(HeadlessDialogs().empty());
    EXPECT_EQ(s->mode, MODE_MENU_MODE);

    EXPECT_STREQ(s->caption, "ゲームの設定");
    EXPECT_STREQ(s->backgroundName, "install");
    // The first slot belongs to #VOLUMEDEMO. #VOLUME fills the slots after it in order, even
    // though its lines come first in the script.
    EXPECT_STREQ(s->volumeLabels[0], "DEMO");
    EXPECT_STREQ(s->volumeLabels[1], "DISC1");
    EXPECT_STREQ(s->volumeLabels[2], "DISC2");
    EXPECT_STREQ(s->volumeLabels[3], "");
    EXPECT_EQ(s->checkDxVersion, 1);
    EXPECT_EQ(s->dxMajor, 9);
    EXPECT_EQ(s->dxMinor, 1);
    EXPECT_STREQ(s->dxSetupPaths[0], "dx\\95.exe");
    EXPECT_STREQ(s->dxSetupPaths[4], "dx\\xp.exe");
    EXPECT_EQ(s->installerStartPage, 10);
    EXPECT_EQ(s->uninstallerStartPage, 11);
    EXPECT_EQ(s->wide, 1);
    EXPECT_EQ(s->screenWidth, 800);
    EXPECT_EQ(s->screenHeight, 600);
    EXPECT_EQ(s->reduce, 1);
    EXPECT_EQ(s->presetOnly, 1);
    // A backslash is plain text in a script, even right before the closing quote. A quote inside a
    // string is written @" instead.
    EXPECT_STREQ(s->filePath, "data\\");
    EXPECT_STREQ(s->application, "Game");
    EXPECT_STREQ(s->exeFile, "game.exe");
    EXPECT_STREQ(s->infoFile, "game.inf");
    EXPECT_STREQ(s->readme, "readme.txt");
    EXPECT_STREQ(s->setupExe, "setup.exe");
    EXPECT_STREQ(s->saveFiles[0], "save1.sd");
    EXPECT_STREQ(s->saveFiles[1], "save2.sd");
    // Once #SAVEFOLDER is given, a later #SAVEFILE stores nothing, and a second #SAVEFOLDER does
    // not replace the first.
    EXPECT_STREQ(s->saveFiles[2], "");
    EXPECT_STREQ(s->saveFolder, "save");
    // #ADDPATH adds up: "Maker" and "\Game" are joined by a single separator, and another one
    // closes the path.
    EXPECT_STREQ(s->addPath, "Maker\\Game\\");
    // The four numbers are left, top, right and bottom. They are kept here, where all three boxes
    // are given; with one box given the defaults win, as an edge case below shows.
    EXPECT_EQ(s->menuBox.left, 1);
    EXPECT_EQ(s->menuBox.bottom, 4);
    EXPECT_EQ(s->paneBox.top, 6);
    EXPECT_EQ(s->helpBox.right, 11);
    // Window and cursor colours are numbers with red in the lowest byte: 255 0 16 becomes
    // 0x1000FF. The other colours are hex digits in the order red, green, blue: 10 171 255 becomes
    // "0aabff".
    EXPECT_EQ(s->windowColor, 0x030201u);
    EXPECT_EQ(s->cursorColor, 0x1000FFu);
    EXPECT_STREQ(s->selectColor, "0aabff");
    EXPECT_STREQ(s->menuColor, "010203");
    EXPECT_STREQ(s->optitleColor, "040506");
    EXPECT_STREQ(s->opselectColor, "070809");
    EXPECT_STREQ(s->installColor, "102030");
    EXPECT_STREQ(s->errorColor, "ffffff");
    ASSERT_EQ(s->lastText, 2);
    EXPECT_EQ(s->texts[1].id, 1);
    EXPECT_STREQ(s->texts[1].text, "次の説明");
    // Counted in bytes of the Shift-JIS text: four characters of two bytes each.
    EXPECT_EQ(s->texts[1].length, 8);
    EXPECT_EQ(s->readmeOptionGiven, 1);
    ASSERT_EQ(s->lastPage, 3);

    const InstallPage& menu = s->pages[0];
    EXPECT_EQ(menu.id, 10);
    EXPECT_EQ(menu.kind, PAGE_PLAIN);
    EXPECT_STREQ(menu.title, "メニュー");
    ASSERT_EQ(menu.lastItem, 7);
    EXPECT_EQ(menu.items[0].action, ACTION_ITEM);
    EXPECT_STREQ(menu.items[0].label, "About");
    // A bare number in place of a string is a text id. The line "About" 2 1 takes its help from
    // text 2 and its text from id 1, which two #TEXT lines share, hence the count of 2.
    EXPECT_STREQ(menu.items[0].help, "help text");
    EXPECT_EQ(menu.items[0].textId, 1);
    EXPECT_EQ(menu.items[0].textCount, 2);
    EXPECT_STREQ(menu.items[1].text, "some \"text\"");
    // For #JUMP and #EXECUTE the action is the target page id itself, so page ids and the ACTION_
    // values share one field and must not overlap. A failurePage of -1 means that the item has
    // none.
    EXPECT_EQ(menu.items[2].action, 11);
    EXPECT_EQ(menu.items[2].failurePage, -1);
    EXPECT_STREQ(menu.items[2].label, "Next");
    EXPECT_STREQ(menu.items[2].help, "go on");
    EXPECT_EQ(menu.items[3].action, ACTION_RETURN);
    EXPECT_EQ(menu.items[4].action, ACTION_SELECT);
    EXPECT_EQ(menu.items[5].action, ACTION_GAME);
    EXPECT_EQ(menu.items[6].action, 12);
    EXPECT_EQ(menu.items[6].failurePage, 13);
    EXPECT_STREQ(menu.items[6].help, "help text");
    EXPECT_EQ(menu.items[7].action, ACTION_EXIT);
    EXPECT_STREQ(menu.items[7].label, "Quit");
    ASSERT_TRUE(menu.paneText);
    // The #DISP lines run together into one text, in which the bare word path becomes the mark
    // #DISPLAYPATH.
    EXPECT_STREQ(menu.paneText->text, "Folder: #DISPLAYPATH");
    EXPECT_EQ(menu.divide, 40);
    ASSERT_TRUE(menu.options);
    // The unknown word bogus still takes a slot, as OPTION_NONE with an empty text, so the four
    // #OPTION lines give a last index of 3.
    ASSERT_EQ(menu.options->lastOption, 3);
    EXPECT_EQ(menu.options->options[0].kind, OPTION_PATH);
    EXPECT_EQ(menu.options->options[0].value, 1);
    EXPECT_STREQ(menu.options->options[0].text, "●パスに「Maker\\Game」を追加します");
    EXPECT_STREQ(menu.options->options[0].yesLabel, "追加する");
    EXPECT_STREQ(menu.options->options[0].noLabel, "追加しない");
    EXPECT_EQ(menu.options->options[1].kind, OPTION_SHORTCUT);
    EXPECT_STREQ(menu.options->options[1].text, "●デスクトップにショートカットを作ります");
    EXPECT_EQ(menu.options->options[2].kind, OPTION_README);
    EXPECT_STREQ(menu.options->options[2].yesLabel, "開く　　");
    EXPECT_EQ(menu.options->options[3].kind, OPTION_NONE);
    EXPECT_STREQ(menu.options->options[3].text, "");
    EXPECT_FALSE(menu.install);

    const InstallPage& install = s->pages[1];
    EXPECT_EQ(install.kind, PAGE_SELECT);
    EXPECT_EQ(install.id, 11);
    ASSERT_TRUE(install.install);
    EXPECT_FALSE(install.paneText || install.options);
    const InstallBlock& block = *install.install;
    // The script counts presets from 1 and the model from 0, so 2 becomes 1. A 0 in the script
    // stays 0, as an edge case below shows.
    EXPECT_EQ(s->defaultPreset, 1);
    EXPECT_STREQ(block.title, "Presets");
    EXPECT_STREQ(block.text, "Components");
    ASSERT_EQ(block.lastPreset, 1);
    EXPECT_STREQ(block.presets[0].name, "Full");
    EXPECT_EQ(block.presets[0].ids[0], 0);
    EXPECT_EQ(block.presets[0].ids[1], 51);
    EXPECT_EQ(block.presets[0].ids[2], 102);
    // -1 ends the id list. A preset that names no component, like "Small", gets the single id 0.
    EXPECT_EQ(block.presets[0].ids[3], -1);
    EXPECT_STREQ(block.presets[1].help, "help text");
    EXPECT_EQ(block.presets[1].ids[0], 0);
    ASSERT_EQ(block.lastComponent, 2);
    EXPECT_EQ(block.components[0].id, 0);
    EXPECT_STREQ(block.components[0].subfolder, "");
    // #CUSTOMEX adds 50 to the id and #CUSTOMEX2 adds 100, so 1 becomes 51 and 2 becomes 102.
    // Presets have to name the shifted ids, as "Full" does with 0 51 102.
    EXPECT_EQ(block.components[1].id, 51);
    EXPECT_EQ(block.components[1].byteSize, 2500);
    EXPECT_STREQ(block.components[1].subfolder, "voice");
    EXPECT_EQ(block.components[2].id, 102);
    EXPECT_EQ(block.components[2].byteSize, 4000);
    EXPECT_STREQ(block.components[2].name, "Movie");
    EXPECT_STREQ(block.components[2].subfolder, "movie");

    const InstallPage& success = s->pages[2];
    EXPECT_EQ(success.kind, PAGE_SUCCESS);
    EXPECT_EQ(success.divide, 0);
    EXPECT_FALSE(success.paneText);
    ASSERT_TRUE(success.options);
    EXPECT_EQ(success.options->options[0].kind, OPTION_EXECUTE);
    // The starting value depends on the kind of option: 0 for EXECUTE, 1 for PATH and PATHSILENT.
    // The silent one also has no text to show.
    EXPECT_EQ(success.options->options[0].value, 0);
    EXPECT_EQ(success.options->options[1].kind, OPTION_PATHSILENT);
    EXPECT_EQ(success.options->options[1].value, 1);
    EXPECT_STREQ(success.options->options[1].text, "");

    const InstallPage& failure = s->pages[3];
    EXPECT_EQ(failure.kind, PAGE_FAILURE);
    ASSERT_TRUE(failure.paneText);
    EXPECT_STREQ(failure.paneText->text, "次の説明");  // the last entry with the id
    ASSERT_TRUE(failure.options);
    EXPECT_EQ(failure.options->options[0].kind, OPTION_SAVEDATA);
    EXPECT_STREQ(failure.options->options[1].text, "●セーブしたCGを削除します");
    EXPECT_EQ(failure.options->options[2].kind, OPTION_MATERIAL);
    EXPECT_STREQ(failure.options->options[2].text, "●素材を削除します");
}

// A compact picture of what a parse left in the model, to compare two parses.
std::string DescribeModel(const SetupController& s)
{
    // Colours, file names and volume labels are left out, so a caller has to check those
    // separately. The first operand is made a std::string because + cannot join two C strings.
    std::string d = std::string(s.caption) + "|" + s.addPath + "|" + std::to_string(s.lastText) + "|" +
                    std::to_string(s.lastPage) + "|";
    for (int i = 0; i <= s.lastText; i++) d += std::to_string(s.texts[i].id) + "=" + s.texts[i].text + ";";
    for (const BoxRect* b : {&s.menuBox, &s.paneBox, &s.helpBox})
        d += std::to_string(b->left) + "," + std::to_string(b->top) + "," + std::to_string(b->right) + "," +
             std::to_string(b->bottom) + ";";
    for (int p = 0; p <= s.lastPage; p++) {
        const InstallPage& page = s.pages[p];
        d += "\npage " + std::to_string(page.id) + " " + std::to_string(page.kind) + " " + page.title;
        for (int i = 0; i <= page.lastItem; i++)
            d += " [" + std::to_string(page.items[i].action) + " " + page.items[i].label + " " + page.items[i].help +
                 " " + page.items[i].text + "]";
        if (page.paneText) d += " pane:" + std::string(page.paneText->text);
        if (page.options) d += " options:" + std::to_string(page.options->lastOption);
        // Notes the folder of the second component only, which is "voice" in EVERY_DIRECTIVE.
        if (page.install)
            d += " install:" + std::to_string(page.install->lastPreset) + "/" +
                 std::to_string(page.install->lastComponent) + page.install->components[1].subfolder;
    }
    return d;
}

TEST(ScriptParserReset, ParsingAgainAfterAResetGivesTheSameModel)
{
    RecordingPlatform platform;
    TempFolder folder;
    auto s = NewSetup();
    ASSERT_EQ(ParseText(*s, folder, EVERY_DIRECTIVE), 1);
    const std::string first = DescribeModel(*s);

    s->ResetInstallerScript();
    // The reset empties the sub-path, pages, texts and boxes. If addPath were kept, the second
    // parse would append to it and the two descriptions would differ.
    EXPECT_STREQ(s->addPath, "");
    EXPECT_EQ(s->lastPage, -1);
    EXPECT_EQ(s->lastText, -1);
    EXPECT_EQ(s->menuBox.right, 0);
    EXPECT_STREQ(s->application, "Game");  // file names are kept
    EXPECT_STREQ(s->selectColor, "0aabff");

    ASSERT_EQ(ParseText(*s, folder, EVERY_DIRECTIVE), 1);
    EXPECT_EQ(DescribeModel(*s), first);
    // Kept fields stay; "#VOLUME" fills only the slot still empty and "#SAVEFILE" stores nothing while a
    // save folder is set.
    EXPECT_STREQ(s->volumeLabels[1], "DISC1");
    EXPECT_STREQ(s->volumeLabels[2], "DISC2");
    // The second parse puts its DISC1 into the one empty slot, and its DISC2 then finds none.
    EXPECT_STREQ(s->volumeLabels[3], "DISC1");
    EXPECT_STREQ(s->saveFiles[0], "save1.sd");
    EXPECT_STREQ(s->saveFiles[1], "save2.sd");
    EXPECT_STREQ(s->saveFiles[2], "");
    EXPECT_STREQ(s->saveFolder, "save");
}

// A script around one page and a few header lines.
std::u8string Script(std::u8string_view header, std::u8string_view body = MINIMAL_PAGE)
{
    return u8"#START \"c\" \"bg\"\n#APPLICATION \"app\"\n" + std::u8string(header) + std::u8string(body) + u8"#END\n";
}

TEST(ScriptParserEdges, CasesOfTheScriptLanguage)
{
    RecordingPlatform platform;
    TempFolder folder;
    {
        auto s = NewSetup();
        ASSERT_EQ(ParseText(*s, folder, u8"#START \"c\" \"bg\"\n#END"), 1) << "#END straight after #START";
        EXPECT_EQ(s->lastPage, -1);
        EXPECT_EQ(s->menuBox.right, 160);
        EXPECT_EQ(s->paneBox.left, 176);
        EXPECT_EQ(s->helpBox.bottom, 438);
    }
    {
        auto s = NewSetup();
        // The values 1 2 3 4 are not used: with one box given, all three boxes take their
        // defaults, so left is 16 and not 1.
        ASSERT_EQ(ParseText(*s, folder, Script(u8"#SETPOS MENU 1 2 3 4\n")), 1) << "one box given";
        EXPECT_EQ(s->menuBox.left, 16);
        EXPECT_EQ(s->menuBox.bottom, 220);
        EXPECT_EQ(s->paneBox.right, 618);
        EXPECT_EQ(s->helpBox.top, 356);
    }
    {
        auto s = NewSetup();
        ASSERT_EQ(ParseText(*s, folder, Script(u8"#VOLUME A\n#VOLUME B\n#VOLUME C\n#VOLUME D\n")), 1);
        // Slot 0 is kept for the demo label, which leaves three for #VOLUME. D finds no place and
        // is dropped without failing the parse.
        EXPECT_STREQ(s->volumeLabels[3], "C");
        EXPECT_STREQ(s->volumeLabels[0], "");
    }
    {
        auto s = NewSetup();
        // Several edges in one script: no #TEXT has the id 7, #DISP takes PaTh in mixed case while
        // #OPTION does not know path in small letters, and #CUSTOM and #CUSTOMEX use the same
        // number.
        const char8_t* body =
            u8"#PAGE 10 \"T\"\n#MENU\n#ITEM \"L\" \"H\" 7\n#ENDMENU\n#PANE\n#DISP PaTh\n#DIVIDE 5\n#OPTION path\n"
            u8"#ENDPANE\n#ENDPAGE\n#PAGE 11 \"I\"\n#MENU\n#EXIT \"Q\" \"H\"\n#ENDMENU\n#INSTALL 0 \"P\" \"C\"\n"
            u8"#PRESET \"N\" \"H\" #ENDPRESET\n#CUSTOM 3 \"A\" \"B\" #ENDCUSTOM\n"
            u8"#CUSTOMEX 3 2500 \"A2\" \"B2\" data #ENDCUSTOM\n#ENDINSTALL\n#ENDPAGE\n";
        ASSERT_EQ(ParseText(*s, folder, Script(u8"", body)), 1);
        const PageMenuItem& item = s->pages[0].items[0];
        // An id without a text is no failure: the id becomes -1, the count 0, and a notice is
        // stored where the text would be.
        EXPECT_EQ(item.textId, -1);
        EXPECT_EQ(item.textCount, 0);
        EXPECT_STREQ(item.text, "登録内容から文字列を発見できませんでした");
        EXPECT_STREQ(s->pages[0].paneText->text, "#DISPLAYPATH");
        EXPECT_EQ(s->pages[0].options->options[0].kind, OPTION_NONE);
        EXPECT_EQ(s->defaultPreset, 0);
        const InstallBlock& block = *s->pages[1].install;
        EXPECT_EQ(block.presets[0].ids[0], 0);
        EXPECT_EQ(block.presets[0].ids[1], -1);
        EXPECT_EQ(block.components[0].id, 3);
        EXPECT_STREQ(block.components[0].subfolder, "");
        // The number 3 gives the ids 3 and 53, so these two components stay distinct.
        EXPECT_EQ(block.components[1].id, 53);
        EXPECT_EQ(block.components[1].byteSize, 2500);
        EXPECT_STREQ(block.components[1].subfolder, "data");
    }
    {
        auto s = NewSetup();
        std::u8string text = Script(u8"");
        text.pop_back();  // "#END" with no line feed after it
        ASSERT_EQ(ParseText(*s, folder, text), 1) << "no line feed at the end";
    }
    {
        // A sub-path that ends in a double-byte character whose trail byte is 0x5C still gets its '\'.
        auto s = NewSetup();
        ASSERT_EQ(ParseText(*s, folder, Script(u8"#ADDPATH \"ゲーム表\"\n")), 1);
        EXPECT_STREQ(s->addPath, "ゲーム表\\");
    }
    {
        auto s = NewSetup();
        ASSERT_EQ(ParseText(*s, folder, Script(u8"")), 1);
        // Without #ADDPATH the parse fills in a default sub-path, closing separator included.
        EXPECT_STREQ(s->addPath, "tallowfen\\games\\");
    }
    {
        // Ten save-file names at most; the eleventh is read and dropped.
        std::u8string header;
        // The names run from sa to sk, so index 9 holds 'a' + 9, "sj", and sk is the one dropped.
        // The sum is an int, hence the cast back to char8_t.
        for (int i = 0; i < 11; i++) header += u8"#SAVEFILE s" + std::u8string(1, char8_t(u8'a' + i)) + u8"\n";
        auto s = NewSetup();
        ASSERT_EQ(ParseText(*s, folder, Script(header)), 1);
        EXPECT_STREQ(s->saveFiles[9], "sj");
    }
    // None of the cases above may raise a message, the dropped names and the unknown text id
    // included.
    EXPECT_TRUE(HeadlessDialogs().empty());
}

TEST(ScriptParserEdges, OutOfRangeColourIsClampedAfterItsMessage)
{
    RecordingPlatform platform;
    TempFolder folder;
    auto s = NewSetup();
    // 300 and -5 are pulled to 255 and 0, which gives "ff0010"; 256 becomes 255, the lowest byte
    // of 0x0101FF. The parse goes on after the message and still returns 1.
    ASSERT_EQ(ParseText(*s, folder, Script(u8"#SETCOLOR ERROR 300 -5 16\n#SETCOLOR WINDOW 256 1 1\n")), 1);
    EXPECT_STREQ(s->errorColor, "ff0010");
    EXPECT_EQ(s->windowColor, 0x0101FFu);
    auto dialogs = HeadlessDialogs();
    // One message for each #SETCOLOR line, not for each bad number: the first line has two of
    // them.
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].caption, "#SETCOLOR");
    EXPECT_EQ(dialogs[0].rawText, "色指定が不正です");
    EXPECT_EQ(dialogs[0].icon, DIALOG_ICON_ERROR);
}

TEST(ScriptParserEdges, WordsThatAreNoDirectiveAreSkipped)
{
    RecordingPlatform platform;
    TempFolder folder;
    auto s = NewSetup();
    // Header directives inside a page are skipped, and their arguments with them.
    const char8_t* body = u8"#PAGE 10 \"T\"\n#WIDE\n#MENU\n#EXIT \"Q\" \"H\"\n#ENDMENU\n#TEXT 5 \"x\"\n"
                          u8"#PANE\n#DISP \"d\"\n#ENDPANE\nstray words\n#ENDPAGE\n";
    ASSERT_EQ(ParseText(*s, folder, Script(u8"", body)), 1);
    // #WIDE and #TEXT would set these two fields in the header; inside the page they change
    // nothing. The page still gets its one item, so a skipped word does not end the page.
    EXPECT_EQ(s->wide, 0);
    EXPECT_EQ(s->lastText, -1);
    EXPECT_EQ(s->pages[0].lastItem, 0);
}

}  // namespace
