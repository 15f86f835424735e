// The loader's inflation of zlib entries: damage that makes the stream overrun the entry's size is
// repaired like any other damage, and an inflation that fails for want of memory is reported as that, with
// no repair tried.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "resource/loader.h"
#include "tests/resource/pack_test_support.h"
#include "tests/support/pack_writer.h"

namespace {

// Calls of uncompress in this program, and the call (1 the first after the count was reset) that fails
// with Z_MEM_ERROR as an allocation inside zlib would; 0 fails none.
int g_uncompressCalls = 0;
int g_uncompressFailingCall = 0;

void FailUncompressCall(int call)
{
    g_uncompressCalls = 0;
    g_uncompressFailingCall = call;
}

}  // namespace

// zlib's uncompress, interposed for the whole test program: every call is counted and passed on to zlib,
// except the one a test asked to fail.
extern "C" int uncompress(Bytef* dest, uLongf* destLen, const Bytef* source, uLong sourceLen)
{
    using Uncompress = int (*)(Bytef*, uLongf*, const Bytef*, uLong);
    static const Uncompress zlibUncompress = reinterpret_cast<Uncompress>(dlsym(RTLD_NEXT, "uncompress"));
    if (++g_uncompressCalls == g_uncompressFailingCall) return Z_MEM_ERROR;
    return zlibUncompress(dest, destLen, source, sourceLen);
}

namespace {

// Text that compresses into Huffman-coded blocks, where a flipped bit changes what the codes decode to.
std::vector<uint8_t> CompressibleText()
{
    std::string text;
    for (int i = 0; text.size() < 3000; i++) text += "line " + std::to_string(i * 7919 % 1000) + " of the scene\n";
    return std::vector<uint8_t>(text.begin(), text.end());
}

PackEntrySpec ZlibEntry(const char* name, const std::vector<uint8_t>& data)
{
    PackEntrySpec e;
    e.name = name;
    e.data = data;
    e.compression = PACK_ZLIB;
    e.repairTrailer = true;
    return e;
}

struct Flip {
    size_t at;  // into the stored bytes
    uint8_t mask;
};

// The first single-byte damage of the stored bytes after which zlib answers `wanted` inflating into a
// buffer of the entry's size.
std::optional<Flip> FindDamage(const std::vector<uint8_t>& stored, size_t rawSize, int wanted)
{
    std::vector<uint8_t> raw(rawSize);
    for (size_t at = 2; at < stored.size(); at++) {
        for (int bit = 0; bit < 8; bit++) {
            std::vector<uint8_t> damaged = stored;
            damaged[at] ^= uint8_t(1 << bit);
            uLongf length = uLongf(raw.size());
            if (uncompress(raw.data(), &length, damaged.data(), uLong(damaged.size())) == wanted)
                return Flip{at, uint8_t(1 << bit)};
        }
    }
    return std::nullopt;
}

}  // namespace

using LoaderInflateTest = PackGameTest;

TEST_F(LoaderInflateTest, DamageThatOverrunsTheEntrySizeIsRepaired)
{
    const std::vector<uint8_t> data = CompressibleText();
    PackSpec spec;
    spec.entries = {ZlibEntry("scene.txt", data)};
    PackImage image = BuildPack(spec);
    const PackEntryLayout& at = image.entries[0];
    const std::vector<uint8_t> stored(image.bytes.begin() + at.dataOffset,
                                      image.bytes.begin() + at.dataOffset + at.storedSize);
    FailUncompressCall(0);
    std::optional<Flip> flip = FindDamage(stored, data.size(), Z_BUF_ERROR);
    ASSERT_TRUE(flip.has_value()) << "no single flipped bit makes the stream overrun";
    image.bytes[at.dataOffset + flip->at] ^= flip->mask;
    folder.Write("data.opf", image.bytes);
    ASSERT_EQ(BuildPackIndex(), 0);

    FailUncompressCall(0);
    FileRecord r;
    ASSERT_EQ(LoadWholeFile(&r, "scene.txt", 1, 1), 0) << g_errorMessageText;
    EXPECT_EQ(r.data, data);
    ExpectNoReport();
    EXPECT_EQ(g_uncompressCalls, 2) << "inflated, repaired, inflated again";
}

TEST_F(LoaderInflateTest, InflationWithoutMemoryIsReportedAsSuch)
{
    struct Case {
        const char* what;
        bool damaged;      // one bit of the stored bytes flipped, so the first inflation finds damage
        int failingCall;   // the inflation that runs out of memory
        int calls;         // inflations made
    } cases[] = {
        {"first inflation", false, 1, 1},
        {"first inflation of a damaged entry, not repaired", true, 1, 1},
        {"inflation after the repair", true, 2, 2},
    };
    const std::vector<uint8_t> data = CompressibleText();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameFolder game;
        g_baseFolderNative = game.native;
        ClearReports();
        PackSpec spec;
        spec.entries = {ZlibEntry("scene.txt", data)};
        PackImage image = BuildPack(spec);
        const PackEntryLayout& at = image.entries[0];
        if (c.damaged) image.bytes[at.dataOffset + at.storedSize / 2] ^= 0x10;
        game.Write("data.opf", image.bytes);
        ASSERT_EQ(BuildPackIndex(), 0);

        FailUncompressCall(c.failingCall);
        FileRecord r;
        EXPECT_EQ(LoadWholeFile(&r, "scene.txt", 1, 1), -2);
        EXPECT_EQ(g_uncompressCalls, c.calls);
        EXPECT_TRUE(r.data.empty());
        ExpectReport(106010, true, "scene.txt");
        FailUncompressCall(0);
    }
}
