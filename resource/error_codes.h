// Error numbers whose lowest reporter is resource/: the whole-file loader, the pack index and scan, and
// the media locator. After each, what its text names.
#pragma once
#include <cstdint>

constexpr int32_t ERR_PSD_IMAGE = 100220;              // file name
constexpr int32_t ERR_FILE_UNREADABLE = 104010;        // file name
constexpr int32_t ERR_NO_MEMORY_TO_LOAD = 104030;      // file name (empty for a buffer of no file)
constexpr int32_t ERR_FILE_MISSING = 104060;           // file name
constexpr int32_t ERR_PACK_DAMAGED_FILE = 104100;      // pack path, file name
constexpr int32_t ERR_TOO_MANY_PACK_FOLDERS = 104110;
constexpr int32_t ERR_PACK_FOLDERS_TOO_DEEP = 104111;
constexpr int32_t ERR_PACK_LAYOUT = 104120;            // pack path
constexpr int32_t ERR_TOO_MANY_PACKS = 104130;         // the limit
constexpr int32_t ERR_TOO_MANY_PACK_ENTRIES = 104140;  // the limit
constexpr int32_t ERR_DUPLICATE_PACK_ENTRY = 104150;   // file name
constexpr int32_t ERR_NO_MEMORY_TO_INFLATE = 106010;   // file name
constexpr int32_t ERR_INFLATE_BUFFER = 900040;         // file name
constexpr int32_t ERR_PACK_UNOPENED = 901040;          // pack path
