// The whole-file loader: the order of the four sources in normal and executable mode, what each report
// flag reports, file types, the entry failures of the loader, and the start-up files served from a pack.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/config.h"
#include "shell/project_config.h"
#include "core/window_record.h"
#include "platform/files.h"
#include "resource/loader.h"
#include "resource/memory_sources.h"
#include "tests/resource/pack_test_support.h"
#include "tests/support/config_writers.h"
#include "tests/support/error_text_writer.h"
#include "tests/support/pack_writer.h"
#include "tests/support/watchdog.h"
#include "resource/error_text_file.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }
std::string Text(const FileRecord& r) { return std::string(r.data.begin(), r.data.end()); }

// The fields not set here keep the defaults of PackEntrySpec. Tests that need a faulty entry
// overwrite its checksum, rawSize, compression or dataOffset afterwards.
PackEntrySpec Entry(const std::string& name, const std::string& data, uint8_t compression = PACK_STORED)
{
    PackEntrySpec e;
    e.name = name;
    e.data = Bytes(data);
    e.compression = compression;
    return e;
}

PackSpec PackOf(std::vector<PackEntrySpec> entries)
{
    PackSpec spec;
    spec.entries = std::move(entries);
    return spec;
}

}  // namespace

using LoaderTest = PackGameTest;

// The same path is put into several sources, in differing letter case and with a different text in
// each, so the loaded text tells which source won. A preload bank beats the compiler's table, and
// that table beats disk and pack in both modes. Between the last two the mode decides: the loose
// file wins over data.opf in folder mode, the executable's pack wins over the loose file
// otherwise.
TEST_F(LoaderTest, SourceOrder)
{
    struct Case {
        bool executable, bank, compiler;
        const char* text;
        uint8_t source;
    } cases[] = {
        {false, false, false, "disk", FILE_SOURCE_DISK},
        {true, false, false, "pack", FILE_SOURCE_PACK},
        {false, false, true, "compiler", FILE_SOURCE_COMPILER},
        {true, false, true, "compiler", FILE_SOURCE_COMPILER},
        {false, true, true, "bank", FILE_SOURCE_CACHE},
        {true, true, false, "bank", FILE_SOURCE_CACHE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.executable ? " executable" : " folders"));
        GameFolder game;
        // Each case has a folder of its own, so this must point to it before the pack index is
        // built.
        g_baseFolderNative = game.native;
        ClearReports();
        game.Write("OvBin\\Item.obn", "disk");
        std::vector<uint8_t> pack = BuildPack(SimplePack({{"ovbin\\item.obn", "pack"}})).bytes;
        g_packsInExecutable = c.executable;
        if (c.executable) {
            ExecutableImage exe = BuildExecutableWithPack(Bytes("program bytes"), pack);
            // The pack lies inside the program file, so the file's path and the two offsets given
            // by the builder are set before BuildPackIndex runs.
            g_exeNativePath = game.Write("orvane", exe.bytes);
            g_exeDataBase = exe.blockOffset;
            g_exeDataOffset = exe.packOffset;
            // Packs in the folders are not looked for when the executable holds one.
            WritePack(game, "other.opf", SimplePack({{"other.txt", "o"}}));
        } else {
            game.Write("data.opf", pack);
        }
        ASSERT_EQ(BuildPackIndex(), 0);
        // If other.opf were picked up in executable mode, this would be 2.
        ASSERT_EQ(g_packFileCount, 1);
        EXPECT_EQ(g_packFiles[0], c.executable ? PACK_EXECUTABLE_PLACEHOLDER : ".\\data.opf");

        // The size 8 is that of "compiler" without its terminator; the size check below relies on
        // it.
        CompilerFileEntry compiled{"OVBIN\\ITEM.OBN", 8, reinterpret_cast<const uint8_t*>("compiler")};
        CompilerFileEntry* table[] = {&compiled};
        g_compilerFiles = c.compiler ? table : nullptr;
        g_compilerFileCount = c.compiler ? 1 : 0;
        // The bank is a global that outlives a case. A count of 0 hides an entry left there by an
        // earlier one.
        g_preloadBanks[2].count = 0;
        if (c.bank) {
            // The 4 is the length of "bank". The entry sits in bank 2, which is the number the
            // record must name in cacheBank.
            g_preloadBanks[2].entries[0] = {"ovbin\\Item.obn", Bytes("bank"), 4, FILE_TYPE_PNG};
            g_preloadBanks[2].count = 1;
        }
        FileRecord r;
        // The last argument 1 makes the loader search the sources itself; with 0 it takes the
        // source already set in the record.
        ASSERT_EQ(LoadWholeFile(&r, "ovbin\\item.obn", 1, 1), 0);
        EXPECT_EQ(Text(r), c.text);
        EXPECT_EQ(r.size, int32_t(std::strlen(c.text)));
        EXPECT_EQ(r.source, c.source);
        if (c.bank) { EXPECT_EQ(r.cacheBank, 2); }
        ExpectNoReport();
        // The table and its entry are locals of this loop body, so the global pointer must be
        // cleared before they go.
        g_compilerFiles = nullptr;
    }
}

