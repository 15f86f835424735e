// The script-compiler link in this process against the real stand-in compiler (system/ZOVev/ZOVev in a
// game folder): what each plan gives back, the boxes, the handed-over files, the project folder, what the
// compiler saw, and that no block name is left behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/errors.h"
#include "core/startup.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/shared_memory.h"
#include "resource/loader.h"
#include "resource/memory_sources.h"
#include "shell/compiler_link.h"
#include "shell/error_codes.h"
#include "shell/process_shell.h"
#include "tests/support/compiler_layout.h"
#include "tests/support/error_checks.h"
#include "tests/support/game_folder.h"
#include "tests/support/headless.h"

namespace fs = std::filesystem;

namespace {

// Boxes() returns the raw bytes of a box, so these texts must match the shown ones byte for byte,
// encoding included.
const std::string COMMUNICATION_FAILED = "ORVANEコンパイラとデータ通信が出来ませんでした。";
const std::string START_FAILED = "ORVANEコンパイラを起動できませんでした。";

class CompilerLinkTest : public ::testing::Test {
protected:
    // The three files below src are the ones handed over, which is why successful runs count 3.
    // loose.txt lies outside src and can only be found on disk.
    void SetUp() override
    {
        source_ = folder_.native + "src";
        folder_.Write("src\\ovbin\\ovt00000.obn", std::string("script zero"));
        folder_.Write("src\\ovbin\\ovl.obn", std::string("labels"));
        folder_.Write("src\\cg\\Pic.TXT", std::string("picture bytes"));
        folder_.Write("loose.txt", std::string("loose bytes"));
        fs::create_directories(folder_.native + "proj");
    }
    // The hook is global, so one left set would refuse blocks in later tests too.
    void TearDown() override { SharedMemorySetFailureHook(nullptr); }

    // Installs the stand-in with the plan and runs the link.
    int Run(const std::vector<std::string>& plan)
    {
        standIn_ = InstallStandInCompiler(folder_, plan);
        return RunScriptCompiler();
    }
    std::string SourceLine() const { return "source = " + source_; }
    std::string ProjLogical() const { return folder_.logical + "proj\\"; }
    // The message boxes shown, Shift-JIS texts.
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> out;
        // Error dialogs are left out, so a test can expect no box while the licence dialog was
        // shown.
        for (const HeadlessDialogRecord& d : HeadlessDialogs())
            if (d.kind == HEADLESS_MESSAGE_BOX) out.push_back(d.rawText);
        return out;
    }
    bool LogHas(const std::string& line) const
    {
        for (const std::string& l : StandInLog(standIn_))
            if (l == line) return true;
        return false;
    }

    // Members are destroyed in reverse order, so the platform outlives the game folder.
    HeadlessPlatform platform_;
    GameFolder folder_;
    std::string source_, standIn_;
};

// One plan and what the link must leave behind. In the table, -1 goes together with the
// communication box and no files, while 1 ends without a box and may still have files.
struct LinkCase {
    const char* label;
    std::vector<std::string> plan;  // "$src" stands for the source line, "$proj" for the proj folder's
    int result;
    bool communicationBox;
    int32_t files;
    const char* projectFolder;  // "base", "proj" or "" (not checked)
};

// A compiler that ends before it is ready gives 1 without a box. One that crashes later or writes
// damaged data gives -1, and none of its files are kept. An exit status of 9 after the data was
// handed over changes nothing.
const LinkCase LINK_CASES[] = {
    {"three files and a project folder", {"$src", "folder = $proj"}, 0, false, 3, "proj"},
    {"folder left untouched", {"$src"}, 0, false, 3, "base"},
    {"folder without its separator", {"$src", "folder = $projbare"}, 0, false, 3, "proj"},
    {"no records", {}, 0, false, 0, "base"},
    {"result 0", {"$src", "result = 0", "folder = $proj"}, 1, false, 3, "proj"},
    {"result -1", {"$src", "result = 255"}, 1, false, 3, "base"},
    {"exit 2 before ready", {"$src", "before_ready = exit 2"}, 1, false, 0, ""},
    {"crash before ready", {"$src", "before_ready = crash"}, 1, false, 0, ""},
    {"crash after block 2", {"$src", "after_block2 = crash"}, -1, true, 0, ""},
    {"a name without its zero", {"$src", "damage = no_zero"}, -1, true, 0, ""},
    {"a length past the end", {"$src", "damage = length_past_end"}, -1, true, 0, ""},
    {"fewer records than the count", {"$src", "damage = record_short"}, -1, true, 0, ""},
    {"a negative size", {"$src", "damage = negative_size"}, -1, true, 0, ""},
    {"an unterminated folder", {"$src", "folder_unterminated = 1"}, -1, true, 0, ""},
    {"a folder that is not there", {"$src", "folder = $missing"}, -1, true, 0, ""},
    {"exit status 9 after ready", {"$src", "exit_status = 9"}, 0, false, 3, "base"},
};

