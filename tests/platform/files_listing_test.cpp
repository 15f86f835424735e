// Folder listings in a stable order, resolving under a native folder, and opening regular files only.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tests/support/game_folder.h"

TEST(FilesList, SortedWithLettersFoldedAndFoldersMarked)
{
    GameFolder game;
    game.Write("b.opf", "x");
    game.Write("A.opf", "x");
    game.Write("a.opf", "x");
    game.Write("Pac\\inner.opf", "x");
    game.Write("\xE3\x82\xBD.opf", "x");  // "ソ", CP932 83 5C
    std::vector<FolderEntry> entries;
    ASSERT_EQ(FilesListFolder(".", entries), 0);
    std::vector<std::string> names;
    std::vector<bool> folders;
    for (const FolderEntry& e : entries) {
        names.push_back(e.name);
        folders.push_back(e.isFolder);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"A.opf", "a.opf", "b.opf", "Pac", "\x83\x5C.opf"}));
    EXPECT_EQ(folders, (std::vector<bool>{false, false, false, true, false}));
    ASSERT_EQ(FilesListFolder(".\\PAC", entries), 0);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "inner.opf");
    EXPECT_EQ(FilesListFolder("missing", entries), -1);
    EXPECT_TRUE(entries.empty());
}

TEST(FilesResolveIn, OnlyTheRestIsMatched)
{
    GameFolder game;
    game.Write("Game\\Pac\\Data.OPF", "x");
    // The folder keeps its letters even where a folded match would exist; the rest is matched.
    std::string folder = game.native + "Game/";
    EXPECT_EQ(FilesResolvePathIn(folder, ".\\pac\\data.opf"), folder + "Pac/Data.OPF");
    EXPECT_EQ(FilesResolvePathIn(game.native + "game/", "pac\\data.opf"), game.native + "game/pac/data.opf");
}

TEST(FilesOpenRegular, FoldersAndMissingFilesDoNotOpen)
{
    GameFolder game;
    game.Write("sub\\file.bin", "abc");
    EXPECT_TRUE(FilesOpenRegularNative(game.native + "sub/file.bin"));
    EXPECT_FALSE(FilesOpenRegularNative(game.native + "sub"));
    EXPECT_FALSE(FilesOpenRegularNative(game.native + "sub/none.bin"));
}

namespace {

// Sets a folder's modification time some seconds into the past, as an old folder has.
void AgeFolder(const std::string& path, int seconds)
{
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    timespec times[2] = {st.st_atim, st.st_mtim};
    times[1].tv_sec -= seconds;
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

}  // namespace

TEST(FilesListingCache, FolderTimesAndOurWritesKeepMatchesCurrent)
{
    GameFolder game;
    game.Write("Data\\A.txt", "a");
    const std::string dir = game.native + "Data";
    AgeFolder(dir, 10);
    EXPECT_EQ(FilesResolvePath("data\\a.txt"), "Data/A.txt");

    // A file added by someone else changes the folder's time: the kept listing is read again.
    game.Write("Data\\B.txt", "b");
    EXPECT_EQ(FilesResolvePath("data\\b.txt"), "Data/B.txt");

    // A change that leaves the folder's time as it was goes unseen until one of our own writes.
    AgeFolder(dir, 10);
    EXPECT_EQ(FilesResolvePath("data\\b.txt"), "Data/B.txt");
    struct stat st;
    ASSERT_EQ(stat(dir.c_str(), &st), 0);
    ASSERT_EQ(std::rename((dir + "/B.txt").c_str(), (dir + "/Bee.txt").c_str()), 0);
    timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, dir.c_str(), times, 0), 0);
    EXPECT_EQ(FilesResolvePath("data\\bee.txt"), "Data/bee.txt");
    ASSERT_EQ(FilesWriteAtomic("other.txt", "x", 1), 0);
    EXPECT_EQ(FilesResolvePath("data\\bee.txt"), "Data/Bee.txt");
}
