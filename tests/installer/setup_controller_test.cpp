/*
 * Checks what a new setup controller holds, what its clearing calls reset or leave alone, and how
 * it takes a window and a default install folder. A test gets its own controller from NewSetup,
 * writes recognisable values straight into the fields, makes a call and reads the fields back. The
 * clearing tests widen step by step: the text table, then one page with its blocks, then the whole
 * script state. In ids, indexes and page numbers -1 stands for none, because 0 is a usable index.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "installer/setup_controller.h"
#include "tests/installer/installer_test_support.h"

namespace {

TEST(SetupControllerLifecycle, ConstructionSetsTheStartingModel)
{
    auto s = NewSetup();
    EXPECT_EQ(s->lastText, -1);
    EXPECT_EQ(s->lastPage, -1);
    EXPECT_EQ(s->installerStartPage, -1);
    EXPECT_EQ(s->uninstallerStartPage, -1);
    EXPECT_EQ(s->defaultPreset, -1);
    EXPECT_EQ(s->mode, MODE_BEFORE_START);
    EXPECT_EQ(s->screenWidth, 640);
    EXPECT_EQ(s->screenHeight, 480);
    EXPECT_EQ(s->windowColor, 0x646464u);
    EXPECT_EQ(s->cursorColor, 0x00FF00u);
    // These colours are kept as text of six hex digits, unlike the numeric window and cursor
    // colours above, so they are compared by content and not by pointer.
    EXPECT_STREQ(s->selectColor, "ffff00");
    EXPECT_STREQ(s->menuColor, "ff9933");
    EXPECT_STREQ(s->optitleColor, "00ffaa");
    EXPECT_STREQ(s->opselectColor, "55ddff");
    EXPECT_STREQ(s->installColor, "ff00ff");
    EXPECT_STREQ(s->errorColor, "ff0000");
    EXPECT_EQ(s->menuBox.right, 0);
    EXPECT_EQ(s->hoverRegion, -1);
    EXPECT_EQ(s->hitCode, -1);
    EXPECT_EQ(s->previousHover, -1);
    EXPECT_EQ(s->lastFile, -1);
    EXPECT_EQ(s->successPage, -1);
    EXPECT_EQ(s->failurePage, -1);
    for (int id : s->recordComponentIds) EXPECT_EQ(id, -1);
    for (const InstallPage& page : s->pages) {
        EXPECT_EQ(page.id, -1);
        EXPECT_EQ(page.pathValid, 1);
        EXPECT_EQ(page.lastItem, -1);
        EXPECT_EQ(page.divide, -1);
        EXPECT_FALSE(page.paneText || page.options || page.install);
    }
    for (const TextEntry& entry : s->texts) EXPECT_EQ(entry.id, -1);
}

TEST(SetupControllerClearing, TextTableClearsOnlyTheEntries)
{
    auto s = NewSetup();
    s->lastText = 1;
    s->texts[0] = TextEntry{5, 3, "abc"};
    // Entry 99 lies far past lastText, so the clearing has to walk the whole table and may not
    // stop at the last entry in use.
    s->texts[99] = TextEntry{7, 1, "z"};
    std::strcpy(s->caption, "kept");
    s->ClearTextTable();
    for (const TextEntry& entry : s->texts) {
        EXPECT_EQ(entry.id, -1);
        EXPECT_EQ(entry.length, 0);
        EXPECT_STREQ(entry.text, "");
    }
    // The counter stays at 1 although the entries are gone. A caller that wants an empty table
    // must reset it too; ResetInstallerScript ends with -1 here.
    EXPECT_EQ(s->lastText, 1);
    EXPECT_STREQ(s->caption, "kept");
}

TEST(SetupControllerClearing, PagesMenusAndBlocks)
{
    auto s = NewSetup();
    // The two indexes just outside the range 0 to MAX_PAGES - 1 must be refused with 0 before the
    // page array is touched.
    EXPECT_EQ(s->ClearPageAt(-1), 0);
    EXPECT_EQ(s->ClearPageAt(MAX_PAGES), 0);
    EXPECT_EQ(s->ClearPage(), 0);  // no current page

    InstallPage& page = s->pages[0];
    // ClearPage works on the page at lastPage, so page 0 has to be made current first; with -1 the
    // call above returned 0.
    s->lastPage = 0;
    page.id = 10;
    page.kind = PAGE_SUCCESS;
    page.pathValid = 0;
    page.divide = 3;
    std::strcpy(page.title, "t");
    page.lastItem = 1;
    page.items[1].action = 12;
    std::strcpy(page.items[1].label, "l");
    page.paneText = std::make_unique<PaneBlock>();
    page.options = std::make_unique<PaneBlock>();
    ASSERT_EQ(s->ClearPage(), 1);
    EXPECT_EQ(page.id, -1);
    EXPECT_EQ(page.kind, PAGE_PLAIN);
    EXPECT_EQ(page.pathValid, 1);
    EXPECT_EQ(page.divide, -1);
    EXPECT_STREQ(page.title, "");
    EXPECT_EQ(page.lastItem, -1);
    EXPECT_EQ(page.items[1].action, ACTION_ITEM);
    EXPECT_EQ(page.items[1].failurePage, -1);
    EXPECT_STREQ(page.items[1].label, "");
    EXPECT_FALSE(page.paneText || page.options);

    // Freeing an install block also clears the state of a run.
    page.install = std::make_unique<InstallBlock>();
    s->lastFile = 4;
    s->successPage = 11;
    s->totalKb = 9;
    std::strcpy(s->copyList[0], "x");
    s->recordComponentIds[3] = 2;
    // The page's id is already -1 from the clearing above, yet the call still returns 1 and frees
    // the new block: clearing by index does not depend on the page being in use.
    ASSERT_EQ(s->ClearPageAt(0), 1);
    EXPECT_FALSE(page.install);
    EXPECT_EQ(s->lastFile, -1);
    EXPECT_EQ(s->successPage, -1);
    EXPECT_EQ(s->totalKb, 0u);
    EXPECT_STREQ(s->copyList[0], "");
    EXPECT_EQ(s->recordComponentIds[3], -1);
}

TEST(SetupControllerClearing, ResetKeepsFileNamesLabelsColoursAndFlags)
{
    auto s = NewSetup();
    // The values from here to dxMajor must survive the reset; those from caption on must go back
    // to their starting state.
    std::strcpy(s->application, "app");
    std::strcpy(s->saveFolder, "save");
    std::strcpy(s->volumeLabels[1], "DISC1");
    std::strcpy(s->selectColor, "010203");
    s->wide = 1;
    s->dxMajor = 9;
    std::strcpy(s->caption, "c");
    std::strcpy(s->addPath, "a\\");
    std::strcpy(s->installPath, "\\home\\u\\");
    std::strcpy(s->sourceDir, "src\\");
    s->lastText = 0;
    s->texts[0].id = 3;
    s->lastPage = 0;
    s->pages[0].id = 10;
    s->pages[0].paneText = std::make_unique<PaneBlock>();
    s->menuBox = BoxRect{1, 2, 3, 4};
    s->mode = MODE_MENU_MODE;
    s->window = 7;
    s->ResetInstallerScript();

    EXPECT_STREQ(s->application, "app");
    EXPECT_STREQ(s->saveFolder, "save");
    EXPECT_STREQ(s->volumeLabels[1], "DISC1");
    EXPECT_STREQ(s->selectColor, "010203");
    EXPECT_EQ(s->wide, 1);
    EXPECT_EQ(s->dxMajor, 9);
    EXPECT_STREQ(s->caption, "");
    EXPECT_STREQ(s->addPath, "");
    EXPECT_STREQ(s->installPath, "");
    EXPECT_STREQ(s->sourceDir, "");
    EXPECT_EQ(s->lastText, -1);
    EXPECT_EQ(s->texts[0].id, -1);
    EXPECT_EQ(s->lastPage, -1);
    EXPECT_EQ(s->pages[0].id, -1);
    EXPECT_FALSE(s->pages[0].paneText);
    EXPECT_EQ(s->menuBox.right, 0);
    EXPECT_EQ(s->mode, MODE_BEFORE_START);
    EXPECT_EQ(s->window, 0);
    EXPECT_EQ(s->shownItem, -1);
}

// One value of HOME and the install path it must give. A usable absolute path is turned into CP932
// with backslashes and exactly one at its end; an unusable one gives an empty path.
struct HomeCase {
    const char* name;
    const char* home;  // UTF-8; null: unset
    const char* installPath;
};

TEST(SetupControllerWindow, DefaultInstallPathIsTheHomeFolder)
{
    // 301 characters, too long for the path's field: the result must be empty, not a cut path. The
    // string is a named local because the table keeps only its c_str() pointer, which has to stay
    // valid through the loop.
    const std::string longHome = "/" + std::string(300, 'h');
    const HomeCase cases[] = {
        {"plain", "/home/user", "\\home\\user\\"},
        {"trailing slash", "/home/user/", "\\home\\user\\"},
        {"Japanese name", "/home/\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88", "\\home\\テスト\\"},
        {"no CP932 form", "/home/caf\xC3\xA9", ""},
        {"relative", "home", ""},
        {"too long", longHome.c_str(), ""},
        {"unset", nullptr, ""},
    };
    for (const HomeCase& c : cases) {
        if (c.home) setenv("HOME", c.home, 1);
        else unsetenv("HOME");
        auto s = NewSetup();
        s->InitInstallerWindowResources(5);
        EXPECT_STREQ(s->installPath, c.installPath) << c.name;
        EXPECT_EQ(s->window, 5) << c.name;
    }
}

TEST(SetupControllerWindow, AWindowOfZeroKeepsTheOldOne)
{
    auto s = NewSetup();
    // A window of 0 means none, the value the reset also leaves, so it may not replace the 3 taken
    // earlier.
    s->window = 3;
    s->InitInstallerWindowResources(0);
    EXPECT_EQ(s->window, 3);
}

}  // namespace