TEST_F(CompilerLinkTest, PlansGiveTheirResults)
{
    for (const LinkCase& c : LINK_CASES) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> plan;
        for (const std::string& line : c.plan) {
            std::string l = line == "$src" ? SourceLine() : line;
            // This must come before "$proj", which is the start of the same word; otherwise
            // "$projbare" would turn into the folder followed by "bare". The closing '\' is cut
            // off here, yet the expected folder has it, so the link has to add it.
            if (size_t at = l.find("$projbare"); at != std::string::npos)
                l.replace(at, 9, ProjLogical().substr(0, ProjLogical().size() - 1));
            if (size_t at = l.find("$proj"); at != std::string::npos) l.replace(at, 5, ProjLogical());
            if (size_t at = l.find("$missing"); at != std::string::npos) l.replace(at, 8, folder_.logical + "gone\\");
            plan.push_back(l);
        }
        HeadlessClearDialogs();
        ClearReports();
        // A known wrong value, so that a folder left over from the case before cannot pass for
        // this one's.
        std::snprintf(g_projectFolder, sizeof g_projectFolder, "%s", "unset");
        // A successful case makes its project folder the current one, so each case has to start
        // from the game folder again.
        ASSERT_EQ(FilesSetCurrentFolder(folder_.native), 0);
        EXPECT_EQ(Run(plan), c.result);
        EXPECT_EQ(g_compilerFileCount, c.files);
        EXPECT_EQ(g_compilerFiles == nullptr, c.files == 0);
        EXPECT_EQ(Boxes(), c.communicationBox ? std::vector<std::string>{COMMUNICATION_FAILED} : std::vector<std::string>{});
        EXPECT_FALSE(CompilerBlocksLeft(getpid()));
        ExpectNoReport();
        const std::string folder = c.projectFolder;
        if (folder == "proj") {
            EXPECT_EQ(std::string(g_projectFolder), ProjLogical());
            // The project folder's name is checked for result 1 as well, but the current folder
            // only when the link succeeded.
            if (c.result == 0) {
                EXPECT_EQ(FilesCurrentFolder(), folder_.native + "proj/");
            }
        } else if (folder == "base") {
            EXPECT_STREQ(g_projectFolder, g_baseFolder);
            if (c.result == 0) {
                EXPECT_EQ(FilesCurrentFolder(), folder_.native);
            }
        }
    }
}

TEST_F(CompilerLinkTest, TheCompilerSeesTheEnginesSide)
{
    ASSERT_EQ(Run({SourceLine(), "folder = " + ProjLogical()}), 0);
    const std::string native = folder_.native + "system/ZOVev/ZOVev";
    EXPECT_TRUE(LogHas("argv " + native + " ov")) << StandInLog(standIn_)[0];
    EXPECT_TRUE(LogHas("version 455"));
    EXPECT_TRUE(LogHas("folder " + std::string(g_baseFolder)));
    EXPECT_TRUE(LogHas("shm_descriptors 0")) << "no descriptor of the blocks is inherited";
    EXPECT_TRUE(LogHas("written"));
    EXPECT_EQ(g_engineTablesReady, 1) << "the tables were built while the compiler worked";
}

TEST_F(CompilerLinkTest, HandedOverFilesLoadByAnyLetterCase)
{
    ASSERT_EQ(Run({SourceLine()}), 0);
    ASSERT_EQ(g_compilerFileCount, 3);
    // The name keeps the letter case it was handed over with. The lookup below asks for it in
    // lower case and must still find it.
    EXPECT_STREQ(g_compilerFiles[0]->name, "cg\\Pic.TXT");
    FileRecord record;
    ASSERT_EQ(LoadWholeFile(&record, "cg\\pic.txt", 1, 1), 0);
    EXPECT_EQ(record.source, FILE_SOURCE_COMPILER);
    // The text is taken up to record.size and not to the end of the buffer, since the size is what
    // tells how many bytes belong to the file.
    EXPECT_EQ(std::string(record.data.begin(), record.data.begin() + record.size), "picture bytes");
    FileRecord script;
    ASSERT_EQ(LoadWholeFile(&script, "ovbin\\ovt00000.obn", 1, 1), 0);
    EXPECT_EQ(std::string(script.data.begin(), script.data.begin() + script.size), "script zero");
}

