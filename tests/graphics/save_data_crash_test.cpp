// Failures in the middle of a write: through the files module's fault hook, every write case fails
// after chosen bytes, at the flush and at the rename, with the errors a disk gives; the old file stays
// byte-identical (or absent), no temporary is left, the pending slots stay and the next write puts them
// in. A child process rewriting a save file is killed at random moments; the file is then one of the
// versions written. And the compressor's lack of memory.
#include <csignal>
#include <cstdlib>
#include <random>
#include <thread>

#include "tests/graphics/save_data_test_support.h"
#include "tests/support/child_process.h"

namespace {

int64_t g_failAfter = -1;  // fail the write passing this many bytes
// The one operation the hook fails; the others pass. The byte limit matters only for
// FILE_OP_WRITE_BYTES.
FileOperation g_failAt = FILE_OP_WRITE_BYTES;
int g_failErrno = 0;

// Returns 0 to let an operation through, else the errno to fail with. For a write it also cuts the
// count to the bytes still allowed: at position 4096 with 100 bytes and a limit of 4111, the count
// becomes 15.
int FaultHook(FileOperation op, const std::string&, uint64_t position, size_t* count)
{
    if (op != g_failAt) return 0;
    if (op != FILE_OP_WRITE_BYTES) return g_failErrno;
    // A write ending exactly on the limit passes, so a limit must be below the file size to cause
    // a failure.
    if (int64_t(position + *count) <= g_failAfter) return 0;
    *count = size_t(g_failAfter > int64_t(position) ? g_failAfter - int64_t(position) : 0);
    return g_failErrno;
}

struct Version {
    std::vector<std::pair<uint32_t, std::string>> records;
};

// Builds one text record per pair in the order given, which is the order BuildSaveFile's expected
// bytes depend on.
SaveFileSpec SpecOf(const std::vector<std::pair<uint32_t, std::string>>& records)
{
    SaveFileSpec spec;
    for (const auto& [slot, text] : records) spec.records.push_back({slot, 0, 1, VariablePayload(3, {}, TextData({text}))});
    return spec;
}

// No value in before means that no file exists yet. after is the file expected once the pending
// slot is written successfully.
struct CrashCase {
    const char* name;
    std::optional<SaveFileSpec> before;
    std::pair<uint32_t, std::string> pending;
    SaveFileSpec after;
};

TEST_F(SaveDataTest, AFailedWriteKeepsTheOldFileAndThePendingSlots)
{
    // The expected files fix the record order: a new slot goes to the end even when its number is
    // lower (5, 9, then 7), and a rewritten slot keeps its place although its size changes.
    const CrashCase writeCases[] = {
        {"new file", std::nullopt, {5, "five"}, SpecOf({{5, "five"}})},
        {"append", SpecOf({{5, "five"}, {9, "nine"}}), {7, "seven"}, SpecOf({{5, "five"}, {9, "nine"}, {7, "seven"}})},
        {"rewrite", SpecOf({{5, "five"}, {9, "nine"}}), {5, "a longer five"}, SpecOf({{5, "a longer five"}, {9, "nine"}})},
    };
    // The native errno is injected and the runtime number is expected in the message. A full disk
    // and an exceeded quota both report 28.
    const struct {
        int native;
        int runtime;
    } errors[] = {{ENOSPC, 28}, {EDQUOT, 28}, {EACCES, 13}, {EROFS, 30}, {EIO, 5}};
    for (const CrashCase& c : writeCases) {
        // Taken from the resulting file, as those are the bytes the failing write would produce;
        // size - 1 then fails on the very last one.
        const int64_t size = int64_t(BuildSaveFile(c.after).size());
        const struct {
            const char* name;
            FileOperation at;
            int64_t after;
        } points[] = {{"after 0 bytes", FILE_OP_WRITE_BYTES, 0},       {"after 1 byte", FILE_OP_WRITE_BYTES, 1},
                      {"after 4111 bytes", FILE_OP_WRITE_BYTES, 4111}, {"after 4112 bytes", FILE_OP_WRITE_BYTES, 4112},
                      {"inside a record", FILE_OP_WRITE_BYTES, 4122},  {"at the last byte", FILE_OP_WRITE_BYTES, size - 1},
                      {"at the flush", FILE_OP_SYNC, -1},              {"at the rename", FILE_OP_RENAME, -1}};
        for (const auto& point : points)
            for (const auto& e : errors) {
                SCOPED_TRACE(std::string(c.name) + ", " + point.name + ", errno " + std::to_string(e.native));
                ScriptWorld::ClearErrors();
                // Each combination starts without a save folder, so a leftover of the previous one
                // can't hide a fault or cause one.
                std::filesystem::remove_all(folder.native + "save");
                const std::optional<SaveBytes> old =
                    c.before ? std::optional<SaveBytes>(BuildSaveFile(*c.before)) : std::nullopt;
                if (old) PutSaveFile(*old);
                world.DeclareText(TEXTS, {}, c.pending.second);
                // Without a file name the command only builds the pending slot; the write to disk
                // comes with File below.
                ASSERT_EQ(SaveWrite({Slot(c.pending.first), Element(TEXTS)}), 0);
                g_failAt = point.at;
                g_failAfter = point.after;
                g_failErrno = e.native;
                // Set after the slot is built and removed right after the write, so the setup and
                // the retry run without faults.
                FilesSetFaultHook(FaultHook);
                EXPECT_EQ(SaveWrite({File("save01")}), -1);
                FilesSetFaultHook(nullptr);
                EXPECT_EQ(Error(), 102140);
                const std::string number = std::to_string(e.runtime);
                // The runtime number appears twice, as itself and in the text's name: ENOSPC gives
                // 28|E28.
                EXPECT_EQ(ErrorArgs(), "savewrite|save\\save01.sd|" + number + "|E" + number);
                if (old) {
                    EXPECT_EQ(SaveFile(), *old);
                    EXPECT_EQ(SaveFolderNames(), std::vector<std::string>{"save01.sd"});
                } else {
                    EXPECT_TRUE(SaveFolderNames().empty());
                }
                EXPECT_EQ(PendingCount(), 1);
                // The slot is not built again, so the new content can come only from the pending
                // slot the failed write kept.
                ASSERT_EQ(SaveWrite({File("save01")}), 0) << ErrorArgs();
                EXPECT_EQ(SaveFile(), BuildSaveFile(c.after));
                EXPECT_EQ(SaveFolderNames(), std::vector<std::string>{"save01.sd"});
            }
    }
}

TEST_F(SaveDataTest, ErrorsWithoutAGameTextShowTheSystemsText)
{
    world.DeclareInt(INTS, {}, 1);
    // This one slot serves all the failing writes below, since a failed write leaves it pending.
    ASSERT_EQ(SaveWrite({Slot(1), Element(INTS)}), 0);
    // A file in use is the runtime's EACCES; ELOOP has no counterpart and keeps its number and text.
    for (int native : {ETXTBSY, ELOOP, ENAMETOOLONG}) {
        SCOPED_TRACE(native);
        g_failAt = FILE_OP_SYNC;
        g_failErrno = native;
        FilesSetFaultHook(FaultHook);
        EXPECT_EQ(SaveWrite({File("save01")}), -1);
        FilesSetFaultHook(nullptr);
        // The expected number and text come from the files module's own mapping; only the ETXTBSY
        // text is fixed here.
        const FileError error = FilesErrorOf(native);
        const std::string text = native == ETXTBSY ? "E13" : error.text;
        EXPECT_EQ(ErrorArgs(), "savewrite|save\\save01.sd|" + std::to_string(error.runtimeErrno) + "|" + text);
    }
    // A folder where the file should be cannot be opened for writing.
    std::filesystem::create_directories(folder.native + "save/save01.sd");
    // The hook is off, so this error comes from the real file system: 21 is EISDIR.
    EXPECT_EQ(SaveWrite({File("save01")}), -1);
    EXPECT_EQ(ErrorArgs(), "savewrite|save\\save01.sd|21|E21");
    EXPECT_EQ(PendingCount(), 1);
}

TEST_F(SaveDataTest, ACompressorOutOfMemoryShowsTheBoxAndLeavesNoSlot)
{
    world.DeclareInt(INTS, {}, 1);
    // Returning null for each request makes the compressor fail at its first allocation.
    SetSaveCompressAllocator([](void*, unsigned, unsigned) -> void* { return nullptr; }, [](void*, void*) {});
    EXPECT_EQ(SaveWrite({Slot(4), Element(INTS)}), -1);
    // Restored before the checks, because a failing ASSERT leaves the function and the null
    // allocator would stay for later tests.
    SetSaveCompressAllocator(nullptr, nullptr);
    const std::vector<HeadlessDialogRecord> dialogs = HeadlessDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].text, "Compress Error.");
    EXPECT_FALSE(dialogs[0].hasCaption);
    // Unlike a failed file write, a failed build leaves nothing pending.
    EXPECT_EQ(PendingCount(), 0);
    EXPECT_EQ(SaveWrite({Slot(4), Element(INTS)}), 0) << "the slot can be built again";
}

