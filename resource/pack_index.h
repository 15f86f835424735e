// Pack archives and the pack index: every entry of every pack in one list sorted by the CRC-32 of the
// entry's lower-case path. Only hash, pack and directory position are kept; names are read back from the
// pack when a hash matches. Update packs (update1.opf .. update9.opf) are merged last and replace earlier
// entries of the same name.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "resource/pack_format.h"

struct FileRecord;

// A pack's header as read.
struct PackHeader {
    uint32_t magic = 0;
    uint32_t version = 0;
    uint32_t entryCount = 0;
    uint32_t directorySize = 0;
};

// One directory entry, decoded: `name` is the plain path (the pack holds it complemented).
struct PackDirectoryEntry {
    uint32_t nameHash = 0;
    uint8_t encodedNameLength = 0;
    std::string name;
    uint8_t fileType = 0;
    uint8_t compression = 0;
    uint32_t rawSize = 0;
    uint32_t storedSize = 0;
    uint32_t dataOffset = 0;
    uint32_t checksum = 0;
};

struct PackIndexEntry {
    uint32_t packHash;  // the entry's nameHash; 0 or 1 once a later update pack replaced it
    int32_t packOf;     // number of its pack in g_packFiles
    int32_t entryPos;   // pack-relative position of the entry's encoded length byte
};

// Registered pack paths as registered: relative to the program's folder and lower-cased
// (".\\pac\\data.opf"), or PACK_EXECUTABLE_PLACEHOLDER for the pack inside the executable.
extern std::string g_packFiles[MAX_PACK_FILES];
extern int32_t g_packFileCount;
extern std::vector<PackIndexEntry> g_packIndex;
extern int32_t g_packEntryCount;
// Slots 1..9: the update packs the scan found (empty when absent).
extern std::string g_updatePacks[10];
extern uint8_t g_packNameLengthMap[256];
extern uint8_t g_scriptUnscrambleKey[4];

inline constexpr char PACK_EXECUTABLE_PLACEHOLDER[] = "*";

// Builds the name-length map and the script key. 0.
int InitUnscrambleTables();
// Registers every pack and builds the sorted index. 0, or -1 after a report.
int BuildPackIndex();
// 0 registered or skipped (not a pack), -1 refused, -2 cannot be opened.
int RegisterPackFile(const char* path);
// Breadth-first scan from `start` for .opf files: packs are registered, update packs remembered. 0 or -1.
int ScanPackFolders(int32_t maxDepth, const char* start);
// Quicksort of g_packIndex[first..last] by packHash (middle pivot, Hoare partition, recursion on the left
// part, loop on the right); the order it leaves among equal hashes decides which entry a lookup serves.
void SortPackIndex(int32_t first, int32_t last);
void SwapPackIndexEntries(int32_t i, int32_t j);
// 2 found (source, packEntry, packNumber, fileType and entryHeaderPos set), 0 not found, -2 the pack of a
// candidate cannot be opened. The name is hashed as given.
int FindInPackIndex(FileRecord* record, const char* name);

// Reads a pack's first 16 bytes into the header. 0, or -1 when the file is shorter (the magic is still set
// when four bytes were there).
struct PackStream;
int ReadPackHeader(PackStream* s, PackHeader* header);
