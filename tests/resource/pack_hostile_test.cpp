// Damaged packs: every one ends the build with a report naming the pack, or the load with 104100, and
// nothing reads outside its buffer (the tests run under ASan and UBSan).
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <string>
#include <vector>

#include "resource/loader.h"
#include "tests/resource/pack_test_support.h"
#include "tests/support/pack_writer.h"

namespace {

std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t size)
{
    bytes.resize(size);
    return bytes;
}

// The most memory this process has held at once, in KiB.
long PeakResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

using PackHostileTest = PackGameTest;

TEST_F(PackHostileTest, BuildRefusesBrokenDirectories)
{
    const PackSpec two = SimplePack({{"a.txt", "a"}, {"bb.txt", "b"}});
    const std::vector<uint8_t> good = BuildPack(two).bytes;
    PackSpec pastFile = two;
    pastFile.directorySize = 1u << 20;
    PackSpec entryPastDirectory = two;
    entryPastDirectory.directorySize = PACK_ENTRY_FIXED_BYTES + 5 + 10;  // the second entry is cut
    PackSpec countPastDirectory = two;
    countPastDirectory.entryCount = 3;
    PackSpec zeroLength = two;
    zeroLength.entries[1].encodedLength = EncodePackNameLength(0);
    PackSpec hugeCount = two;
    hugeCount.entryCount = 0xFFFFFFFFu;

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t code;
    } cases[] = {
        {"header cut after the magic", Cut(good, 6), 104120},
        {"header cut inside the directory size", Cut(good, 14), 104120},
        {"directory past the end of the file", BuildPack(pastFile).bytes, 104120},
        {"directory cut with the file", Cut(good, PACK_HEADER_BYTES + 20), 104120},
        {"entry past the directory", BuildPack(entryPastDirectory).bytes, 104120},
        {"more entries than the directory holds", BuildPack(countPastDirectory).bytes, 104120},
        {"zero name length", BuildPack(zeroLength).bytes, 104120},
        // With a one-entry pack before it, a 32-bit total would wrap to 0 and pass.
        {"entry count 2^32-1", BuildPack(hugeCount).bytes, 104140},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameFolder game;
        g_baseFolderNative = game.native;
        ClearReports();
        WritePack(game, "a.opf", SimplePack({{"first.txt", "1"}}));
        game.Write("b.opf", c.bytes);
        EXPECT_EQ(BuildPackIndex(), -1);
        if (c.code == 104140) ExpectReport(c.code, true, int32_t(100000));
        else ExpectReport(c.code, true, ".\\b.opf");
    }
}

TEST_F(PackHostileTest, ShortFilesWithoutTheMagicAreNoPacks)
{
    folder.Write("empty.opf", "");
    folder.Write("abc.opf", "OP");
    ASSERT_EQ(BuildPackIndex(), 0);
    EXPECT_EQ(g_packFileCount, 0);
    ExpectNoReport();
}

TEST_F(PackHostileTest, LoadRefusesEntriesPastThePack)
{
    PackSpec spec = SimplePack({{"a.txt", std::string(100, 'a')}, {"b.txt", "b"}});
    spec.entries[1].storedSize = 0xFFFFFF00u;
    spec.entries[1].rawSize = 0xFFFFFF00u;
    PackImage image = BuildPack(spec);
    // The file ends inside the first entry's data.
    folder.Write("data.opf", Cut(image.bytes, image.entries[0].dataOffset + 50));
    ASSERT_EQ(BuildPackIndex(), 0);
    for (const char* name : {"a.txt", "b.txt"}) {
        SCOPED_TRACE(name);
        ClearReports();
        FileRecord r;
        EXPECT_EQ(LoadWholeFile(&r, name, 1, 1), -2);
        EXPECT_TRUE(r.data.empty());
        ExpectReport(104100, true, ".\\data.opf", name);
    }
}

TEST_F(PackHostileTest, LoadRefusesAnEntryCutInsideItsDirectoryTail)
{
    // The directory says the entry is whole, but the index then points at bytes that were cut away when
    // the file was shortened after the build.
    WritePack(folder, "data.opf", SimplePack({{"a.txt", "a"}}));
    ASSERT_EQ(BuildPackIndex(), 0);
    folder.Write("data.opf", Cut(BuildPack(SimplePack({{"a.txt", "a"}})).bytes, PACK_HEADER_BYTES + 12));
    FileRecord r;
    EXPECT_EQ(FindInPackIndex(&r, "a.txt"), 2);
    EXPECT_EQ(LoadWholeFile(&r, "a.txt", 1, 0), -2);
    ExpectReport(104100, true, ".\\data.opf", "a.txt");
}

TEST_F(PackHostileTest, LoadRefusesZlibRawSizesDeflateCannotReach)
{
    // A run of zeros is what deflate shrinks most: about 1000 to 1.
    const std::vector<uint8_t> zeros(1u << 20, 0);
    PackSpec spec;
    for (const char* name : {"dense.bin", "huge.bin", "past.bin"}) {
        PackEntrySpec e;
        e.name = name;
        e.data = name[0] == 'd' ? zeros : std::vector<uint8_t>(60, uint8_t(name[0]));
        e.compression = PACK_ZLIB;
        spec.entries.push_back(e);
    }
    spec.entries[1].rawSize = 0x7FFFFFFFu;
    PackImage image = BuildPack(spec);
    // Past the ratio by one byte: 1032 raw bytes for each stored byte and 1024 more.
    spec.entries[2].rawSize = image.entries[2].storedSize * 1032 + 1025;
    WritePack(folder, "data.opf", spec);
    ASSERT_EQ(BuildPackIndex(), 0);
    struct Case {
        const char* name;
        int result;
        size_t size;
    } cases[] = {
        {"dense.bin", 0, zeros.size()},
        {"huge.bin", -2, 0},
        {"past.bin", -2, 0},
    };
    const long peakBefore = PeakResidentKiB();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearReports();
        FileRecord r;
        EXPECT_EQ(LoadWholeFile(&r, c.name, 1, 1), c.result);
        EXPECT_EQ(r.data.size(), c.size);
        if (c.result == 0) ExpectNoReport();
        else ExpectReport(104100, true, ".\\data.opf", c.name);
    }
    // Refused before the raw buffer was allocated: no gigabytes were ever held.
    EXPECT_LT(PeakResidentKiB() - peakBefore, 256L * 1024);
}
