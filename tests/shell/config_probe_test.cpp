// The working-folder probe: an existing ".\ovcfg.ini" is left alone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/config.h"
#include "shell/work_folder_probe.h"
#include "platform/files.h"
#include "tests/support/game_folder.h"

namespace {

// What the probe asked the files module to do, by native file name.
struct Operation {
    FileOperation op;
    std::string name;
};
std::vector<Operation> g_operations;
// 0 refuses nothing. SetUp restores it so that a refusal chosen by one test does not carry over to
// the next.
FileOperation g_refused = FileOperation(0);

// Logs the operation before deciding, so a refused one is in the list too. A non-zero result
// refuses the operation.
int RecordingHook(FileOperation op, const std::string& nativePath)
{
    g_operations.push_back({op, std::filesystem::path(nativePath).filename().string()});
    return op == g_refused ? 1 : 0;
}

struct ProbeTest : ::testing::Test {
    GameFolder folder;
    void SetUp() override
    {
        g_operations.clear();
        g_refused = FileOperation(0);
        FilesSetFailureHook(RecordingHook);
    }
    // Runs before the folder member is destroyed, so the hook is already gone by then and does not
    // stay installed for later tests.
    void TearDown() override { FilesSetFailureHook(nullptr); }

    std::vector<std::string> Listing() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.native))
            names.push_back(entry.path().filename().string());
        // Directory iteration has no defined order, so without the sort the comparisons with fixed
        // lists could fail by chance.
        std::sort(names.begin(), names.end());
        return names;
    }
};

}  // namespace

TEST_F(ProbeTest, WritableFolderCreatesAndDeletesOvcfgIni)
{
    EXPECT_EQ(ProbeWorkingDirWritable(), 0);
    EXPECT_EQ(g_workFolderReadOnly, 0);
    EXPECT_TRUE(Listing().empty());
    ASSERT_EQ(g_operations.size(), 2u);
    EXPECT_EQ(g_operations[0].op, FILE_OP_CREATE);
    EXPECT_EQ(g_operations[0].name, "ovcfg.ini");
    EXPECT_EQ(g_operations[1].op, FILE_OP_DELETE);
    EXPECT_EQ(g_operations[1].name, "ovcfg.ini");
}

// Since ovcfg.ini is taken, write access is tried on a second name. The listing shows that this
// second file is gone again afterwards.
TEST_F(ProbeTest, ExistingOvcfgIniKeepsItsBytesAndTheFolderCountsAsWritable)
{
    folder.Write("ovcfg.ini", std::string_view("[user]\r\nkeep=1\r\n"));
    EXPECT_EQ(ProbeWorkingDirWritable(), 0);
    EXPECT_EQ(g_workFolderReadOnly, 0);
    std::vector<uint8_t> bytes = folder.Read("ovcfg.ini");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "[user]\r\nkeep=1\r\n");
    EXPECT_EQ(Listing(), std::vector<std::string>{"ovcfg.ini"});
    // The other name was made exclusively and removed; ovcfg.ini itself was never deleted.
    ASSERT_EQ(g_operations.size(), 3u);
    EXPECT_EQ(g_operations[1].op, FILE_OP_CREATE);
    EXPECT_EQ(g_operations[1].name, "ovcfg.ini.probe");
    EXPECT_EQ(g_operations[2].op, FILE_OP_DELETE);
    EXPECT_EQ(g_operations[2].name, "ovcfg.ini.probe");
}

// Three names are taken, so the file made and deleted is ovcfg.ini.probe2. The contents "b" and
// "c" show that the files in the way were not overwritten.
TEST_F(ProbeTest, ExistingProbeNamesAreSteppedOver)
{
    folder.Write("ovcfg.ini", std::string_view("a"));
    folder.Write("ovcfg.ini.probe", std::string_view("b"));
    folder.Write("ovcfg.ini.probe1", std::string_view("c"));
    EXPECT_EQ(ProbeWorkingDirWritable(), 0);
    EXPECT_EQ(g_workFolderReadOnly, 0);
    EXPECT_EQ(Listing(), (std::vector<std::string>{"ovcfg.ini", "ovcfg.ini.probe", "ovcfg.ini.probe1"}));
    std::vector<uint8_t> b = folder.Read("ovcfg.ini.probe"), c = folder.Read("ovcfg.ini.probe1");
    EXPECT_EQ(std::string(b.begin(), b.end()), "b");
    EXPECT_EQ(std::string(c.begin(), c.end()), "c");
    ASSERT_FALSE(g_operations.empty());
    EXPECT_EQ(g_operations.back().op, FILE_OP_DELETE);
    EXPECT_EQ(g_operations.back().name, "ovcfg.ini.probe2");
}

