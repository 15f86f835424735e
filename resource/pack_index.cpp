/*
 * Builds one index over the directories of the registered packs and finds names in it by hash.
 * InitUnscrambleTables must run first, because with an all-zero length map each entry seems to
 * have no name and its pack is refused. BuildPackIndex registers the packs, reads their
 * directories into memory, lets CheckDuplicates settle equal names while entries still stand in
 * pack order, and sorts by packHash last. FindInPackIndex relies on that order for its binary
 * search and reads each candidate's name back from the pack before it fills the FileRecord.
 */
#include "resource/pack_index.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "common/ascii_case.h"
#include "common/le_load.h"
#include "core/errors.h"
#include "core/startup.h"
#include "resource/checksum.h"
#include "resource/error_codes.h"
#include "resource/loader.h"
#include "resource/names.h"
#include "resource/pack_stream.h"
#include "platform/files.h"

std::string g_packFiles[MAX_PACK_FILES];
int32_t g_packFileCount = 0;
// Ordered by packHash once a build has succeeded; during the build it stands in pack and directory
// order. An entry's entryPos is the pack-relative position of its length byte.
std::vector<PackIndexEntry> g_packIndex;
int32_t g_packEntryCount = 0;
std::string g_updatePacks[10];
uint8_t g_packNameLengthMap[256];
uint8_t g_scriptUnscrambleKey[4];

