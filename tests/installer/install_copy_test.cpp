/*
 * Runs an installation's file copying on real files and checks bytes, times, mode and progress
 * counts, then how a run fails or is refused. StepRun sets a run up by hand and calls
 * CopyNextFileChunk until it ends, while Reference works out the same counts from the file size
 * alone, so the two traces can be compared. The later tests go through the fixture's Install
 * instead, with a fault hook that cuts a transfer short or with the source folder as destination,
 * and compare snapshots of the folder before and after.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tests/installer/run_fixture.h"

namespace {

// The most one step copies. A file of exactly this size still takes one chunk, one byte more takes
// two.
constexpr size_t MIB = 1048576;

// Makes repeatable test bytes. i * 131 alone would repeat every 256 bytes; adding i >> 11 shifts
// the pattern after each 2048 bytes, and the seed makes files differ from each other.
std::string Bytes(size_t n, unsigned seed)
{
    std::string out(n, '\0');
    for (size_t i = 0; i < n; i++) out[i] = char((i * 131 + seed * 7 + (i >> 11)) & 0xFF);
    return out;
}

// A file of the source's data folder with a fixed modification time and mode 0640.
void Plant(RunWorld& w, const std::string& name, const std::string& bytes)
{
    const std::string path = w.folder.WriteRaw("data/" + name, bytes);
    // The access time comes first, then the modification time. They are set after the write, which
    // would renew them.
    struct timespec times[2] = {{1000000000, 123456789}, {1200000000, 987654321}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
    chmod(path.c_str(), 0640);
}

// Holds either what a real run did (StepRun) or what it should do (Reference).
struct StepTrace {
    std::vector<uint32_t> filePercents;  // after each step that left a file unfinished
    int steps = 0;                       // steps until the run ended (the ending step counted)
    uint32_t kbDone = 0, percentDone = 0;
};

// Starts the run and steps it with CopyNextFileChunk until it ends, without finishing it.
StepTrace StepRun(RunWorld& w)
{
    SetupController& s = *w;
    // The order matters: the list is built first, the manifest is begun before the folders are
    // created, and the mode is set before the first step.
    EmptyCopyList(s);
    EXPECT_EQ(BuildCopyList(s), 1);
    ManifestBegin(FilesResolvePath(DestinationBase(s)));
    EXPECT_EQ(CreateInstallDirectories(s), 1);
    s.mode = MODE_COPY_NEXT;
    BeginInstallRun(s, 0);
    StepTrace trace;
    // The limit stops a run that never finishes; the files here need only a few steps.
    while (s.mode != MODE_RUN_FINISHED && trace.steps < 100) {
        EXPECT_EQ(CopyNextFileChunk(s), 1);
        trace.steps++;
        if (s.mode == MODE_COPY_CHUNKS) trace.filePercents.push_back(s.filePercent);
    }
    trace.kbDone = s.kbDone;
    trace.percentDone = s.percentDone;
    return trace;
}

// The Part's counting for one file: the chunks, the file percentages after each unfinished chunk, the KB.
StepTrace Reference(uint64_t size)
{
    // For 2.5 MiB (2621440 bytes): 3 chunks and 4 steps, a total of 2621 + 2 = 2623 KB, file
    // percentages 40 and 80, then 1048 + 1048 + 524 = 2620 KB done, which is 99 percent.
    StepTrace t;
    uint64_t chunks = size <= MIB ? 1 : (size + MIB - 1) / MIB;
    uint64_t totalKb = size / 1000 + 1 + 1, kb = 0;  // the file's component and the empty "bgm"
    for (uint64_t c = 1; c < chunks; c++) {
        // Bytes / 10 over KB gives percent, as 100 / 1000 is 1 / 10. The divisor can't be zero,
        // since the loop only runs for files above one MiB. For MIB + 1 the first chunk already
        // gives 104857 / 1048 = 100.
        uint64_t p = (c * MIB / 10) / (size / 1000);
        t.filePercents.push_back(uint32_t(p > 100 ? 100 : p));
        // Each full chunk counts 1048576 / 1000 rounded down, so the sum can fall short of the
        // file's own KB.
        kb += 1048;
    }
    kb += (size - (chunks - 1) * MIB * (size > MIB)) / 1000;
    if (size <= MIB) kb = size / 1000;
    // One more step finds no file left and ends the run.
    t.steps = int(chunks) + 1;
    t.kbDone = uint32_t(kb > totalKb ? totalKb : kb);
    uint64_t pct = kb * 100 / totalKb;
    t.percentDone = uint32_t(pct > 100 ? 100 : pct);
    return t;
}

TEST(InstallCopy, FilesOfEverySizeAreCopiedInChunksWithTheirTimesAndMode)
{
    // The sizes lie on both sides of the two roundings, 1000 bytes to a KB and one MiB to a chunk,
    // with the empty file as an edge case.
    const std::vector<size_t> sizes = {0, 1, 999, 1000, MIB - 1, MIB, MIB + 1, MIB * 5 / 2};
    for (size_t size : sizes) {
        SCOPED_TRACE("size " + std::to_string(size));
        RunWorld w;
        const std::string bytes = Bytes(size, unsigned(size));
        Plant(w, "f.bin", bytes);
        ASSERT_TRUE(w.OpenRun(RunScript()));
        // Under this mask a file created with 0666 would come out as 0644, so the 0640 expected
        // below shows that the source's mode was carried over.
        umask(022);
        StepTrace got = StepRun(w), want = Reference(size);
        EXPECT_EQ(got.steps, want.steps);
        EXPECT_EQ(got.filePercents, want.filePercents);
        EXPECT_EQ(got.kbDone, want.kbDone);
        EXPECT_EQ(got.percentDone, want.percentDone);
        EXPECT_EQ(w->totalKb, size / 1000 + 1 + 1);  // the file, and the empty "bgm" component
        const std::string dest = w.Base() + "f.bin";
        struct stat st, src;
        // Taken before the copy is opened for reading, which could renew the access time checked
        // below.
        ASSERT_EQ(stat(dest.c_str(), &st), 0);
        std::ifstream in(dest, std::ios::binary);
        std::string copied((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(copied == bytes);
        ASSERT_EQ(stat((w.folder.path + "data/f.bin").c_str(), &src), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u | 0200u);
        EXPECT_EQ(st.st_mtim.tv_sec, 1200000000);
        EXPECT_EQ(st.st_mtim.tv_nsec, 987654321);
        EXPECT_EQ(st.st_atim.tv_sec, 1000000000);
        EXPECT_EQ(src.st_mode & 07777, 0640u);  // the source is not changed
        EXPECT_EQ(w.folder.Read("data/f.bin"), bytes);
    }
    // Checks Reference itself against numbers worked out by hand.
    EXPECT_EQ(Reference(MIB * 5 / 2).filePercents, std::vector<uint32_t>({40, 80}));
}

TEST(InstallCopy, TwoLargeFilesInARowAreBothCopiedWhole)
{
    RunWorld w;
    const std::string a = Bytes(MIB * 3 / 2, 1), b = Bytes(MIB * 2 + 5, 2);
    Plant(w, "a.bin", a);
    Plant(w, "b.bin", b);
    ASSERT_TRUE(w.OpenRun(RunScript()));
    StepTrace got = StepRun(w);
    // Two chunks for a.bin, three for b.bin and the ending step. Each file's last chunk leaves no
    // percentage, so 1 + 2 = 3 are recorded.
    EXPECT_EQ(got.steps, 2 + 3 + 1);
    EXPECT_EQ(got.filePercents.size(), 3u);
    std::ifstream ia(w.Base() + "a.bin", std::ios::binary), ib(w.Base() + "b.bin", std::ios::binary);
    EXPECT_TRUE(std::string((std::istreambuf_iterator<char>(ia)), std::istreambuf_iterator<char>()) == a);
    EXPECT_TRUE(std::string((std::istreambuf_iterator<char>(ib)), std::istreambuf_iterator<char>()) == b);
}

// The fault hook shortens the transfer of one file at a position.
std::string g_faultFile;
FileOperation g_faultOp;
// The byte position in the file beyond which nothing is transferred.
uint64_t g_faultAt;
// Always returns 0 and acts only by lowering *count. With g_faultAt at 1048586, a transfer that
// ends at 1048576 passes whole, and one that starts there is cut to 10 bytes.
int ShortTransfer(FileOperation op, const std::string& native, uint64_t position, size_t* count)
{
    // The name is matched anywhere in the path, so the source and its copy both fit; the operation
    // decides which side is hit.
    if (op != g_faultOp || native.find(g_faultFile) == std::string::npos || !count) return 0;
    if (position + *count <= g_faultAt) return 0;
    *count = size_t(g_faultAt > position ? g_faultAt - position : 0);
    return 0;
}

TEST(InstallCopy, AShortReadOrWriteFailsTheRunAndRollsItBack)
{
    for (FileOperation op : {FILE_OP_READ_BYTES, FILE_OP_WRITE_BYTES}) {
        SCOPED_TRACE(op == FILE_OP_READ_BYTES ? "read" : "write");
        RunWorld w;
        Plant(w, "a.bin", Bytes(1000, 3));
        Plant(w, "b.bin", Bytes(MIB * 5 / 2, 4));
        w.folder.WriteRaw("data/data/bgm/m.ogg", "music");
        ASSERT_TRUE(w.OpenRun(RunScript()));
        const TreeSnapshot before = Snapshot(w.folder.path);
        g_faultFile = "b.bin";
        g_faultOp = op;
        g_faultAt = MIB + 10;
        FilesSetFaultHook(ShortTransfer);
        // The result is 1 although the copying fails, because the run did start; the failure shows
        // in the mode and page checked below.
        EXPECT_EQ(w.Install(), 1);
        // The hook is global, so it is removed before the checks.
        FilesSetFaultHook(nullptr);
        EXPECT_EQ(w->mode, MODE_MENU_MODE);  // the failure page, then the page mode
        EXPECT_EQ(w->history[0], 31);
        // a.bin comes before b.bin and is copied whole by then, so an empty difference means that
        // it and the new folders were removed again.
        EXPECT_EQ(TreeDiff(before, Snapshot(w.folder.path)), "");
    }
}

TEST(InstallCopy, ACopyOntoItsOwnSourceIsRefusedAndTheSourceKept)
{
    RunWorld w;
    const std::string bytes = Bytes(5000, 9);
    Plant(w, "a.bin", bytes);
    ASSERT_TRUE(w.OpenRun(RunScript(), 0));
    // Points the destination at the source's own data folder, so that each file would be copied
    // onto itself.
    CopyText(w->installPath, FilesLogicalFromNative(w.folder.path + "data/").c_str());
    const TreeSnapshot before = Snapshot(w.folder.path);
    // Drops earlier dialogs, so that the one counted below comes from this refusal.
    HeadlessClearDialogs();
    EXPECT_EQ(w.Install(), 0);  // the source is in the way of its copy: nothing starts
    EXPECT_EQ(w->mode, MODE_MENU_MODE);
    EXPECT_EQ(HeadlessDialogs().size(), 1u);
    EXPECT_EQ(w.folder.Read("data/a.bin"), bytes);
    EXPECT_EQ(TreeDiff(before, Snapshot(w.folder.path)), "");
}

}  // namespace
