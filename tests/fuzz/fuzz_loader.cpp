// Fuzzes the whole-file loader over its three non-pack sources. The first byte chooses where the rest
// lies: a loose file on disk, the compiler's in-memory files, or a preload bank; the second chooses the
// name's letter case, so lookups without regard to ASCII case are exercised. The file is located by
// name and loaded whole, and the bytes must come back unchanged.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "resource/loader.h"
#include "resource/memory_sources.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzGame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    const uint8_t source = data[0] % 3;
    const bool upper = data[1] & 1;
    data += 2;
    size -= 2;
    FuzzResetReports();
    const char* stored = "sub\\file.dat";
    const char* asked = upper ? "SUB\\FILE.DAT" : "sub\\file.dat";
    CompilerFileEntry entry;
    CompilerFileEntry* table[1] = {&entry};
    FuzzRemove("sub\\file.dat");
    if (source == 0) {
        FuzzWrite(stored, data, size);
        asked = stored;  // disk names are as given
    } else if (source == 1) {
        entry.name = stored;
        entry.size = int32_t(size);
        entry.data = data;
        g_compilerFiles = table;
        g_compilerFileCount = 1;
    } else {
        PreloadEntry& e = g_preloadBanks[1].entries[0];
        e.name = stored;
        e.data.assign(data, data + size);
        e.size = int32_t(size);
        e.fileType = FILE_TYPE_UNKNOWN;
        g_preloadBanks[1].count = 1;
    }
    FileRecord record;
    const int result = LoadWholeFile(&record, asked, 1, 1);
    if (result != 0 || record.data.size() != size || (size && std::memcmp(record.data.data(), data, size) != 0))
        std::abort();
    g_compilerFiles = nullptr;
    g_compilerFileCount = 0;
    g_preloadBanks[1].count = 0;
    g_preloadBanks[1].entries[0] = PreloadEntry{};
    return 0;
}