namespace {

// The deepest folder level whose pac subfolder is entered.
int32_t g_packScanDepth = 1;

constexpr char RELEASE_MARKER[] = "ovbin\\ovcfg.obn";

// The entry counts given at registration, per pack.
uint32_t g_registeredEntryCounts[MAX_PACK_FILES];

// A pack whose layout does not hold together ends the build.
int RefusePack(const char* path)
{
    ReportErrorF(ERR_PACK_LAYOUT, 1, path);
    return -1;
}

// A pack's directory as read during the build; names are taken from here instead of being read back.
struct LoadedDirectory {
    std::vector<uint8_t> bytes;  // the directory; pack-relative position p is bytes[p - PACK_HEADER_BYTES]
};

// Earlier entries by their current packHash, in index order once sorted.
struct HashBucket {
    std::vector<int32_t> entries;
    bool sorted = true;
};

// Lives for one BuildPackIndex call. The directories vector has its full size before the first
// pack is read, so the views that StoredName returns into the bytes stay valid throughout.
struct IndexBuild {
    std::vector<LoadedDirectory> directories;
    std::unordered_map<uint32_t, HashBucket> buckets;
};

// The stored (complemented) name bytes of an index entry and its length.
std::string_view StoredName(const IndexBuild& build, const PackIndexEntry& e)
{
    const std::vector<uint8_t>& dir = build.directories[size_t(e.packOf)].bytes;
    size_t at = size_t(e.entryPos) - PACK_HEADER_BYTES;
    // A stored length byte of 201 reads map[54], which the swap {10, 54} set to 10, so the view
    // covers the ten bytes behind it.
    uint8_t length = g_packNameLengthMap[255 - dir[at]];
    return std::string_view(reinterpret_cast<const char*>(dir.data() + at + 1), length);
}

std::string DecodeName(std::string_view stored)
{
    std::string name(stored);
    for (char& c : name) c = char(~uint8_t(c));
    return name;
}

// Between ordinary packs names are compared as stored: complemented bytes, ASCII letters among those bytes
// folded.
bool EqualStoredNames(std::string_view a, std::string_view b)
{
    // 'A' is stored as 0xBE and 'a' as 0x9E, neither of them an ASCII letter, so names that differ
    // only in ASCII case count as different here.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++)
        if (ToLowerAscii(a[i]) != ToLowerAscii(b[i])) return false;
    return true;
}

// "update1" .. "update9" as the pack's file name without folder and extension: the slot number, else 0.
int UpdatePackNumber(const std::string& path)
{
    size_t slash = path.find_last_of("\\/");
    std::string_view file = std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
    size_t dot = file.rfind('.');
    if (dot != std::string_view::npos) file = file.substr(0, dot);
    // Six bytes against a six-byte suffix make this an equality test. A file named update3.dat is
    // cut to update3 and gives 3, while update0 and update10 give 0.
    if (file.size() != 7 || !HasSuffixNoCase(file.substr(0, 6), "update")) return 0;
    return (file[6] >= '1' && file[6] <= '9') ? file[6] - '0' : 0;
}

// Compares the new entry with every earlier entry of the same hash, in index order. An update pack
// disables an equal earlier entry (its hash becomes 1 if it was 0, else 0); elsewhere an equal name fails.
int CheckDuplicates(IndexBuild& build, int32_t n, bool isUpdate)
{
    const PackIndexEntry& entry = g_packIndex[size_t(n)];
    HashBucket& bucket = build.buckets[entry.packHash];
    if (bucket.entries.empty()) {
        bucket.entries.push_back(n);
        return 0;
    }
    std::string_view stored = StoredName(build, entry);
    std::string decoded = DecodeName(stored);
    // Only the buckets of hash 0 and 1 can be out of order, since disabled entries are moved there
    // from other buckets.
    if (!bucket.sorted) {
        std::sort(bucket.entries.begin(), bucket.entries.end());
        bucket.sorted = true;
    }
    std::vector<int32_t> kept;
    for (int32_t j : bucket.entries) {
        PackIndexEntry& earlier = g_packIndex[size_t(j)];
        std::string_view other = StoredName(build, earlier);
        bool equal = isUpdate ? EqualNamesNoCase(decoded, DecodeName(other)) : EqualStoredNames(stored, other);
        if (!equal) {
            kept.push_back(j);
            continue;
        }
        if (!isUpdate) {
            ReportErrorF(ERR_DUPLICATE_PACK_ENTRY, 0, decoded.c_str());
            return -1;
        }
        // A search for the old hash no longer meets the entry, yet its slot stays, so the indexes
        // held in the buckets remain right. The new value always differs from the hash of the
        // bucket being walked, so the push below cannot disturb this loop.
        earlier.packHash = earlier.packHash == 0 ? 1 : 0;
        HashBucket& moved = build.buckets[earlier.packHash];
        if (!moved.entries.empty() && moved.entries.back() > j) moved.sorted = false;
        moved.entries.push_back(j);
    }
    // The kept entries share the hash but not the name, so later packs must still be compared with
    // them. Since n is the highest index so far, appending it leaves the list ascending.
    HashBucket& same = build.buckets[entry.packHash];
    same.entries = std::move(kept);
    same.entries.push_back(n);
    return 0;
}

// Reads a registered pack's directory, checked against the file and against the count it was registered
// with. 0, or -1 after a fatal report.
int LoadDirectory(int32_t pack, uint32_t registeredCount, PackHeader* header, LoadedDirectory* dir)
{
    const char* path = g_packFiles[pack].c_str();
    PackStream s;
    if (OpenPackStream(&s, path) != 0) {
        ReportErrorF(ERR_PACK_UNOPENED, 1, path);
        return -1;
    }
    // The count may have shrunk since registration but not grown, because g_packIndex is sized
    // from the registered counts and IndexPack fills one slot per entry. The 64-bit sum keeps a
    // huge directory size from wrapping to a small number that would pass.
    bool ok = ReadPackHeader(&s, header) == 0 && header->entryCount <= registeredCount &&
              uint64_t(PACK_HEADER_BYTES) + header->directorySize <= s.length;
    if (ok) {
        dir->bytes.resize(header->directorySize);
        ok = SeekPackStream(&s, PACK_HEADER_BYTES) == 0 && ReadPackBytes(&s, dir->bytes.data(), dir->bytes.size()) == 0;
    }
    ClosePackStream(&s);
    return ok ? 0 : RefusePack(path);
}

// Walks one pack's directory into the index from g_packIndex[*next] on.
int IndexPack(IndexBuild& build, int32_t pack, uint32_t registeredCount, int32_t* next)
{
    PackHeader header;
    LoadedDirectory& dir = build.directories[size_t(pack)];
    if (LoadDirectory(pack, registeredCount, &header, &dir) != 0) return -1;
    const char* path = g_packFiles[pack].c_str();
    bool isUpdate = UpdatePackNumber(g_packFiles[pack]) != 0;
    size_t at = 0;
    for (uint32_t k = 0; k < header.entryCount; k++) {
        // Each entry is checked whole before it is stepped over, so the offset never passes the
        // end and this unsigned difference cannot wrap. The length byte is the fifth byte of the
        // entry.
        if (dir.bytes.size() - at < PACK_ENTRY_NAME_OFFSET) return RefusePack(path);
        uint8_t length = g_packNameLengthMap[255 - dir.bytes[at + 4]];
        if (length == 0 || dir.bytes.size() - at < PACK_ENTRY_FIXED_BYTES + size_t(length)) return RefusePack(path);
        int32_t n = (*next)++;
        // The first entry gets position 36: the header's 32 bytes, then the 4-byte hash. With a
        // 10-byte name it takes 23 + 10 = 33 bytes, so the next entry gets 32 + 33 + 4 = 69.
        g_packIndex[size_t(n)] = {LoadU32Le(&dir.bytes[at]), pack, int32_t(PACK_HEADER_BYTES + at + 4)};
        std::string_view stored = StoredName(build, g_packIndex[size_t(n)]);
        if (stored.size() == sizeof RELEASE_MARKER - 1 && EqualNamesNoCase(DecodeName(stored), RELEASE_MARKER))
            g_releaseDataMode = 1;
        if (CheckDuplicates(build, n, isUpdate) != 0) return -1;
        at += PACK_ENTRY_FIXED_BYTES + length;
    }
    return 0;
}

}  // namespace