// With an empty hand-over the loader must go on to the disk, and the record's source shows that it
// did.
TEST_F(CompilerLinkTest, WithNoRecordsTheLooseFileIsFound)
{
    ASSERT_EQ(Run({}), 0);
    FileRecord record;
    ASSERT_EQ(LoadWholeFile(&record, "loose.txt", 1, 1), 0);
    EXPECT_EQ(record.source, FILE_SOURCE_DISK);
}

TEST_F(CompilerLinkTest, ProjectFolderOf287BytesIsEnteredAnd288Refused)
{
    for (size_t length : {size_t(287), size_t(288)}) {
        SCOPED_TRACE(length);
        // An absolute folder below the game folder of exactly `length` bytes, ending in '\'.
        std::string logical = folder_.logical;
        std::string native = folder_.native;
        // Each round adds a name of at most 100 characters and a separator, and the native path
        // grows alongside. When 100 or fewer characters plus the separator are missing, the round
        // ends exactly at the wanted length.
        while (logical.size() + 1 < length) {
            size_t part = std::min<size_t>(length - logical.size() - 1, 100);
            std::string name(part, char('a' + logical.size() % 26));
            logical += name + "\\";
            native += name + "/";
        }
        // With exactly 102 bytes missing, a round adds 101 and leaves one, too little for another
        // name and separator. The last separator then becomes a 'z' and a new one follows, which
        // makes that name one character longer.
        if (logical.size() < length) {
            logical.back() = 'z';
            native.back() = 'z';
            logical += "\\";
            native += "/";
        }
        ASSERT_EQ(logical.size(), length);
        fs::create_directories(native);
        HeadlessClearDialogs();
        // The run with 287 bytes enters its folder, so the next one needs the game folder set
        // again.
        ASSERT_EQ(FilesSetCurrentFolder(folder_.native), 0);
        int result = Run({SourceLine(), "folder = " + logical});
        if (length == 287) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(std::string(g_projectFolder), logical);
            EXPECT_EQ(FilesCurrentFolder(), native);
            EXPECT_TRUE(Boxes().empty());
        } else {
            EXPECT_EQ(result, -1);
            EXPECT_EQ(Boxes(), std::vector<std::string>{COMMUNICATION_FAILED});
        }
    }
}

TEST_F(CompilerLinkTest, MissingCompilerShowsTheLicenceNotices)
{
    // A folder with the compiler's name counts as no compiler at all: both rounds must give the
    // same report and no box.
    for (bool asFolder : {false, true}) {
        SCOPED_TRACE(asFolder ? "a folder of its name" : "nothing there");
        ClearReports();
        if (asFolder) fs::create_directories(folder_.native + "system/ZOVev/ZOVev");
        EXPECT_EQ(RunScriptCompiler(), 1);
        EXPECT_STREQ(g_errorDialogTitle, "License Information");
        ExpectReport(ERR_LICENSE_INFO, true);
        EXPECT_TRUE(Boxes().empty());
        EXPECT_FALSE(CompilerBlocksLeft(getpid()));
    }
    const std::vector<HeadlessDialogRecord> dialogs = HeadlessDialogs();
    ASSERT_FALSE(dialogs.empty());
    EXPECT_EQ(dialogs[0].kind, HEADLESS_ERROR_DIALOG);
    EXPECT_EQ(dialogs[0].caption, "License Information");
}

