// Save-data files and their payloads, the mirror of the engine's save reader and writer: a header of
// magic, version, record count and table size, the table of 1024 record offsets, then the records from
// 4112 on (slot, kind, format, two zero bytes, compressed size, raw size, the payload compressed with
// compress2 at level 1). Every field can be written as given, so a test states damaged files too.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <string>
#include <vector>

using SaveBytes = std::vector<uint8_t>;

struct SaveRecordSpec {
    uint32_t slot;
    uint8_t kind;  // 0 variable, 1 layer
    uint8_t format;
    SaveBytes payload;                    // compressed when written
    std::optional<SaveBytes> compressed;  // these bytes in place of the compressed payload
    std::optional<uint32_t> compressedSize, rawSize;  // the sizes as written (default: the true ones)

    SaveRecordSpec(uint32_t s = 1, uint8_t k = 0, uint8_t f = 1, SaveBytes p = {})
        : slot(s), kind(k), format(f), payload(std::move(p))
    {
    }
};

struct SaveFileSpec {
    uint32_t magic = 0x4453564Fu;  // "OVSD"
    uint32_t version = 192;
    std::optional<uint32_t> count;  // default: the number of records
    uint32_t tableSize = 1024;
    std::vector<SaveRecordSpec> records;        // in file order from 4112
    std::map<uint32_t, uint32_t> tableEntries;  // slot -> entry, written over the records' own
    SaveBytes trailer;                          // bytes after the last record
};

SaveBytes BuildSaveFile(const SaveFileSpec& file);
// The offset of each record of the spec in the file BuildSaveFile makes, in order.
std::vector<uint32_t> SaveRecordOffsets(const SaveFileSpec& file);
// The record as it is in the file (slot field first).
SaveBytes BuildSaveRecord(const SaveRecordSpec& record);
// compress2 at level 1.
SaveBytes CompressLevel1(const SaveBytes& raw);

// Variable payloads: type, dimension count, sizes, data length (as given, or the true one), data.
SaveBytes VariablePayload(int32_t type, const std::vector<int32_t>& dims, const SaveBytes& data,
                          std::optional<int32_t> dataLength = std::nullopt);
SaveBytes IntData(const std::vector<int64_t>& values);
SaveBytes RealData(const std::vector<double>& values);
SaveBytes TextData(const std::vector<std::string>& texts);
// A layer payload: block size, P (as given, or width x 4 x height), the 1520-byte block with width and
// height at 104 and 108 (other bytes `fill`), then the pixels.
SaveBytes LayerPayload(int32_t width, int32_t height, const SaveBytes& pixels, int32_t blockSize = 1520,
                       std::optional<int32_t> pixelBytes = std::nullopt, uint8_t fill = 0);

// A file read back: its header fields and table, and each record found by walking from 4112.
struct ParsedSaveRecord {
    uint32_t offset = 0, slot = 0, compressedSize = 0, rawSize = 0;
    uint8_t kind = 0, format = 0;
    SaveBytes payload;  // inflated
};
struct ParsedSaveFile {
    uint32_t magic = 0, version = 0, count = 0, tableSize = 0;
    std::vector<uint32_t> table;
    std::vector<ParsedSaveRecord> records;
    bool ok = false;  // the walk reached the end exactly
};
ParsedSaveFile ParseSaveFile(const SaveBytes& bytes);
