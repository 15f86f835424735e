// Repair of damaged entries from their trailer: which damage is repaired, which is refused, and that the
// pack file itself never changes.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "resource/loader.h"
#include "resource/pack_stream.h"
#include "tests/resource/pack_test_support.h"
#include "tests/support/pack_writer.h"

namespace {

std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> out(n);
    for (uint8_t& b : out) b = uint8_t(rng());
    return out;
}

enum Trailer { TRAILER, NO_PARITY, PARITY_512, WRONG_BLOCK_COUNT };

struct RepairCase {
    const char* what;
    uint8_t compression;
    std::vector<size_t> flips;  // offsets into the stored bytes; SIZE_MAX - k counts from the end
    Trailer trailer;
    int result;
};

size_t At(size_t flip, size_t storedSize) { return flip > storedSize ? storedSize - (SIZE_MAX - flip) - 1 : flip; }

}  // namespace

using PackRepairTest = PackGameTest;

TEST_F(PackRepairTest, RepairTable)
{
    const size_t END = SIZE_MAX;  // END - 0 is the last byte
    const RepairCase cases[] = {
        {"stored, first block", PACK_STORED, {3}, TRAILER, 0},
        {"stored, middle block", PACK_STORED, {1024 + 700}, TRAILER, 0},
        {"stored, short last block", PACK_STORED, {END - 0}, TRAILER, 0},
        {"stored, several bytes of one block", PACK_STORED, {2048, 2049, 3000}, TRAILER, 0},
        {"zlib, first block", PACK_ZLIB, {5}, TRAILER, 0},
        {"zlib, middle block", PACK_ZLIB, {1024 + 1}, TRAILER, 0},
        {"zlib, short last block", PACK_ZLIB, {END - 2}, TRAILER, 0},
        {"stored, two damaged blocks", PACK_STORED, {10, 1500}, TRAILER, -2},
        {"zlib, two damaged blocks", PACK_ZLIB, {10, 1500}, TRAILER, -2},
        {"stored, parity length 0", PACK_STORED, {10}, NO_PARITY, -2},
        {"zlib, parity length 0", PACK_ZLIB, {10}, NO_PARITY, -2},
        {"stored, parity length 512", PACK_STORED, {10}, PARITY_512, -2},
        {"stored, wrong block count", PACK_STORED, {10}, WRONG_BLOCK_COUNT, -2},
        {"stored, undamaged", PACK_STORED, {}, TRAILER, 0},
    };
    for (const RepairCase& c : cases) {
        SCOPED_TRACE(c.what);
        GameFolder game;
        g_baseFolderNative = game.native;
        ClearReports();
        PackEntrySpec e;
        e.name = "cg\\data.bin";
        e.data = RandomBytes(3500, 1);  // incompressible: the zlib stream is as long
        e.compression = c.compression;
        e.repairTrailer = c.trailer != NO_PARITY;
        e.emptyTrailer = c.trailer == NO_PARITY;
        if (c.trailer == PARITY_512) e.trailerParityLength = 512;
        if (c.trailer == WRONG_BLOCK_COUNT) e.trailerBlockCount = 3;
        PackSpec spec;
        spec.entries = {e};
        PackImage image = BuildPack(spec);
        const PackEntryLayout& at = image.entries[0];
        for (size_t flip : c.flips) image.bytes[at.dataOffset + At(flip, at.storedSize)] ^= 0x5A;
        std::string path = game.Write("data.opf", image.bytes);
        ASSERT_EQ(BuildPackIndex(), 0);

        FileRecord r;
        ASSERT_EQ(LoadWholeFile(&r, "cg\\data.bin", 1, 1), c.result);
        if (c.result == 0) {
            EXPECT_EQ(r.data, e.data);
            ExpectNoReport();
        } else {
            EXPECT_TRUE(r.data.empty());
            ExpectReport(104100, true, ".\\data.opf", "cg\\data.bin");
        }
        EXPECT_EQ(game.Read("data.opf"), image.bytes);  // the pack is never written
    }
}

TEST_F(PackRepairTest, ZlibEntryWhoseChecksumMatchesButDoesNotInflate)
{
    PackEntrySpec e;
    e.name = "x.bin";
    e.data = RandomBytes(2000, 2);
    e.compression = PACK_ZLIB;
    e.storeAsGiven = true;
    e.repairTrailer = true;
    e.rawSize = 4000;
    PackSpec spec;
    spec.entries = {e};
    WritePack(folder, "data.opf", spec);
    ASSERT_EQ(BuildPackIndex(), 0);
    FileRecord r;
    EXPECT_EQ(LoadWholeFile(&r, "x.bin", 1, 1), -2);
    ExpectReport(104100, true, ".\\data.opf", "x.bin");
}

TEST_F(PackRepairTest, ResultsOfTheRepairItself)
{
    std::vector<uint8_t> data = RandomBytes(2500, 3);
    std::vector<uint8_t> trailer = PackRepairTrailer(data);
    std::vector<uint8_t> file = data;
    file.insert(file.end(), trailer.begin(), trailer.end());
    std::string path = folder.Write("raw.bin", file);
    struct Case {
        std::vector<size_t> flips;
        int result;
    } cases[] = {{{}, 0}, {{2400}, 1}, {{0, 2499}, -1}};
    for (const Case& c : cases) {
        std::vector<uint8_t> buffer = data;
        for (size_t f : c.flips) buffer[f] ^= 1;
        PackStream s;
        ASSERT_EQ(OpenLooseStream(&s, "raw.bin"), 0);
        ASSERT_EQ(SeekPackStream(&s, data.size()), 0);
        uint32_t adler = uint32_t(adler32(1, data.data(), uInt(data.size())));
        EXPECT_EQ(RepairPackEntry(&s, buffer.data(), int32_t(buffer.size()), adler, "raw.bin"), c.result);
        ClosePackStream(&s);
        if (c.result >= 0) { EXPECT_EQ(buffer, data); }
    }
}

TEST_F(PackRepairTest, TrailerPastTheEndOfThePackIsRefused)
{
    // The repair checks that the trailer lies inside the pack before it allocates the checks and the parity.
    // The reads that follow are bounded and refuse a short trailer too, so the answer here is the same
    // without that check: it is defensive only. What it spares is an allocation of two bytes per 1024-byte
    // block of an entry already in memory and one 1024-byte parity block, which nothing outside the repair
    // can observe.
    std::vector<uint8_t> data = RandomBytes(3000, 4);
    std::vector<uint8_t> trailer = PackRepairTrailer(data);
    trailer.resize(trailer.size() - 1);  // the parity is one byte short of the file's end
    std::vector<uint8_t> file = data;
    file.insert(file.end(), trailer.begin(), trailer.end());
    folder.Write("raw.bin", file);
    std::vector<uint8_t> buffer = data;
    buffer[5] ^= 1;
    PackStream s;
    ASSERT_EQ(OpenLooseStream(&s, "raw.bin"), 0);
    ASSERT_EQ(SeekPackStream(&s, data.size()), 0);
    uint32_t adler = uint32_t(adler32(1, data.data(), uInt(data.size())));
    EXPECT_EQ(RepairPackEntry(&s, buffer.data(), int32_t(buffer.size()), adler, "raw.bin"), -1);
    ClosePackStream(&s);
}
