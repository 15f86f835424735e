// The pack index: which packs the folder scan registers and in what order, update packs replacing
// entries, the failures of the build, the sort among equal hashes, and lookups against a linear walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/object_tree.h"
#include "resource/checksum.h"
#include "resource/loader.h"
#include "resource/names.h"
#include "tests/resource/pack_test_support.h"
#include "tests/support/pack_writer.h"

namespace {

std::string Text(const FileRecord& r) { return std::string(r.data.begin(), r.data.end()); }

// Loads a name from the packs alone and returns its text, or "<missing>".
std::string LoadFromPacks(const char* name)
{
    FileRecord r;
    if (FindInPackIndex(&r, name) != 2) return "<missing>";
    if (LoadWholeFile(&r, name, 1, 0) != 0) return "<failed>";
    return Text(r);
}

// Clears what one build leaves behind, so a table can build again in a new folder.
void ResetPackState()
{
    for (std::string& p : g_updatePacks) p.clear();
    g_releaseDataMode = 0;
    ClearReports();
}

PackSpec CountedPack(uint32_t count, const std::string& prefix)
{
    PackSpec spec;
    spec.entries.resize(count);
    for (uint32_t i = 0; i < count; i++) {
        char name[32];
        std::snprintf(name, sizeof name, "%s%06u", prefix.c_str(), i);
        spec.entries[i].name = name;
    }
    return spec;
}

}  // namespace

using PackIndexTest = PackGameTest;

TEST_F(PackIndexTest, FolderScanOrderAndUpdatePacks)
{
    WritePack(folder, "data.opf", SimplePack({{"cg\\same.png", "from data"}, {"ovbin\\a.obn", "A"}}));
    WritePack(folder, "Pac\\Voice.OPF", SimplePack({{"voice\\v1.ogg", "voice"}}));
    WritePack(folder, "Pac\\pac\\deep.opf", SimplePack({{"deep\\x.txt", "too deep"}}));
    WritePack(folder, "update1.opf", SimplePack({{"only\\root1.txt", "root update1"}}));
    WritePack(folder, "Pac\\update1.opf", SimplePack({{"cg\\same.png", "from update1"}}));
    WritePack(folder, "update2.opf", SimplePack({{"cg\\same.png", "from update2"}}));
    folder.Write("readme.txt", "not a pack");

    ASSERT_EQ(BuildPackIndex(), 0);
    ExpectNoReport();
    std::vector<std::string> packs(g_packFiles, g_packFiles + g_packFileCount);
    EXPECT_EQ(packs, (std::vector<std::string>{".\\data.opf", ".\\pac\\voice.opf", ".\\pac\\update1.opf", ".\\update2.opf"}));
    EXPECT_EQ(g_packEntryCount, 5);

    EXPECT_EQ(LoadFromPacks("cg\\same.png"), "from update2");
    EXPECT_EQ(LoadFromPacks("voice\\v1.ogg"), "voice");
    EXPECT_EQ(LoadFromPacks("ovbin\\a.obn"), "A");
    EXPECT_EQ(LoadFromPacks("only\\root1.txt"), "<missing>");  // its update1 was replaced by pac's
    EXPECT_EQ(LoadFromPacks("deep\\x.txt"), "<missing>");
    // The hash is taken from the name as given, so an upper-case lookup finds nothing.
    EXPECT_EQ(LoadFromPacks("CG\\SAME.PNG"), "<missing>");
    EXPECT_EQ(g_releaseDataMode, 0);
}

TEST_F(PackIndexTest, LaterOfTwoEqualNamesInOneUpdatePackWins)
{
    WritePack(folder, "data.opf", SimplePack({{"se\\a.wav", "base"}}));
    WritePack(folder, "update3.opf", SimplePack({{"se\\a.wav", "first"}, {"SE\\A.WAV", "second"}}));
    ASSERT_EQ(BuildPackIndex(), 0);
    EXPECT_EQ(LoadFromPacks("se\\a.wav"), "second");
}