// The killed child's loop: iteration i puts "v" and i (eight digits) into slot i % 4 + 1 and writes.
constexpr char KILL_CHILD_ENV[] = "ORVANE_SAVE_KILL_CHILD";

// The fixed width, nine characters up to iteration 99999999, gives every record the same payload
// size, by which the parent recognises them.
std::string IterationText(uint64_t i)
{
    char text[16];
    std::snprintf(text, sizeof text, "v%08llu", static_cast<unsigned long long>(i));
    return text;
}

void BuildTextSlot(uint32_t slot, const std::string& text)
{
    const SaveBytes payload = VariablePayload(3, {}, TextData({text}));
    // The part only points into payload, which must therefore live until the call below is done.
    const SavePayloadPart part{payload.data(), payload.size()};
    SerializeSaveSlot(int32_t(slot), 0, &part, 1, int64_t(payload.size()));
}

TEST(SaveDataKillChild, RewritesASaveFileUntilKilled)
{
    const char* folder = std::getenv(KILL_CHILD_ENV);
    // Without the variable the test must skip: in a normal run of the suite the loop below would
    // not end.
    if (!folder) GTEST_SKIP() << "run by SaveDataKillTest";
    ASSERT_EQ(FilesSetCurrentFolder(folder), 0);
    // There is no end condition; the loop stops when the process is killed or a write fails.
    for (uint64_t i = 0;; i++) {
        BuildTextSlot(uint32_t(i % 4 + 1), IterationText(i));
        FileError error;
        ASSERT_EQ(WriteSaveFile("save\\save01.sd", &error), SAVE_WRITE_DONE) << error.text;
    }
}

