// Writer of pack archives, the mirror of resource/pack_index.cpp and resource/loader.cpp: the header, the
// directory with complemented names and encoded name lengths (resource/pack_format.h), stored or zlib
// entries, the repair trailer, and an executable with a pack appended behind its data block. Checksums
// come from zlib, not from the engine.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "resource/pack_format.h"

struct GameFolder;

struct PackEntrySpec {
    std::string name;            // the path as the pack holds it (Shift-JIS, '\' separators)
    std::vector<uint8_t> data;   // the file's bytes
    uint8_t fileType = 0;
    uint8_t compression = PACK_STORED;  // PACK_ZLIB compresses with compress2; other values store the data
    bool storeAsGiven = false;   // the data are the stored bytes as they stand, whatever the compression
    bool repairTrailer = false;  // the repair trailer follows the stored bytes
    bool emptyTrailer = false;   // a trailer that says "no recovery data" (parity length 0)
    // Hostile forms: a field written in place of its true value.
    std::optional<uint32_t> hash, rawSize, storedSize, dataOffset, checksum;
    std::optional<uint8_t> encodedLength;
    std::optional<uint32_t> trailerParityLength, trailerBlockCount;
};

struct PackSpec {
    std::vector<PackEntrySpec> entries;
    uint32_t magic = PACK_MAGIC;
    uint32_t version = PACK_MIN_VERSION;
    std::optional<uint32_t> entryCount, directorySize;
};

// Where an entry landed in the pack.
struct PackEntryLayout {
    uint32_t entryPos = 0;       // the directory entry's first byte (its hash)
    uint32_t dataOffset = 0;     // the stored bytes
    uint32_t storedSize = 0;
    uint32_t trailerOffset = 0;  // 0 without a trailer
};

struct PackImage {
    std::vector<uint8_t> bytes;
    std::vector<PackEntryLayout> entries;
};

// The CRC-32 of the name with ASCII letters folded to lower case (double-byte characters kept).
uint32_t PackNameHash(std::string_view name);
// The repair trailer of a run of stored bytes.
std::vector<uint8_t> PackRepairTrailer(const std::vector<uint8_t>& stored);
PackImage BuildPack(const PackSpec& spec);
// A pack of stored entries with these names and contents.
PackSpec SimplePack(const std::vector<std::pair<std::string, std::string>>& files);
// Writes the pack at a path relative to the game folder ('\' separates folders); returns its native path.
std::string WritePack(GameFolder& folder, std::string_view relative, const PackSpec& spec);

// An executable image: the program bytes, the data block at B (magic "OVER", the packs' offset from B,
// no picture), then the pack.
struct ExecutableImage {
    std::vector<uint8_t> bytes;
    uint32_t blockOffset = 0;  // B
    uint32_t packOffset = 0;   // from B to the pack
};
ExecutableImage BuildExecutableWithPack(const std::vector<uint8_t>& program, const std::vector<uint8_t>& pack);
