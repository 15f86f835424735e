#include <gtest/gtest.h>

#include <unistd.h>

#include "installer/installer.h"
#include "tests/installer/installer_test_support.h"

namespace {

// Runs the program's entry in a folder of its own.
int RunIn(const TempFolder& folder, SetupController& setup)
{
    char previous[4096];
    if (!getcwd(previous, sizeof previous)) std::abort();
    if (chdir(folder.path.c_str()) != 0) std::abort();
    char name[] = "install";
    char* argv[] = {name, nullptr};
    int result = RunInstaller(setup, 1, argv);
    if (chdir(previous) != 0) std::abort();
    return result;
}

TEST(InstallerRun, ReadsTheScriptOfTheCurrentFolder)
{
    RecordingPlatform platform;
    TempFolder folder;
    folder.WriteScript(u8"#START \"c\" \"bg\"\n#APPLICATION \"app\"\n" + std::u8string(MINIMAL_PAGE) + u8"#END\n");
    auto s = NewSetup();
    EXPECT_EQ(RunIn(folder, *s), 1);
    EXPECT_EQ(s->mode, MODE_MENU_MODE);
    EXPECT_TRUE(HeadlessDialogs().empty());
}

TEST(InstallerRun, AMissingOrBrokenScriptIsReported)
{
    RecordingPlatform platform;
    TempFolder folder;
    auto s = NewSetup();
    EXPECT_EQ(RunIn(folder, *s), 0);
    folder.WriteScript(u8"#START \"c\" \"bg\"\n");
    EXPECT_EQ(RunIn(folder, *s), 0);
    auto dialogs = HeadlessDialogs();
    ASSERT_EQ(dialogs.size(), 2u);
    for (const HeadlessDialogRecord& d : dialogs) {
        EXPECT_EQ(d.rawText, "スクリプトファイルが見つからないか、壊れています\r\n正常なインストーラスクリプトを用意して下さい");
        EXPECT_EQ(d.rawText.substr(0, 2), "\x83\x58");  // "ス" in Shift-JIS
        EXPECT_EQ(d.caption, "\xE3\x82\xA8\xE3\x83\xA9\xE3\x83\xBC");  // the caption, read back in UTF-8
        EXPECT_EQ(d.icon, DIALOG_ICON_ERROR);
    }
}

}  // namespace