int InitUnscrambleTables()
{
    const std::array<uint8_t, 256> map = MakePackNameLengthMap();
    std::memcpy(g_packNameLengthMap, map.data(), sizeof g_packNameLengthMap);
    uint32_t key = ComputeCrc32(SCRIPT_KEY_TEXT, sizeof SCRIPT_KEY_TEXT - 1);
    for (int i = 0; i < 4; i++) g_scriptUnscrambleKey[i] = uint8_t(key >> (24 - 8 * i));
    return 0;
}

int ReadPackHeader(PackStream* s, PackHeader* header)
{
    uint8_t bytes[16] = {};
    *header = PackHeader{};
    if (RewindPackStream(s) != 0) return -1;
    size_t got = 0;
    FilesRead(s->file, bytes, sizeof bytes, &got);
    // The magic is kept even from a read that ends early, so RegisterPackFile can refuse a
    // truncated pack but silently skip a file that is no pack.
    if (got >= 4) header->magic = LoadU32Le(bytes);
    if (got < sizeof bytes) return -1;
    header->magic = LoadU32Le(bytes);
    header->version = LoadU32Le(bytes + 4);
    header->entryCount = LoadU32Le(bytes + PACK_ENTRY_COUNT_OFFSET);
    header->directorySize = LoadU32Le(bytes + PACK_DIRECTORY_SIZE_OFFSET);
    return 0;
}

int RegisterPackFile(const char* path)
{
    PackStream s;
    if (OpenPackStream(&s, path) != 0) {
        ReportErrorF(ERR_PACK_UNOPENED, 1, path);
        return -2;
    }
    PackHeader header;
    int read = ReadPackHeader(&s, &header);
    ClosePackStream(&s);
    if (header.magic != PACK_MAGIC) return 0;
    if (read != 0 || header.version < PACK_MIN_VERSION) {
        ReportErrorF(ERR_PACK_LAYOUT, 1, path);
        return -1;
    }
    // Both limits are tested before anything is recorded, so a refused pack leaves the table and
    // the total unchanged. With 99999 entries registered, a pack of one still fits and a pack of
    // two does not.
    uint64_t total = uint64_t(uint32_t(g_packEntryCount)) + header.entryCount;
    if (total > MAX_PACK_ENTRIES) {
        ReportErrorF(ERR_TOO_MANY_PACK_ENTRIES, 1, int32_t(MAX_PACK_ENTRIES));
        return -1;
    }
    if (g_packFileCount >= MAX_PACK_FILES) {
        ReportErrorF(ERR_TOO_MANY_PACKS, 1, int32_t(MAX_PACK_FILES));
        return -1;
    }
    g_packEntryCount = int32_t(total);
    g_registeredEntryCounts[g_packFileCount] = header.entryCount;
    g_packFiles[g_packFileCount++] = path;
    return 0;
}