// The file after iterations 0..last of the child's loop.
SaveBytes VersionAfter(uint64_t last)
{
    std::vector<std::pair<uint32_t, std::string>> records;
    // Slot s is first written in iteration s - 1, so after fewer than four iterations the higher
    // slots are absent.
    for (uint32_t slot = 1; slot <= 4 && slot - 1 <= last; slot++) {
        // The newest iteration up to last that wrote this slot. For last = 5, slots 1 to 4 hold
        // iterations 4, 5, 2 and 3.
        const uint64_t latest = last - (last + 4 - (slot - 1)) % 4;
        records.emplace_back(slot, IterationText(latest));
    }
    return BuildSaveFile(SpecOf(records));
}

TEST(SaveDataKillTest, AKilledRewriteLeavesOneOfTheVersionsWritten)
{
    GameFolder folder;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    // The fixed seed repeats the delays, though the point at which the kill hits the child still
    // varies with scheduling.
    std::mt19937 random(20261216);
    for (int round = 0; round < 6; round++) {
        SCOPED_TRACE(round);
        std::filesystem::remove_all(folder.native + "save");
        // Set only around the start, so the child inherits it while this process does not keep it
        // and fall into the endless loop itself.
        setenv(KILL_CHILD_ENV, folder.native.c_str(), 1);
        const int pid = StartChild({self, "--gtest_filter=SaveDataKillChild.RewritesASaveFileUntilKilled"});
        unsetenv(KILL_CHILD_ENV);
        ASSERT_GT(pid, 0);
        // Between 40 and 239 ms, so kills can land both during startup and in the middle of the
        // rewriting.
        std::this_thread::sleep_for(std::chrono::milliseconds(40 + random() % 200));
        ASSERT_TRUE(ChildRunning(pid)) << "the child's loop ended by itself";
        KillChild(pid);
        // The child was killed before its first file was in place; there is no version to compare.
        if (!folder.Exists("save\\save01.sd")) continue;
        const SaveBytes file = folder.Read("save\\save01.sd");
        const ParsedSaveFile parsed = ParseSaveFile(file);
        ASSERT_TRUE(parsed.ok);
        uint64_t last = 0;
        // The payload is 16 bytes and then the nine characters, so the digits start at 17, after
        // the "v". The highest number found is the last iteration that reached the file.
        for (const ParsedSaveRecord& r : parsed.records)
            if (r.payload.size() == 25) last = std::max<uint64_t>(last, std::stoull(std::string(r.payload.begin() + 17, r.payload.end())));
        // The whole file is compared, so a mix of two iterations fails even if it parses.
        EXPECT_EQ(file, VersionAfter(last)) << "iteration " << last;
        // The next write removes what the killed one left and succeeds.
        BuildTextSlot(1, "after");
        FileError error;
        ASSERT_EQ(WriteSaveFile("save\\save01.sd", &error), SAVE_WRITE_DONE) << error.text;
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder.native + "save")) names.push_back(e.path().filename());
        EXPECT_EQ(names, std::vector<std::string>{"save01.sd"});
    }
}

}  // namespace
