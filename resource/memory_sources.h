// The two in-memory sources of the whole-file loader: the preload banks that the file command fills and
// the files the script compiler hands over in development runs. Both start empty.
//
// Threads: the script thread is the only writer of the banks, and it changes them only while holding
// g_engineLock, which the sound thread holds for each whole pass of its loop; so a lookup and the copy
// that follows it never see a bank change under them on either thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct FileRecord;

// One file handed over by the script compiler; name and data point into the engine's copy of its block.
struct CompilerFileEntry {
    const char* name = nullptr;
    int32_t size = 0;
    const uint8_t* data = nullptr;
};
// A table of g_compilerFileCount entry pointers; null when nothing was handed over.
extern CompilerFileEntry** g_compilerFiles;
extern int32_t g_compilerFileCount;

constexpr int PRELOAD_BANK_COUNT = 4;
constexpr int PRELOAD_BANK_SLOTS = 512;

struct PreloadEntry {
    std::string name;           // the name it was located under, with its extension
    std::vector<uint8_t> data;  // the whole file, owned by the bank
    int32_t size = 0;
    int32_t fileType = 0;
};
// Entries in preload order, oldest first.
struct PreloadBank {
    PreloadEntry entries[PRELOAD_BANK_SLOTS];
    int32_t count = 0;
};
extern PreloadBank g_preloadBanks[PRELOAD_BANK_COUNT];

// Locates the name as an image (kind 0) or a sound (kind 1) and keeps the whole file as bank's newest
// entry: an entry of the same bank is moved to the end without reading it again; otherwise the file is
// loaded (outside g_engineLock) and appended, evicting the oldest entry of a full bank. The bank changes
// inside g_engineLock. 0 (also when nothing was found), or -1 when the locator or the load failed.
int PreloadIntoBank(int bank, const char* name, uint8_t kind);
// Takes entry n out of the bank: its name goes, entries n + 1 .. count - 1 move down by one; the count and
// entry n's data are the caller's to settle.
void RemoveBankEntry(int bank, int32_t n);

// Banks 0 to 3, each from its oldest entry, names compared without regard to ASCII case: 4 on a hit
// (source, cacheBank, cacheSlot and fileType set), else 0.
int FindInRegisteredNames(FileRecord* record, const char* name);
// The compiler's files in table order: 3 on a hit (source and compilerFile set), else 0.
int FindInMemoryFiles(FileRecord* record, const char* name);