TEST_F(CompilerLinkTest, CompilerThatCannotBeStartedIsSaidSo)
{
    standIn_ = InstallStandInCompiler(folder_, {});
    // The file exists but has lost its execute permission. Unlike a missing compiler this gives a
    // box and no licence report, though the result is 1 in both cases.
    fs::permissions(standIn_ + "ZOVev", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(RunScriptCompiler(), 1);
    EXPECT_EQ(Boxes(), std::vector<std::string>{START_FAILED});
    EXPECT_FALSE(CompilerBlocksLeft(getpid()));
    ExpectNoReport();
}

// A result other than 0 refuses the block. The dot keeps "MapObject." from matching "MapObject2.",
// so each hook refuses just one of the two.
int RefuseFirstBlock(const std::string& name, size_t) { return name.find("MapObject.") != std::string::npos; }
// Here the first block already exists when the second is refused, so the link has to remove it
// again before it returns.
int RefuseSecondBlock(const std::string& name, size_t) { return name.find("MapObject2.") != std::string::npos; }

TEST_F(CompilerLinkTest, BlocksThatCannotBeMadeAreSaidSo)
{
    for (SharedMemoryFailureHook hook : {RefuseFirstBlock, RefuseSecondBlock}) {
        HeadlessClearDialogs();
        SharedMemorySetFailureHook(hook);
        EXPECT_EQ(Run({SourceLine()}), -1);
        EXPECT_EQ(Boxes(), std::vector<std::string>{COMMUNICATION_FAILED});
        EXPECT_EQ(g_compilerFileCount, 0);
        EXPECT_FALSE(CompilerBlocksLeft(getpid()));
    }
}

TEST_F(CompilerLinkTest, StaleBlockOfThisRunsNameIsReplaced)
{
    const std::string name = SharedMemoryRunName(COMPILER_BLOCK1_BASE);
    // O_EXCL makes the test fail if the name is already taken. Closing the descriptor below does
    // not remove the name, so the link meets a block of 4096 bytes that it did not make.
    int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 4096), 0);
    close(fd);
    EXPECT_EQ(Run({SourceLine()}), 0);
    EXPECT_EQ(g_compilerFileCount, 3);
    EXPECT_FALSE(CompilerBlocksLeft(getpid()));
}

// Runs the link on a thread of its own; `done` is set when it returns.
struct LinkThread {
    // The thread starts in the constructor and writes to both fields, so they have to be declared
    // before it to be initialised first.
    std::atomic<bool> done{false};
    int result = -99;
    std::thread thread;
    LinkThread()
        : thread([this] {
              result = RunScriptCompiler();
              done = true;
          })
    {
    }
    ~LinkThread()
    {
        // A std::thread destroyed while joinable ends the program, which would happen when a
        // failed ASSERT leaves the test early.
        if (thread.joinable()) thread.join();
    }
};

long ReadPid(const std::string& path)
{
    for (int i = 0; i < 5000; i++) {
        std::ifstream in(path);
        long pid = 0;
        if (in >> pid && pid > 0) return pid;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return -1;
}

TEST_F(CompilerLinkTest, HangingCompilerIsWaitedForWithoutLimit)
{
    struct Row {
        const char* stage;
        int result;
        int32_t files;
    };
    InitEngineTables();
    // Killing the compiler before it is ready gives 1 and no files. Killing it after it has
    // written gives 0 and all three files, because the data is already complete.
    for (const Row& row : {Row{"before_ready = hang", 1, 0}, Row{"after_writing = hang", 0, 3}}) {
        SCOPED_TRACE(row.stage);
        const std::string pidFile = folder_.native + "pid.txt";
        // Otherwise the second round could read the first one's process id and signal a process
        // that is already gone, while the new one hangs on.
        std::remove(pidFile.c_str());
        ASSERT_EQ(FilesSetCurrentFolder(folder_.native), 0);
        standIn_ = InstallStandInCompiler(folder_, {SourceLine(), row.stage, "pid_file = " + pidFile});
        const uint32_t clockBefore = ClockNowMs();
        long pid = -1;
        {
            LinkThread link;
            pid = ReadPid(pidFile);
            ASSERT_GT(pid, 0);
            std::this_thread::sleep_for(std::chrono::seconds(1));
            EXPECT_FALSE(link.done) << "still waiting after a second";
            // The headless clock has not moved although a second has passed, so the link must not
            // measure its waiting by it.
            EXPECT_EQ(ClockNowMs(), clockBefore) << "the waits are real time";
            kill(pid_t(pid), SIGKILL);
            // result is a plain int, so it may only be read once the thread has been joined.
            link.thread.join();
            EXPECT_EQ(link.result, row.result);
        }
        EXPECT_EQ(g_compilerFileCount, row.files);
        EXPECT_FALSE(CompilerBlocksLeft(getpid()));
    }
}

}  // namespace
