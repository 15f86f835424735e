/*
 * Tests how the folder chooser picks and reads its helper programs, the waiting spawn beneath it,
 * and the disk queries on free space and folder contents. The chooser cases swap the spawn for
 * RecordRun, which notes the arguments in g_ran and replays g_answers, so no window opens. The
 * recorder and XDG_CURRENT_DESKTOP hold for the whole process and are reset at the end of that
 * test. The remaining tests use a real shell and real files.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/process.h"
#include "tests/support/game_folder.h"

namespace {

// The waiting spawn's recorder: each program's vector, and what the next programs answer.
struct ScriptedProgram {
    // False stands for a program that cannot be started, which sends the chooser on to the next
    // one. A cancelled dialog did start and ends with a non-zero status.
    bool starts;
    int status;
    std::string output;
};
std::vector<std::vector<std::string>> g_ran;
std::vector<ScriptedProgram> g_answers;

// Stands in for the real spawn. Once the answers run out, further programs fail to start, but they
// are still noted in g_ran, so an unexpected extra attempt fails the comparison there.
int RecordRun(const std::vector<std::string>& argv, std::string* output, int* status)
{
    g_ran.push_back(argv);
    ScriptedProgram answer = g_answers.empty() ? ScriptedProgram{false, 0, ""} : g_answers.front();
    if (!g_answers.empty()) g_answers.erase(g_answers.begin());
    // Output and status stay untouched when nothing started, so the chooser must not read them
    // after -1.
    if (!answer.starts) return -1;
    *output = answer.output;
    *status = answer.status;
    return 0;
}

TEST(FolderChooser, ProgramsAndTheirAnswers)
{
    // The start folder gains a trailing slash for zenity, while kdialog gets it as given. The
    // title is passed as an argument of its own or part of one, so it needs no shell quoting.
    const std::vector<std::string> zenity = {"zenity", "--file-selection", "--directory", "--title=選ぶ",
                                             "--filename=/home/p/"};
    const std::vector<std::string> kdialog = {"kdialog", "--getexistingdirectory", "/home/p", "--title", "選ぶ"};
    struct Case {
        const char* name;
        const char* desktop;
        std::vector<ScriptedProgram> answers;
        int result;
        std::string chosen;
        std::vector<std::vector<std::string>> ran;
    };
    // The result is 1 for a choice, 0 for a cancel and -1 when neither program starts. A cancel
    // does not try the other program. Only the first line of output counts: "/k\nsecond line\n"
    // gives "/k".
    const std::vector<Case> cases = {
        {"zenity chooses", "GNOME", {{true, 0, "/data/games\n"}}, 1, "/data/games", {zenity}},
        {"zenity is cancelled", "GNOME", {{true, 1, ""}}, 0, "", {zenity}},
        {"no zenity, kdialog chooses", nullptr, {{false, 0, ""}, {true, 0, "/x/y"}}, 1, "/x/y", {zenity, kdialog}},
        {"KDE asks kdialog first", "KDE", {{true, 0, "/k\nsecond line\n"}}, 1, "/k", {kdialog}},
        {"neither starts", "KDE", {{false, 0, ""}, {false, 0, ""}}, -1, "", {kdialog, zenity}},
    };
    ProcessSetRunAndWaitRecorder(RecordRun);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.desktop) setenv("XDG_CURRENT_DESKTOP", c.desktop, 1);
        else unsetenv("XDG_CURRENT_DESKTOP");
        g_ran.clear();
        g_answers = c.answers;
        std::string chosen;
        EXPECT_EQ(DialogRunChooserProgram("選ぶ", "/home/p", chosen), c.result);
        // The path is compared only after a choice; its content is left open for the other
        // results.
        if (c.result == 1) {
            EXPECT_EQ(chosen, c.chosen);
        }
        EXPECT_EQ(g_ran, c.ran);
    }
    // Without this, later calls in the process would still reach the recorder instead of running
    // programs.
    ProcessSetRunAndWaitRecorder(nullptr);
    unsetenv("XDG_CURRENT_DESKTOP");
}

TEST(FolderChooser, RunAndWaitCollectsTheOutputAndTheStatus)
{
    GameFolder game;
    std::string output;
    int status = -1;
    // The return value says only that the program ran; its own exit code, 3, arrives through the
    // status.
    ASSERT_EQ(ProcessRunAndWait({"/bin/sh", "-c", "pwd; exit 3"}, game.native, &output, &status), 0);
    EXPECT_EQ(status, 3);
    // Compared in canonical form because the temporary folder's path may run through symbolic
    // links. The cut at the newline drops what pwd adds.
    EXPECT_EQ(std::filesystem::path(output.substr(0, output.find('\n'))), std::filesystem::canonical(game.native));
    EXPECT_EQ(ProcessRunAndWait({"/nonexistent/program"}, {}, &output, &status), -1);
}

TEST(DiskQueries, FreeSpaceOfTheNearestExistingFolder)
{
    GameFolder game;
    uint64_t here = FilesFreeSpaceKb(game.native);
    EXPECT_GT(here, 0u);
    uint64_t below = FilesFreeSpaceKb(game.native + "missing/deeper/");
    EXPECT_GT(below, 0u);
    // Other programs may write between the two queries, so a difference below 64 MiB is accepted.
    // The smaller is taken from the larger because unsigned subtraction would wrap.
    EXPECT_LT(below > here ? below - here : here - below, uint64_t(64) * 1024);  // the same file system
    // Two missing levels are climbed, and the folder comes back without its trailing slash.
    EXPECT_EQ(FilesNearestFolder(game.native + "missing/deeper/"), game.native.substr(0, game.native.size() - 1));
    EXPECT_EQ(FilesFreeSpaceKb("relative/path"), 0u);
    EXPECT_TRUE(FilesOnWritableFileSystem(game.native + "missing"));
    EXPECT_FALSE(FilesOnWritableFileSystem("relative"));
}

TEST(DiskQueries, ListingKindsAndSizes)
{
    GameFolder game;
    std::filesystem::create_directory(game.native + "sub");
    {
        // The braces close the stream, so all 1234 bytes are on disk before the folder is listed.
        std::ofstream(game.native + "file.bin") << std::string(1234, 'x');
    }
    ASSERT_EQ(mkfifo((game.native + "pipe").c_str(), 0600), 0);
    std::filesystem::create_directory_symlink(game.native + "sub", game.native + "tosub");
    std::filesystem::create_symlink(game.native + "file.bin", game.native + "tofile");
    std::vector<FolderEntry> entries;
    ASSERT_EQ(FilesListFolder(FilesLogicalFromNative(game.native), entries), 0);
    struct Row {
        const char* name;
        FolderEntryKind kind;
        bool folder, regular;
        uint64_t size;
    };
    // For a link the kind tells of the link itself, while the folder and regular flags and the
    // size describe what it points to: "tofile" is ENTRY_LINK, yet regular with 1234 bytes.
    const Row rows[] = {{"file.bin", ENTRY_FILE, false, true, 1234}, {"pipe", ENTRY_OTHER, false, false, 0},
                        {"sub", ENTRY_FOLDER, true, false, 0}, {"tofile", ENTRY_LINK, false, true, 1234},
                        {"tosub", ENTRY_LINK, true, false, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto it = std::find_if(entries.begin(), entries.end(), [&](const FolderEntry& e) { return e.name == r.name; });
        ASSERT_NE(it, entries.end());
        EXPECT_EQ(it->kind, r.kind);
        EXPECT_EQ(it->isFolder, r.folder);
        EXPECT_EQ(it->isRegular, r.regular);
        if (r.regular) {
            EXPECT_EQ(it->size, r.size);
        }
        EXPECT_TRUE(it->exactName);
    }
}

}  // namespace