int BuildPackIndex()
{
    for (std::string& p : g_packFiles) p.clear();
    g_packFileCount = 0;
    g_packEntryCount = 0;
    g_packIndex.clear();
    if (g_packsInExecutable) {
        if (RegisterPackFile(PACK_EXECUTABLE_PLACEHOLDER) < 0) return -1;
    } else if (ScanPackFolders(g_packScanDepth, ".") != 0) {
        return -1;
    }
    // Update packs come last and in slot order because CheckDuplicates disables only entries
    // indexed earlier; an entry in a later slot thus replaces an equal one from a lower slot.
    for (int slot = 1; slot <= 9; slot++)
        if (!g_updatePacks[slot].empty()) RegisterPackFile(g_updatePacks[slot].c_str());

    g_packIndex.assign(size_t(g_packEntryCount), PackIndexEntry{0, 0, 0});
    IndexBuild build;
    build.directories.resize(size_t(g_packFileCount));
    build.buckets.reserve(size_t(g_packEntryCount));
    int32_t next = 0;
    for (int32_t pack = 0; pack < g_packFileCount; pack++)
        if (IndexPack(build, pack, g_registeredEntryCounts[pack], &next) != 0) return -1;
    // A pack that holds fewer entries now than it said at registration leaves the rest unused.
    g_packEntryCount = next;
    g_packIndex.resize(size_t(next));
    // Sorting has to wait until here: the buckets refer to entries by index, and CheckDuplicates
    // may still change a packHash while packs are being read.
    if (next > 0) SortPackIndex(0, next - 1);
    return 0;
}

void SwapPackIndexEntries(int32_t i, int32_t j) { std::swap(g_packIndex[size_t(i)], g_packIndex[size_t(j)]); }

void SortPackIndex(int32_t first, int32_t last)
{
    // Quicksort by packHash that recurses into the left part and loops on the right. Hashes 3, 1,
    // 2 take pivot 1 and become 1, 3, 2; the right part then takes pivot 3 and ends as 2, 3.
    // Entries with equal hashes may change their order.
    while (first < last) {
        uint32_t pivot = g_packIndex[size_t(first + (last - first) / 2)].packHash;
        int32_t i = first, j = last;
        while (i <= j) {
            while (g_packIndex[size_t(i)].packHash < pivot) i++;
            while (g_packIndex[size_t(j)].packHash > pivot) j--;
            if (i <= j) SwapPackIndexEntries(i++, j--);
        }
        if (first < j) SortPackIndex(first, j);
        first = i;
    }
}

int FindInPackIndex(FileRecord* record, const char* name)
{
    size_t nameLength = std::strlen(name);
    // The hash covers the bytes exactly as given, so the spelling must match the hashed one; the
    // case-folding comparison below sees only entries whose hash already agrees.
    uint32_t hash = ComputeCrc32(name, nameLength);
    auto it = std::lower_bound(g_packIndex.begin(), g_packIndex.end(), hash,
                               [](const PackIndexEntry& e, uint32_t h) { return e.packHash < h; });
    PackStream s;
    int32_t openPack = -1;
    int result = 0;
    for (; it != g_packIndex.end() && it->packHash == hash; ++it) {
        if (it->packOf != openPack) {
            ClosePackStream(&s);
            openPack = -1;
            // A pack that cannot be opened ends the search even if a further candidate might
            // match, whereas an entry that cannot be read is only passed over.
            if (OpenPackStream(&s, g_packFiles[it->packOf].c_str()) != 0) {
                result = -2;
                break;
            }
            openPack = it->packOf;
        }
        int lengthByte = SeekPackStream(&s, uint64_t(it->entryPos)) == 0 ? ReadFileByte(&s) : -1;
        if (lengthByte < 0) continue;
        uint8_t length = g_packNameLengthMap[255 - lengthByte];
        char stored[256];
        if (length != nameLength || ReadPackBytes(&s, stored, length) != 0) continue;
        for (size_t k = 0; k < length; k++) stored[k] = char(~uint8_t(stored[k]));
        if (!EqualNamesNoCase(std::string_view(stored, length), std::string_view(name, nameLength))) continue;
        int type = ReadFileByte(&s);
        if (type < 0) continue;
        record->fileType = uint8_t(type);
        // Skips the length byte, the name and the type byte: entryPos 36 with a 10-byte name gives
        // 48.
        record->entryHeaderPos = it->entryPos + 2 + length;
        record->packNumber = it->packOf;
        // This is a position in the sorted index, so it holds only until the index is built again.
        record->packEntry = int32_t(it - g_packIndex.begin());
        record->source = FILE_SOURCE_PACK;
        result = 2;
        break;
    }
    ClosePackStream(&s);
    return result;
}
