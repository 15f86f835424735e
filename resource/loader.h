// Whole-file loading: a file located by name in the preload banks, the compiler's files, the packs or on
// disk is read into one buffer that the caller owns; the resource locator finds images and sounds by name
// and the configured extension order.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct PackStream;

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

// The name buffers of the loader and the locator hold a name and its NUL in this many bytes; a longer name
// is refused (ERROR_PATH_TOO_LONG), never cut.
constexpr size_t MAX_FILE_NAME_BYTES = 264;

// The report flag of LoadWholeFile: 0 a file that cannot be located is not reported, 1 it is; with
// LOAD_REPORT_NONE nothing at all is reported and the results stay the same (the sound thread's loads).
constexpr uint8_t LOAD_REPORT_NONE = 2;

// A located file and, after loading, its bytes.
struct FileRecord {
    int32_t size = 0;            // bytes in data after a successful load
    std::vector<uint8_t> data;   // the whole file; belongs to the caller
    uint8_t source = FILE_SOURCE_NONE;
    uint8_t fileType = FILE_TYPE_UNKNOWN;
    int32_t packEntry = 0;       // index in g_packIndex (pack)
    int32_t packNumber = 0;      // number in g_packFiles (pack)
    int32_t entryHeaderPos = 0;  // pack-relative position of the entry's compression byte (pack)
    int32_t compilerFile = 0;    // index in g_compilerFiles (compiler)
    int32_t cacheBank = 0;       // preload bank 0..3 (cache)
    int32_t cacheSlot = 0;       // slot in that bank (cache)
};

// Loads a file whole. With `resolve` set the record is located by `name` first (the name as given:
// callers pass lower-case paths); without it the record must already be located and `name` serves in
// messages. `report` decides whether a file that cannot be located is reported; every later failure is
// reported, except with LOAD_REPORT_NONE.
// 0 loaded; -1 not located; -2 damaged pack entry; -3 open, read or memory failure, or no source.
int LoadWholeFile(FileRecord* record, const char* name, uint8_t report, uint8_t resolve);

// Locates a file by name in the four sources in order: the preload banks, the compiler's files, then disk
// and packs (packs first when they are appended to the executable). The first nonzero answer ends the
// search and is returned: 4, 3, 2 or 1 located, 0 nowhere, -2 a pack could not be opened.
int LocateInSources(FileRecord* record, const char* name, uint8_t setType);

// Locates a loose file: 1 when a regular file of that name opens for reading (fileType from the extension
// when setType is given), else 0.
int FindLooseFile(FileRecord* record, const char* name, uint8_t setType);

// Finds an image (kind 0) or sound (kind 1) by name and extension order, leaving the record located and
// the name found (or the last one tried) in `outName` (MAX_FILE_NAME_BYTES). 0 found, 1 not found, -1 a
// pack could not be opened, the kind is unknown or the name is refused.
int LocateMediaFile(FileRecord* record, char* outName, const char* name, uint8_t kind);

// Checks the data against its Adler-32 and repairs one damaged 1024-byte block from the trailer that
// follows the entry's stored bytes (the stream stands at its first byte). Changes only `data`.
// 0 it matched, 1 repaired, -1 not repairable.
int RepairPackEntry(PackStream* stream, uint8_t* data, int32_t length, uint32_t expectedAdler, const char* name);

// A located PSD image: loaded, dropped and refused with 100220 (at the script line). Always -1.
int RejectPsdImage(FileRecord* record, const char* name);