TEST_F(PackIndexTest, UpdatePackReplacesAnEntryThatDiffersInLetterCase)
{
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> data;
    } cases[] = {
        // Left in the index, the old entry would sort behind the update's and the lookup would still
        // serve the update.
        {"the entry alone", {{"BG\\Title.png", "old"}}},
        // Two entries of higher hashes ahead of it: left in the index, the old entry would sort ahead of the
        // update's and serve the lookup.
        {"behind two higher hashes", {{"bg\\a.png", "a"}, {"bg\\b.png", "b"}, {"BG\\Title.png", "old"}}},
    };
    const uint32_t hash = PackNameHash("bg\\title.png");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameFolder game;
        g_baseFolderNative = game.native;
        ResetPackState();
        for (const auto& [name, text] : c.data)
            if (name != "BG\\Title.png") { ASSERT_GT(PackNameHash(name), hash) << name; }
        WritePack(game, "data.opf", SimplePack(c.data));
        WritePack(game, "update1.opf", SimplePack({{"bg\\title.png", "new"}}));
        ASSERT_EQ(BuildPackIndex(), 0);
        ExpectNoReport();
        EXPECT_EQ(LoadFromPacks("bg\\title.png"), "new");
        size_t live = 0;
        for (const PackIndexEntry& e : g_packIndex) live += e.packHash == hash;
        EXPECT_EQ(live, 1u) << "the old entry's hash is given up";
    }
}

TEST_F(PackIndexTest, PackHoldingMoreEntriesThanWhenItWasRegisteredIsRefused)
{
    // The scan lists the current folder and registers its packs as the program's folder holds them. The
    // project config in the first pack switches to release mode, and from then on packs open in the
    // current folder: there b.opf holds three entries where one was counted.
    GameFolder program(false);
    g_baseFolderNative = program.native;
    WritePack(program, "a.opf", SimplePack({{"ovbin\\ovcfg.obn", "cfg"}}));
    WritePack(program, "b.opf", SimplePack({{"b0.txt", "0"}}));
    WritePack(folder, "a.opf", SimplePack({{"ovbin\\ovcfg.obn", "cfg"}}));
    WritePack(folder, "b.opf", SimplePack({{"b0.txt", "0"}, {"b1.txt", "1"}, {"b2.txt", "2"}}));
    // The index holds no room beyond what the registration counted.
    g_packIndex.clear();
    g_packIndex.shrink_to_fit();
    EXPECT_EQ(BuildPackIndex(), -1);
    ExpectReport(104120, true, ".\\b.opf");
    EXPECT_EQ(g_releaseDataMode, 1);
}

TEST_F(PackIndexTest, ReleaseModeFromAPackedProjectConfig)
{
    WritePack(folder, "data.opf", SimplePack({{"OVBIN\\OvCfg.obn", "cfg"}}));
    ASSERT_EQ(BuildPackIndex(), 0);
    EXPECT_EQ(g_releaseDataMode, 1);
    EXPECT_EQ(LoadFromPacks("ovbin\\ovcfg.obn"), "cfg");
}

