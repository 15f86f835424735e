// The index build against the plain quadratic duplicate check, and lookups against a linear walk of the
// index, on random packs full of equal hashes.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/sjis.h"
#include "resource/checksum.h"
#include "resource/loader.h"
#include "tests/resource/pack_test_support.h"
#include "tests/support/pack_writer.h"

namespace {

// Only ASCII letters change; bytes of 0x80 and up fall outside the range whether char is signed or
// not.
char Fold(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Decoded names, letters folded outside double-byte characters.
bool SameNameFolded(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++) {
        // Both bytes of a pair must match exactly, because a trail byte can look like a letter: 83
        // 41 and 83 61 are different characters, though 41 and 61 alone would fold together. A
        // lead byte at the very end has no trail byte and goes through the plain comparison.
        if (IsSjisLeadByte(a[i]) && i + 1 < a.size()) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
            i++;
        } else if (Fold(a[i]) != Fold(b[i])) {
            return false;
        }
    }
    return true;
}

// Names as stored (complemented), each stored byte folded as if it were a letter.
bool SameStoredFolded(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    // Complementing first changes which bytes count as letters. BE and 9E become 'A' and 'a' and
    // so match, while "a.txt" and "A.txt" stay different, since their first bytes become 9E and
    // BE, which are not letters.
    for (size_t i = 0; i < a.size(); i++)
        if (Fold(char(~uint8_t(a[i]))) != Fold(char(~uint8_t(b[i])))) return false;
    return true;
}

// One directory entry as the reference sees it: the index record expected for it, the decoded
// name, and whether its pack is an update pack, which selects the comparison and what a match
// does.
struct RefEntry {
    PackIndexEntry index;
    std::string name;
    bool update;
};

struct RefResult {
    int result = 0;
    std::string duplicate;
    // In registration order, not sorted; stays empty when a duplicate ends the build.
    std::vector<PackIndexEntry> index;
};

// Every new entry against every earlier one, in order, as the rules say.
RefResult QuadraticBuild(std::vector<RefEntry> entries)
{
    RefResult r;
    for (size_t n = 0; n < entries.size(); n++) {
        for (size_t j = 0; j < n; j++) {
            // Reads the hash as it stands now, so an entry that has already been replaced is
            // matched under its new value, not its old one.
            if (entries[j].index.packHash != entries[n].index.packHash) continue;
            bool equal = entries[n].update ? SameNameFolded(entries[n].name, entries[j].name)
                                           : SameStoredFolded(entries[n].name, entries[j].name);
            if (!equal) continue;
            if (!entries[n].update) {
                r.result = -1;
                r.duplicate = entries[n].name;
                return r;
            }
            // A replaced entry stays in the index but gives up its hash: 2 becomes 0, and 0
            // becomes 1 so that it still changes. The loop goes on, since one update entry may
            // replace several earlier ones.
            entries[j].index.packHash = entries[j].index.packHash == 0 ? 1 : 0;
        }
    }
    for (const RefEntry& e : entries) r.index.push_back(e.index);
    return r;
}

bool SameIndex(const std::vector<PackIndexEntry>& a, const std::vector<PackIndexEntry>& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++)
        if (a[i].packHash != b[i].packHash || a[i].packOf != b[i].packOf || a[i].entryPos != b[i].entryPos) return false;
    return true;
}

// The pool pairs names that the two comparisons judge differently. Literals are split after the
// hex escapes because a following 'c' or 'd' would be read as another hex digit.
const char* const NAME_POOL[] = {"a.txt", "A.txt", "a.TXT", "b.txt", "\xBE" "c", "\x9E" "c", "\x83\x41" "d", "\x83\x61" "d", "e"};
// Registration order of these files: the ordinary packs in listing order, then the update packs.
const char* const PACK_FILES[] = {"a.opf", "b.opf", "update1.opf", "update2.opf"};

}  // namespace

using PackIndexDiffTest = PackGameTest;

TEST_F(PackIndexDiffTest, DuplicateCheckMatchesTheQuadraticLoop)
{
    std::mt19937 rng(2024);
    int failures = 0, successes = 0;
    for (int trial = 0; trial < 300; trial++) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        GameFolder game;
        g_baseFolderNative = game.native;
        // Update pack names outlast a build, so those of the previous trial have to go before the
        // next one.
        for (std::string& p : g_updatePacks) p.clear();
        ClearReports();
        std::vector<RefEntry> ref;
        for (int pack = 0; pack < 4; pack++) {
            PackSpec spec;
            int count = int(rng() % 6);
            for (int k = 0; k < count; k++) {
                PackEntrySpec e;
                e.name = NAME_POOL[rng() % std::size(NAME_POOL)];
                // Three forced hashes make collisions common and include 0 and 1, the values
                // replaced entries take, so these meet live entries too.
                e.hash = uint32_t(rng() % 3);
                spec.entries.push_back(e);
            }
            PackImage image = BuildPack(spec);
            game.Write(PACK_FILES[pack], image.bytes);
            // The index position lies 4 bytes into the entry, at the encoded name length. The loop
            // number serves as the pack's registration number, and packs 2 and 3 are the update
            // packs.
            for (int k = 0; k < count; k++)
                ref.push_back({{*spec.entries[size_t(k)].hash, pack, int32_t(image.entries[size_t(k)].entryPos + 4)},
                               spec.entries[size_t(k)].name, pack >= 2});
        }
        RefResult expected = QuadraticBuild(ref);
        int result = BuildPackIndex();
        ASSERT_EQ(result, expected.result);
        if (result != 0) {
            failures++;
            ExpectReport(104150, false, expected.duplicate);
            continue;
        }
        successes++;
        std::vector<PackIndexEntry> built = g_packIndex;
        g_packIndex = expected.index;
        // The order among equal hashes depends on the input order, so the reference goes through
        // the same sort before an exact comparison. The sort works on the global index, hence the
        // copy in built; an empty index would give an upper bound of -1.
        if (!g_packIndex.empty()) SortPackIndex(0, int32_t(g_packIndex.size()) - 1);
        ASSERT_TRUE(SameIndex(built, g_packIndex));
    }
    // Both outcomes were exercised.
    EXPECT_GT(failures, 20);
    EXPECT_GT(successes, 20);
}

