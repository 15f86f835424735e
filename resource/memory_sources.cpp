/*
 * Walks the preload banks or the compiler's table in order and, at the first equal name, writes
 * only the entry's place into the caller's FileRecord, copying no file bytes and leaving the
 * record untouched on a miss.
 */
#include "resource/memory_sources.h"

#include "resource/loader.h"
#include "resource/names.h"

CompilerFileEntry** g_compilerFiles = nullptr;
int32_t g_compilerFileCount = 0;
PreloadBank g_preloadBanks[PRELOAD_BANK_COUNT];

int FindInRegisteredNames(FileRecord* record, const char* name)
{
    for (int bank = 0; bank < PRELOAD_BANK_COUNT; bank++) {
        const PreloadBank& b = g_preloadBanks[bank];
        for (int32_t slot = 0; slot < b.count && slot < PRELOAD_BANK_SLOTS; slot++) {
            if (!EqualNamesNoCase(b.entries[slot].name, name)) continue;
            record->source = FILE_SOURCE_CACHE;
            record->cacheBank = bank;
            record->cacheSlot = slot;
            record->fileType = uint8_t(b.entries[slot].fileType);
            return 4;
        }
    }
    return 0;
}

int FindInMemoryFiles(FileRecord* record, const char* name)
{
    if (!g_compilerFiles) return 0;
    for (int32_t i = 0; i < g_compilerFileCount; i++) {
        const CompilerFileEntry* e = g_compilerFiles[i];
        // Null entries and entries without a name are passed over but still counted, so
        // compilerFile remains the position in the table.
        if (!e || !e->name || !EqualNamesNoCase(e->name, name)) continue;
        record->source = FILE_SOURCE_COMPILER;
        record->compilerFile = i;
        return 3;
    }
    return 0;
}