// A missing file gives -1 and is reported under flag 1 but not under flag 0. A damaged entry gives
// -2 and is reported under both. LOAD_REPORT_NONE silences both without changing the results.
TEST_F(LoaderTest, ReportFlags)
{
    PackEntrySpec damaged = Entry("cg\\bad.png", std::string(3000, 'x'));
    // Replaces the right checksum, so the entry is found but its data fails the check.
    damaged.checksum = 12345;
    WritePack(folder, "data.opf", PackOf({damaged}));
    ASSERT_EQ(BuildPackIndex(), 0);
    struct Case {
        const char* name;
        uint8_t flag;
        int result;
        int32_t code;  // 0 nothing reported
    } cases[] = {
        {"cg\\none.png", 0, -1, 0},
        {"cg\\none.png", 1, -1, 104060},
        {"cg\\none.png", LOAD_REPORT_NONE, -1, 0},
        {"cg\\bad.png", 0, -2, 104100},
        {"cg\\bad.png", 1, -2, 104100},
        {"cg\\bad.png", LOAD_REPORT_NONE, -2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " flag " + std::to_string(c.flag));
        ClearReports();
        FileRecord r;
        EXPECT_EQ(LoadWholeFile(&r, c.name, c.flag, 1), c.result);
        EXPECT_TRUE(r.data.empty());
        // The report for a missing file names the file; the one for damage names the pack first
        // and then the entry.
        if (c.code == 104060) ExpectReport(c.code, true, c.name);
        else if (c.code == 104100) ExpectReport(c.code, true, ".\\data.opf", c.name);
        else ExpectNoReport();
    }
}

TEST_F(LoaderTest, LooseFilesAreFoundWithoutLetterCaseAndOnlyWhenRegular)
{
    folder.Write("BG\\Title.PNG", "png bytes");
    // Writing a file below it makes folder.png a directory, which must not pass for a loose file
    // of that name.
    folder.Write("folder.png\\inside", "x");
    FileRecord r;
    ASSERT_EQ(LoadWholeFile(&r, "bg\\title.png", 1, 1), 0);
    EXPECT_EQ(Text(r), "png bytes");
    EXPECT_EQ(r.source, FILE_SOURCE_DISK);
    EXPECT_EQ(r.fileType, FILE_TYPE_UNKNOWN);  // the loader itself sets no type for a loose file
    FileRecord f;
    EXPECT_EQ(FindLooseFile(&f, "folder.png", 1), 0);
    EXPECT_EQ(LoadWholeFile(&f, "folder.png", 0, 1), -1);
    ExpectNoReport();
}

TEST_F(LoaderTest, RecordWithoutSourceFailsSilently)
{
    FileRecord r;
    // With the last argument 0 the loader does not search, so it meets this source number as it
    // stands. It answers -3 and reports nothing, although flag 1 asks for reports.
    r.source = 9;
    EXPECT_EQ(LoadWholeFile(&r, "x", 1, 0), -3);
    ExpectNoReport();
}