TEST_F(PackIndexDiffTest, LookupMatchesALinearWalk)
{
    std::mt19937 rng(99);
    const std::vector<std::string> lookups = {"cg\\a.png", "cg\\b.png", "se\\c.wav", "x"};
    std::vector<PackImage> images;
    std::vector<std::string> inOrdinaryPacks;
    for (int pack = 0; pack < 4; pack++) {
        PackSpec spec;
        for (int k = 0; k < 12; k++) {
            PackEntrySpec e;
            const std::string& target = lookups[rng() % lookups.size()];
            // Mostly decoys: another name under the hash of a looked-up one.
            e.name = rng() % 3 == 0 ? target : target + "#" + std::to_string(pack * 100 + k);
            // The hash comes from the target even when the entry has another name, so a lookup
            // must compare names and step past the decoys.
            e.hash = ComputeCrc32(target.data(), target.size());
            e.fileType = uint8_t(1 + k % 7);
            e.data.assign(size_t(k), uint8_t(pack));
            // Ordinary packs may not share a name.
            if (pack < 2 && e.name == target) {
                // A second use of the same name would end the build as a duplicate. The suffix
                // turns it into one more decoy: entry 3 of pack 1 gets "!103".
                if (std::find(inOrdinaryPacks.begin(), inOrdinaryPacks.end(), target) != inOrdinaryPacks.end())
                    e.name += "!" + std::to_string(pack * 100 + k);
                inOrdinaryPacks.push_back(e.name);
            }
            spec.entries.push_back(e);
        }
        images.push_back(BuildPack(spec));
        folder.Write(PACK_FILES[pack], images.back().bytes);
    }
    ASSERT_EQ(BuildPackIndex(), 0);
    ExpectNoReport();

    const std::array<uint8_t, 256> map = MakePackNameLengthMap();
    int hits = 0;
    for (std::string name : lookups) {
        // The entries carry hashes of the plain names, so the probe with "!" exercises the miss.
        for (std::string probe : {name, name + "!"}) {
            SCOPED_TRACE(probe);
            uint32_t hash = ComputeCrc32(probe.data(), probe.size());
            int expected = -1;
            // The first match in index order is the expected answer, which also pins down which of
            // several equal names wins.
            for (size_t i = 0; i < g_packIndex.size() && expected < 0; i++) {
                const PackIndexEntry& e = g_packIndex[i];
                if (e.packHash != hash) continue;
                const std::vector<uint8_t>& bytes = images[size_t(e.packOf)].bytes;
                // The length byte is stored complemented and remapped, so it is complemented back
                // and looked up in the map; the name follows it, complemented byte by byte.
                uint8_t length = map[255 - bytes[size_t(e.entryPos)]];
                std::string stored(bytes.begin() + e.entryPos + 1, bytes.begin() + e.entryPos + 1 + length);
                for (char& c : stored) c = char(~uint8_t(c));
                if (SameNameFolded(stored, probe)) expected = int(i);
            }
            FileRecord r;
            int found = FindInPackIndex(&r, probe.c_str());
            if (expected < 0) {
                EXPECT_EQ(found, 0);
                continue;
            }
            ASSERT_EQ(found, 2);
            hits++;
            EXPECT_EQ(r.packEntry, expected);
            EXPECT_EQ(r.packNumber, g_packIndex[size_t(expected)].packOf);
            EXPECT_EQ(r.source, FILE_SOURCE_PACK);
            const std::vector<uint8_t>& bytes = images[size_t(r.packNumber)].bytes;
            uint8_t length = map[255 - bytes[size_t(g_packIndex[size_t(expected)].entryPos)]];
            // The file type comes right after the name. With the length byte at p and an 8-byte
            // name, the name fills p+1 to p+8, the type is at p+9 and the entry header starts at
            // p+10.
            EXPECT_EQ(r.fileType, bytes[size_t(g_packIndex[size_t(expected)].entryPos) + 1 + length]);
            EXPECT_EQ(r.entryHeaderPos, g_packIndex[size_t(expected)].entryPos + 2 + length);
        }
    }
    // Keeps the test from passing on misses alone.
    EXPECT_GE(hits, 3);
}
