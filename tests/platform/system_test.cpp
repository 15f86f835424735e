#include "platform/system.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/support/game_folder.h"

TEST(SystemFolders, DataFolderFollowsXdgDataHome)
{
    setenv("HOME", "/home/ann", 1);
    setenv("XDG_DATA_HOME", "/var/data/", 1);
    EXPECT_EQ(SystemDataFolder(), "/var/data");
    setenv("XDG_DATA_HOME", "relative/is/ignored", 1);
    EXPECT_EQ(SystemDataFolder(), "/home/ann/.local/share");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(SystemDataFolder(), "/home/ann/.local/share");
}

TEST(SystemFolders, DocumentsComeFromTheUserDirsFile)
{
    GameFolder game;
    setenv("HOME", "/home/ann", 1);
    setenv("XDG_CONFIG_HOME", game.native.c_str(), 1);
    EXPECT_EQ(SystemDocumentsFolder(), "/home/ann/Documents") << "without the file";
    std::ofstream(game.native + "user-dirs.dirs")
        << "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
           "XDG_DOCUMENTS_DIR=\"$HOME/\xe6\x96\x87\xe6\x9b\xb8\"\n";
    EXPECT_EQ(SystemDocumentsFolder(), "/home/ann/\xe6\x96\x87\xe6\x9b\xb8");
}

TEST(SystemFolders, HomeIsTheVariableAsSet)
{
    setenv("HOME", "/home/ann/", 1);
    EXPECT_EQ(SystemHomeFolder(), "/home/ann/");
    setenv("HOME", "", 1);
    EXPECT_EQ(SystemHomeFolder(), "");
    unsetenv("HOME");
    EXPECT_EQ(SystemHomeFolder(), "");
}

TEST(SystemFacts, ProcessorCountAndExecutable)
{
    EXPECT_GE(SystemProcessorCount(), 1);
    std::string exe = SystemExecutablePath();
    ASSERT_FALSE(exe.empty());
    EXPECT_TRUE(std::filesystem::exists(exe));
}