// Takes eleven names: ovcfg.ini, ovcfg.ini.probe and its numbered forms 1 to 9. Running out of
// names says nothing about write access, so the folder is not marked. Each file holds its own
// name, so an overwrite would show, and with nothing created there must be no delete.
TEST_F(ProbeTest, EveryProbeNameTakenLeavesFilesAloneAndDoesNotMarkReadOnly)
{
    std::vector<std::string> names = {"ovcfg.ini", "ovcfg.ini.probe"};
    for (int n = 1; n <= 9; n++) names.push_back("ovcfg.ini.probe" + std::to_string(n));
    for (const std::string& name : names) folder.Write(name, std::string_view(name));
    EXPECT_EQ(ProbeWorkingDirWritable(), 0);
    EXPECT_EQ(g_workFolderReadOnly, 0);
    for (const std::string& name : names) {
        std::vector<uint8_t> bytes = folder.Read(name);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), name);
    }
    for (const Operation& o : g_operations) EXPECT_NE(o.op, FILE_OP_DELETE) << o.name;
}

// The verdict is in g_workFolderReadOnly alone; the return value is 0 here just as for a writable
// folder.
TEST_F(ProbeTest, RefusedCreateMarksTheFolderReadOnly)
{
    g_refused = FILE_OP_CREATE;
    EXPECT_EQ(ProbeWorkingDirWritable(), 0);
    EXPECT_EQ(g_workFolderReadOnly, 1);
    EXPECT_TRUE(Listing().empty());
}

// A refused create must not be mistaken for a name already taken: a taken name moves the probe on
// to another, a refusal marks the folder.
TEST_F(ProbeTest, RefusedCreateWithAnExistingOvcfgIniMarksTheFolderReadOnly)
{
    folder.Write("ovcfg.ini", std::string_view("keep"));
    g_refused = FILE_OP_CREATE;
    EXPECT_EQ(ProbeWorkingDirWritable(), 0);
    EXPECT_EQ(g_workFolderReadOnly, 1);
    std::vector<uint8_t> bytes = folder.Read("ovcfg.ini");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "keep");
}

// Creating the file has already proved write access, so a failed clean-up does not change the
// verdict.
TEST_F(ProbeTest, RefusedDeleteStillCountsAsWritable)
{
    g_refused = FILE_OP_DELETE;
    EXPECT_EQ(ProbeWorkingDirWritable(), 0);
    EXPECT_EQ(g_workFolderReadOnly, 0);
}

TEST_F(ProbeTest, ReadOnlyFolderByPermissions)
{
    if (geteuid() == 0) GTEST_SKIP() << "root writes through permissions; the hook tests cover this";
    // Replaces the whole permission set, leaving the owner read and enter rights but no write. The
    // hook refuses nothing here, so the failure comes from the file system itself.
    std::filesystem::permissions(folder.native, std::filesystem::perms::owner_read |
                                                    std::filesystem::perms::owner_exec);
    EXPECT_EQ(ProbeWorkingDirWritable(), 0);
    EXPECT_EQ(g_workFolderReadOnly, 1);
}

TEST(ProbeCurrentFolder, ProbesTheCurrentFolderNotTheBaseFolder)
{
    GameFolder game;
    GameFolder elsewhere(false);
    ASSERT_EQ(FilesSetCurrentFolder(elsewhere.native), 0);
    // Had the probe looked in the base folder, this file would have sent it to the second name, as
    // in the fixture test where ovcfg.ini exists, and the count below would not be 2.
    game.Write("ovcfg.ini", std::string_view("base"));
    g_operations.clear();
    FilesSetFailureHook(RecordingHook);
    EXPECT_EQ(ProbeWorkingDirWritable(), 0);
    // Removed before the checks, because a failed ASSERT leaves the test at once and would leave
    // the hook installed.
    FilesSetFailureHook(nullptr);
    ASSERT_FALSE(g_operations.empty());
    EXPECT_EQ(g_operations[0].name, "ovcfg.ini");  // free in the current folder: the usual name
    EXPECT_EQ(g_operations.size(), 2u);
    EXPECT_FALSE(elsewhere.Exists("ovcfg.ini"));
}
