// Whole-file loading: a file located by name is read into one buffer that the caller owns.
#pragma once
#include <cstdint>
#include <vector>

enum FileSource : uint8_t {
    FILE_SOURCE_NONE = 0,
    FILE_SOURCE_DISK = 1,
    FILE_SOURCE_PACK = 2,
    FILE_SOURCE_COMPILER = 3,
    FILE_SOURCE_CACHE = 4,
};

enum FileType : uint8_t {
    FILE_TYPE_UNKNOWN = 0,
    FILE_TYPE_BMP = 1,
    FILE_TYPE_PNG = 2,
    FILE_TYPE_JPG = 3,
    FILE_TYPE_GIF = 4,
    FILE_TYPE_WAV = 5,
    FILE_TYPE_OGG = 6,
    FILE_TYPE_PSD = 7,
};

// A located file and, after loading, its bytes.
struct FileRecord {
    int32_t size = 0;            // bytes in data after a successful load
    std::vector<uint8_t> data;   // the whole file; belongs to the caller
    uint8_t source = FILE_SOURCE_NONE;
    uint8_t fileType = FILE_TYPE_UNKNOWN;
    int32_t packEntry = 0;
    int32_t packNumber = 0;
    int32_t entryHeaderPos = 0;
    int32_t compilerFile = 0;
    int32_t cacheBank = 0;
    int32_t cacheSlot = 0;
};

// Loads a file whole. With `resolve` set the record is located by `name` first; without it the record must
// already be located and `name` serves in messages. `report` decides whether a file that cannot be located
// is reported; every later failure is always reported.
// 0 loaded; -1 not located; -2 damaged pack entry; -3 open, read or memory failure.
int LoadWholeFile(FileRecord* record, const char* name, uint8_t report, uint8_t resolve);

// Locates a loose file: 1 when it opens for reading (fileType from the extension when setType is given),
// else 0.
int FindLooseFile(FileRecord* record, const char* name, uint8_t setType);