TEST_F(PackIndexTest, BuildFailures)
{
    struct Pack {
        std::string path;
        PackSpec spec;
    };
    struct Case {
        const char* what;
        std::vector<Pack> packs;
        int result;
        int packCount;  // registered packs afterwards, -1 not checked
        int32_t code;   // 0: nothing reported
        bool fatal;
        std::string argument;
    };
    PackSpec badMagic = SimplePack({{"x.txt", "x"}});
    badMagic.magic = 0x0046504Eu;
    PackSpec old = SimplePack({{"x.txt", "x"}});
    old.version = 233;
    PackSpec newer = SimplePack({{"x.txt", "x"}});
    newer.version = 999;
    std::vector<Pack> hundred, hundredAndOne;
    for (int i = 0; i < 101; i++) {
        char name[32];
        std::snprintf(name, sizeof name, "p%03d.opf", i);
        (i < 100 ? hundred : hundredAndOne).push_back({name, SimplePack({{std::string(name) + ".txt", "x"}})});
    }
    hundredAndOne.insert(hundredAndOne.begin(), hundred.begin(), hundred.end());

    std::vector<Case> cases = {
        {"duplicate", {{"a.opf", SimplePack({{"x.txt", "1"}})}, {"b.opf", SimplePack({{"x.txt", "2"}})}}, -1, -1, 104150, false, "x.txt"},
        {"bad magic takes no slot", {{"a.opf", badMagic}, {"b.opf", SimplePack({{"y.txt", "y"}})}}, 0, 1, 0, false, ""},
        {"version 233", {{"old.opf", old}}, -1, -1, 104120, true, ".\\old.opf"},
        {"a later version", {{"new.opf", newer}}, 0, 1, 0, false, ""},
        {"100 packs", hundred, 0, 100, 0, false, ""},
        {"101st pack", hundredAndOne, -1, 100, 104130, true, "100"},
        {"100000 entries", {{"a.opf", CountedPack(99999, "a")}, {"b.opf", CountedPack(1, "b")}}, 0, 2, 0, false, ""},
        {"100001 entries", {{"a.opf", CountedPack(100000, "a")}, {"b.opf", CountedPack(1, "b")}}, -1, 1, 104140, true, "100000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameFolder game;
        g_baseFolderNative = game.native;
        ResetPackState();
        for (const Pack& p : c.packs) WritePack(game, p.path, p.spec);
        EXPECT_EQ(BuildPackIndex(), c.result);
        if (c.packCount >= 0) { EXPECT_EQ(g_packFileCount, c.packCount); }
        if (c.code == 0) ExpectNoReport();
        else if (c.argument == "100" || c.argument == "100000") ExpectReport(c.code, c.fatal, std::stoi(c.argument));
        else ExpectReport(c.code, c.fatal, c.argument);
    }
}

TEST_F(PackIndexTest, SortOrderAmongEqualHashes)
{
    // Worked through by hand from the quicksort's rules: equal hashes come out with the later entry first.
    struct Case {
        std::vector<uint32_t> hashes;
        std::vector<int32_t> packOrder;
    } cases[] = {
        {{5, 5}, {1, 0}},
        {{5, 5, 5}, {2, 1, 0}},
        {{3, 1, 2}, {1, 2, 0}},
    };
    for (const Case& c : cases) {
        g_packIndex.clear();
        for (size_t i = 0; i < c.hashes.size(); i++) g_packIndex.push_back({c.hashes[i], int32_t(i), 0});
        SortPackIndex(0, int32_t(g_packIndex.size()) - 1);
        std::vector<int32_t> order;
        for (const PackIndexEntry& e : g_packIndex) order.push_back(e.packOf);
        EXPECT_EQ(order, c.packOrder);
    }
}

TEST_F(PackIndexTest, SortLeavesAnOrderedPermutation)
{
    std::mt19937 rng(7);
    for (int trial = 0; trial < 20; trial++) {
        g_packIndex.clear();
        size_t n = 1 + rng() % 5000;
        uint32_t spread = trial % 2 ? 16 : 0xFFFFFFFFu;  // many equal keys, or almost none
        for (size_t i = 0; i < n; i++) g_packIndex.push_back({uint32_t(rng()) % spread, int32_t(i), int32_t(rng())});
        std::vector<PackIndexEntry> before = g_packIndex;
        SortPackIndex(0, int32_t(n) - 1);
        for (size_t i = 1; i < n; i++) ASSERT_LE(g_packIndex[i - 1].packHash, g_packIndex[i].packHash);
        auto key = [](const PackIndexEntry& e) { return std::make_tuple(e.packHash, e.packOf, e.entryPos); };
        auto less = [&](const PackIndexEntry& a, const PackIndexEntry& b) { return key(a) < key(b); };
        std::vector<PackIndexEntry> after = g_packIndex;
        std::sort(before.begin(), before.end(), less);
        std::sort(after.begin(), after.end(), less);
        for (size_t i = 0; i < n; i++) ASSERT_EQ(key(before[i]), key(after[i]));
    }
}

TEST_F(PackIndexTest, PackPathThatWouldNotFitWithTheProgramFolderIsRefused)
{
    // Development runs open packs with the program's folder in front; such a path must fit the name buffers.
    std::string base(MAX_FILE_NAME_BYTES - 16, 'f');
    base += '\\';
    std::snprintf(g_baseFolder, sizeof g_baseFolder, "%s", base.c_str());
    WritePack(folder, "ok.opf", SimplePack({{"a.txt", "a"}}));  // base + ".\\ok.opf" fits
    ASSERT_EQ(BuildPackIndex(), 0);
    ResetPackState();
    WritePack(folder, "longer-name.opf", SimplePack({{"b.txt", "b"}}));
    EXPECT_EQ(BuildPackIndex(), -1);
    ExpectReport(ERROR_PATH_TOO_LONG, true, ".\\longer-name.opf");
}
