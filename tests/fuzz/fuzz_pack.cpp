// Fuzzes the pack reader and the whole-file loader's pack path. The input is a name, a NUL, then the
// bytes of data.opf in the game folder: the index is built from the folder, and when it builds, the named
// file and a few fixed names are located and loaded (stored, inflated, checked and repaired entries),
// then loaded again from scratch, which must give the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "resource/loader.h"
#include "resource/pack_index.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzGame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const void* nul = std::memchr(data, 0, size);
    if (!nul) return 0;
    const size_t nameLength = size_t(static_cast<const uint8_t*>(nul) - data);
    if (nameLength >= MAX_FILE_NAME_BYTES) return 0;
    const std::string name(reinterpret_cast<const char*>(data), nameLength);
    const uint8_t* pack = data + nameLength + 1;
    const size_t packSize = size - nameLength - 1;
    FuzzResetReports();
    FuzzWrite("data.opf", pack, packSize);
    if (BuildPackIndex() != 0) return 0;
    for (const char* n : {name.c_str(), "a.txt", "image.bmp", "ovbin\\ove.obn"}) {
        if (!*n) continue;
        FileRecord record;
        if (LocateInSources(&record, n, 1) <= 0) continue;
        const int result = LoadWholeFile(&record, n, 1, 0);
        if (result == 0 && size_t(record.size) != record.data.size()) std::abort();
        if (result == 0) {
            FileRecord again;
            if (LoadWholeFile(&again, n, 1, 1) != 0 || again.data != record.data) std::abort();
        }
    }
    return 0;
}