// Six entries are wrong in one way each, and g.bin is a valid empty one. They share a pack, which
// shows that a bad entry stops neither the index from being built nor the others from being read.
TEST_F(LoaderTest, EntryFailures)
{
    PackEntrySpec unknown = Entry("a.bin", "abc");
    // No known method: the result is -3, and the report names the pack, not the entry.
    unknown.compression = 7;
    PackEntrySpec tooSmall = Entry("b.bin", std::string(500, 'b'), PACK_ZLIB);
    // The stream inflates to 500 bytes, one more than the entry declares. This has a report code
    // of its own, 900040, naming the entry.
    tooSmall.rawSize = 499;
    PackEntrySpec tooLarge = Entry("c.bin", std::string(500, 'c'), PACK_ZLIB);
    // The stream ends after 500 bytes, one short of the declared size, which counts as damage.
    tooLarge.rawSize = 501;
    PackEntrySpec pastEnd = Entry("d.bin", "dddd");
    // Offset 1048576 lies far beyond the end of this small pack, so the read of the entry must
    // fail.
    pastEnd.dataOffset = 1u << 20;
    PackEntrySpec hugeSize = Entry("e.bin", "eeee", PACK_ZLIB);
    // 2147483648 is one more than the largest int32_t, so it must be refused as a size.
    hugeSize.rawSize = 0x80000000u;
    PackEntrySpec unequal = Entry("f.bin", "ffff");
    // A stored entry has its bytes uncompressed, so the 4 bytes held and the 3 declared contradict
    // each other.
    unequal.rawSize = 3;
    PackEntrySpec empty = Entry("g.bin", "", PACK_ZLIB);
    WritePack(folder, "data.opf", PackOf({unknown, tooSmall, tooLarge, pastEnd, hugeSize, unequal, empty}));
    ASSERT_EQ(BuildPackIndex(), 0);
    struct Case {
        const char* name;
        int result;
        int32_t code;
    } cases[] = {
        {"a.bin", -3, 901040}, {"b.bin", -2, 900040}, {"c.bin", -2, 104100}, {"d.bin", -2, 104100},
        {"e.bin", -2, 104100}, {"f.bin", -2, 104100}, {"g.bin", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearReports();
        FileRecord r;
        // Flag 0 keeps quiet about missing files, but these failures are reported under it too.
        EXPECT_EQ(LoadWholeFile(&r, c.name, 0, 1), c.result);
        if (c.code == 901040) ExpectReport(c.code, true, ".\\data.opf");
        else if (c.code == 900040) ExpectReport(c.code, true, c.name);
        else if (c.code == 104100) ExpectReport(c.code, true, ".\\data.opf", c.name);
        else ExpectNoReport();
    }
}

TEST_F(LoaderTest, PackThatVanishedCannotBeOpened)
{
    WritePack(folder, "data.opf", SimplePack({{"x.txt", "x"}}));
    ASSERT_EQ(BuildPackIndex(), 0);
    // The index was built before this and still lists x.txt, so the load gets as far as opening
    // the pack and fails there.
    std::remove(folder.NativePath("data.opf").c_str());
    FileRecord r;
    EXPECT_EQ(LoadWholeFile(&r, "x.txt", 0, 1), -1);
    ExpectNoReport();
    EXPECT_EQ(LoadWholeFile(&r, "x.txt", 1, 1), -1);
    // Here 901040 carries the name asked for, while for an unknown compression it carries the
    // pack's name.
    ExpectReport(901040, true, "x.txt");
}

TEST_F(LoaderTest, PackPathsOpenUnderTheNativeProgramFolder)
{
    // The program's folder has upper-case letters; the registered path and g_baseFolder are lower-cased.
    GameFolder outer;
    std::string native = outer.native + "Game Dir/";
    outer.Write("Game Dir\\Pac\\Data.opf", BuildPack(SimplePack({{"x.txt", "inside"}})).bytes);
    ASSERT_EQ(chdir(native.c_str()), 0);
    // Holds the folder's real letter case. On a case-sensitive file system the lower-cased form in
    // g_baseFolder would not find "Game Dir", so both must describe the same folder, each in its
    // own form.
    g_baseFolderNative = native;
    std::snprintf(g_baseFolder, sizeof g_baseFolder, "%s", LogicalFolderOf(native).c_str());
    FilesSetBaseFolder("", "");
    ASSERT_EQ(BuildPackIndex(), 0);
    EXPECT_EQ(g_packFiles[0], ".\\pac\\data.opf");
    // The compiler link of a development run moves the current folder away; packs still open.
    ASSERT_EQ(chdir(outer.native.c_str()), 0);
    FileRecord r;
    ASSERT_EQ(LoadWholeFile(&r, "x.txt", 1, 1), 0);
    EXPECT_EQ(Text(r), "inside");
}

TEST_F(LoaderTest, StartupFilesServedFromAPackOnly)
{
    ErrorTextFile texts;
    texts.records = {{104999, "pack text"}};
    ProjectConfigFile config;
    config.title = "from the pack";
    PackSpec spec;
    // One entry is stored and one compressed, so the start-up files are read through both ways.
    // Their data is filled in below, because Entry takes text and these are ready-made bytes.
    spec.entries = {Entry("ovbin\\ove.obn", ""), Entry("ovbin\\ovcfg.obn", "", PACK_ZLIB)};
    spec.entries[0].data = BuildErrorTextFile(texts);
    spec.entries[1].data = ProjectConfigBytes(config);
    WritePack(folder, "data.opf", spec);
    ASSERT_EQ(BuildPackIndex(), 0);
    // Building an index that found a pack is what turns this mode on here; the test does not set
    // it.
    EXPECT_EQ(g_releaseDataMode, 1);
    ASSERT_EQ(LoadErrorTexts(), 0);
    EXPECT_STREQ(LookupErrorText(104999), "pack text");
    ASSERT_EQ(AllocWindowRecords(), 0);
    ASSERT_EQ(LoadProjectConfig(), 0);
    EXPECT_STREQ(g_windowTitle, "from the pack");
    ExpectNoReport();
}

TEST_F(LoaderTest, TwoThreadsLoadAtOnce)
{
    // The script thread and the sound thread both load; each call has its own streams and buffers.
    PackSpec spec;
    for (int i = 0; i < 20; i++) {
        // Lengths 3000 to 3019 differ for each entry, as do the loose files' 100 to 119, so a
        // buffer mixed up between loads shows as a wrong size.
        PackEntrySpec e = Entry("se\\s" + std::to_string(i) + ".ogg", std::string(3000 + i, char('a' + i)), uint8_t(i % 2));
        e.repairTrailer = true;
        spec.entries.push_back(e);
    }
    PackImage image = BuildPack(spec);
    image.bytes[image.entries[3].dataOffset + 100] ^= 1;  // one entry is repaired at every load
    folder.Write("data.opf", image.bytes);
    for (int i = 0; i < 20; i++) folder.Write("CG\\Loose" + std::to_string(i) + ".png", std::string(100 + i, 'l'));
    ASSERT_EQ(BuildPackIndex(), 0);
    std::atomic<int> wrong{0};
    // Run by both threads: the sound side reads pack entries without reports, the other side loose
    // files with reports on.
    auto run = [&](bool sound) {
        for (int round = 0; round < 30; round++)
            for (int i = 0; i < 20; i++) {
                FileRecord r;
                std::string name = sound ? "se\\s" + std::to_string(i) + ".ogg" : "cg\\loose" + std::to_string(i) + ".png";
                size_t size = sound ? size_t(3000 + i) : size_t(100 + i);
                // Both threads may raise this count at once, so it has to be atomic; it is read
                // after the join.
                if (LoadWholeFile(&r, name.c_str(), sound ? LOAD_REPORT_NONE : 1, 1) != 0 || r.data.size() != size) wrong++;
            }
    };
    // The join is inside the watched call, so two loads that block each other run into the time
    // limit instead of hanging the test program.
    FinishWithin("two threads' 600 loads each", [&] {
        std::thread soundThread(run, true);
        run(false);
        soundThread.join();
    });
    EXPECT_EQ(wrong.load(), 0);
    ExpectNoReport();
}
