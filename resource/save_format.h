// Save-data files: "save\<name>.sd", each with 1024 numbered slots. The layout (little-endian):
//   SaveFileHeader: magic "OVSD", version 192, the count of records, the table size 1024, and the table of
//   1024 u32 file offsets (slot s at 16 + 4 x (s - 1); 0 = empty); records from 4112 on, back to back.
//   SaveRecord: slot u32, kind u8 (0 variable, 1 layer), format u8 (1), two zero bytes, compressed size C
//   u32, raw size R u32, then the payload compressed with zlib at level 1.
// The payloads (R bytes before compression), a variable's and a layer's: graphics/save_data.h.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/files.h"

constexpr uint32_t SAVE_MAGIC = 0x4453564Fu;  // "OVSD" read as one little-endian word
constexpr uint32_t SAVE_VERSION = 192;
constexpr int32_t SAVE_SLOT_COUNT = 1024;
constexpr uint32_t SAVE_TABLE_OFFSET = 16;
constexpr uint32_t SAVE_RECORDS_OFFSET = 4112;  // the header and the table
constexpr uint32_t SAVE_RECORD_HEADER_BYTES = 16;
constexpr uint32_t SAVE_PENDING_HEADER_BYTES = 12;  // a record without its slot field
constexpr uint8_t SAVE_KIND_VARIABLE = 0;
constexpr uint8_t SAVE_KIND_LAYER = 1;
constexpr uint8_t SAVE_FORMAT = 1;
// Deflate never gives more than 1032 bytes from one compressed byte: a larger raw size is damage.
constexpr uint64_t SAVE_MAX_INFLATE_RATIO = 1032;
// A variable payload holds at most this many data bytes.
constexpr int64_t SAVE_MAX_DATA_BYTES = 40000000;
// The largest payloads a slot can hold, so a read refuses a larger raw size before it allocates: a
// variable's (type, eight dimensions and the data length, then the most data bytes) and a layer's (the
// 1528 bytes before the pixels, then an image of 8192 x 8192, the largest an image may be).
constexpr uint64_t SAVE_MAX_VARIABLE_PAYLOAD = 12 + 4 * 8 + uint64_t(SAVE_MAX_DATA_BYTES);
constexpr uint64_t SAVE_MAX_LAYER_PAYLOAD = 1528 + 4ull * 8192 * 8192;
// Names of save files hold at most this many bytes before ".sd".
constexpr size_t SAVE_NAME_MAX = 32;

// Error codes of the save-data commands (all fatal, at the instruction's line). After each, its arguments.
constexpr int32_t ERR_SAVE_NO_FILE = 102100;        // command, parameter, file name
constexpr int32_t ERR_SAVE_EMPTY_SLOT = 102110;     // command, parameter
constexpr int32_t ERR_SAVE_TYPE = 102120;           // command, name of the declaring command
constexpr int32_t ERR_SAVE_WRITE = 102140;          // command, file name, errno, errno text
constexpr int32_t ERR_SAVE_NAME_FOLDER = 102150;    // command, name
constexpr int32_t ERR_SAVE_NAME_LONG = 102160;      // command, name
constexpr int32_t ERR_SAVE_SLOT_PENDING = 102170;   // command, parameter, slot
constexpr int32_t ERR_SAVE_MAGIC = 108030;
constexpr int32_t ERR_SAVE_VERSION = 108040;
constexpr int32_t ERR_SAVE_LAYER_INTO_VAR = 108050;
constexpr int32_t ERR_SAVE_DATA_LONG = 108070;
constexpr int32_t ERR_SAVE_DIM_COUNT = 108080;
constexpr int32_t ERR_SAVE_DIM_SIZE = 108090;
constexpr int32_t ERR_SAVE_VAR_INTO_LAYER = 108100;
constexpr int32_t ERR_SAVE_LAYER_BLOCK = 108110;
constexpr int32_t ERR_SAVE_DAMAGED = 900000;        // damaged save contents

// The folder of the save files, as scripts see it (system text 73).
extern const char g_saveFolderPrefix[];

// The path of a save file from a script's name: lower-cased, '/' turned into '\', ".sd" appended unless
// it ends so, after g_saveFolderPrefix. 0, or the error code it is refused with (ERR_SAVE_NAME_LONG
// above SAVE_NAME_MAX bytes, ERR_SAVE_NAME_FOLDER for a name with a separator); `name` is the name after
// the first two steps either way.
int32_t MakeSaveFilePath(const char* text, std::string* name, std::string* path);

struct SaveFileHeader {
    uint32_t magic = SAVE_MAGIC;
    uint32_t version = SAVE_VERSION;
    uint32_t slotCount = 0;
    uint32_t tableSize = SAVE_SLOT_COUNT;
    uint32_t table[SAVE_SLOT_COUNT] = {};
};

struct SaveRecord {
    uint32_t slot = 0;
    uint8_t kind = 0;
    uint8_t format = SAVE_FORMAT;
    uint32_t compressedSize = 0;
    uint32_t rawSize = 0;
};

// Checks the magic and the version of a file of `size` bytes whose first bytes are `head` (at least 8
// of them, or all there are) and that it holds the whole table: 0, or the code (108030, 108040, 900000).
int32_t CheckSaveFileStart(const uint8_t* head, uint64_t size);
// The record header at the start of `bytes` (16 of them).
SaveRecord DecodeSaveRecordHeader(const uint8_t* bytes);

// What reading one slot of a file ends with.
enum SaveReadResult {
    SAVE_READ_DONE = 0,
    SAVE_READ_NO_FILE = 1,    // the file cannot be opened
    SAVE_READ_EMPTY = 2,      // the slot is empty
    SAVE_READ_REPORTED = -1,  // refused after a report or a message box
};
// Reads slot `slot` (1..1024) of the save file at the logical path: its record header, and its payload
// inflated into *payload (record.rawSize bytes). Reads the header, the table entry and the record only.
// Damage is reported (108030, 108040, 900000: a table entry inside the header or whose record passes the
// end, a raw size above what its compressed size can hold or above the largest payload of the record's
// kind), before anything is allocated; a failed allocation shows the box
// "[Load]メモリ不足エラーです。", a failed read or an inflation that does not give the raw size exactly "Load Error.".
SaveReadResult ReadSaveSlot(const std::string& path, int32_t slot, SaveRecord* record,
                            std::unique_ptr<uint8_t[]>* payload);
