// Filling the preload banks: the file command's preloads, newest entry last.
#include <mutex>
#include <utility>

#include "core/startup.h"
#include "resource/loader.h"
#include "resource/memory_sources.h"

// Closes the gap by moving later entries down one, but leaves count alone: with count 4 and n 1,
// entries 2 and 3 move to 1 and 2, and slot 3 is left for the caller to fill.
void RemoveBankEntry(int bank, int32_t n)
{
    PreloadBank& b = g_preloadBanks[bank];
    b.entries[n].name.clear();
    for (int32_t i = n; i + 1 < b.count; i++) b.entries[i] = std::move(b.entries[i + 1]);
}

int PreloadIntoBank(int bank, const char* name, uint8_t kind)
{
    FileRecord record;
    char found[MAX_FILE_NAME_BYTES];
    const int located = LocateMediaFile(&record, found, name, kind);
    if (located < 0) return -1;
    if (located > 0) return 0;
    PreloadBank& b = g_preloadBanks[bank];
    if (record.source == FILE_SOURCE_CACHE && record.cacheBank == bank) {
        std::lock_guard<std::mutex> lock(g_engineLock);
        // The entry is moved out first because RemoveBankEntry clears and overwrites its slot.
        // Putting it back last makes it the newest, furthest from being dropped.
        PreloadEntry kept = std::move(b.entries[record.cacheSlot]);
        RemoveBankEntry(bank, record.cacheSlot);
        b.entries[b.count - 1] = std::move(kept);
        return 0;
    }
    // The load runs before the lock is taken, and a failure leaves the bank as it was.
    if (LoadWholeFile(&record, found, 1, 0) != 0) return -1;
    PreloadEntry entry;
    entry.name = found;
    entry.size = record.size;
    entry.fileType = record.fileType;
    entry.data = std::move(record.data);
    std::lock_guard<std::mutex> lock(g_engineLock);
    // A full bank drops entry 0, the oldest, and count stays at PRELOAD_BANK_SLOTS.
    if (b.count >= PRELOAD_BANK_SLOTS) {
        b.entries[0].data.clear();
        RemoveBankEntry(bank, 0);
        b.entries[PRELOAD_BANK_SLOTS - 1] = std::move(entry);
    } else {
        b.entries[b.count++] = std::move(entry);
    }
    return 0;
}
