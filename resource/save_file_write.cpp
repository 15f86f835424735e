// Writing the pending slots into a save file: the new file's bytes are those the three cases give (a new
// file; the new records appended; the file rewritten in record order with the pending records in the
// places of the old ones of their slots), built in a temporary beside the file and renamed over it.
#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

#include "common/le_load.h"
#include "core/error_codes.h"
#include "core/errors.h"
#include "core/startup.h"
#include "resource/save_slots.h"

namespace {

// One record of the new file: from a pending slot, or bytes of the old file.
struct NewRecord {
    uint32_t slot = 0;
    const uint8_t* oldBytes = nullptr;  // NULL: the pending slot's record
    uint64_t oldLength = 0;
};

struct NewFile {
    uint8_t head[SAVE_TABLE_OFFSET] = {};  // magic, version, count, table size
    uint32_t table[SAVE_SLOT_COUNT] = {};
    std::vector<NewRecord> records;
};

uint64_t PendingRecordLength(uint32_t slot) { return 4 + uint64_t(g_pendingSaveSlots[slot - 1].size); }

bool Pending(uint32_t slot) { return g_pendingSaveSlots[slot - 1].size > 0; }

SaveWriteResult Report(int32_t code)
{
    ReportErrorAtLine(code, 1);
    return SAVE_WRITE_REPORTED;
}

// Gives every record its offset from `at` on, in order, and enters the pending ones (and, with
// `allSlots`, every one) into the table. false when an offset passes the format's 32 bits.
bool PlaceRecords(NewFile& file, uint64_t at, size_t from, bool allSlots)
{
    for (size_t n = from; n < file.records.size(); n++) {
        const NewRecord& r = file.records[n];
        if (at > UINT32_MAX) return false;
        if (allSlots || !r.oldBytes) file.table[r.slot - 1] = uint32_t(at);
        at += r.oldBytes ? r.oldLength : PendingRecordLength(r.slot);
    }
    return true;
}

// The pending slots not in `used`, in slot order, as records after the others: how many.
uint32_t AddRemainingPending(NewFile& file, const std::vector<uint8_t>& used)
{
    uint32_t added = 0;
    for (uint32_t slot = 1; slot <= uint32_t(SAVE_SLOT_COUNT); slot++)
        if (Pending(slot) && !used[slot - 1]) {
            file.records.push_back({slot, nullptr, 0});
            added++;
        }
    return added;
}

void StoreU32(uint8_t* at, uint32_t v)
{
    for (int i = 0; i < 4; i++) at[i] = uint8_t(v >> (8 * i));
}

// The old records walked from 4112 to the end, each pending one's place taken by its pending record
// (once per slot): false when a record passes the end or names a slot outside 1..1024.
bool WalkOldRecords(NewFile& file, const uint8_t* old, uint64_t size, std::vector<uint8_t>& used)
{
    for (uint64_t at = SAVE_RECORDS_OFFSET; at < size;) {
        if (size - at < SAVE_RECORD_HEADER_BYTES) return false;
        const uint32_t slot = LoadU32Le(old + at);
        const uint64_t length = SAVE_RECORD_HEADER_BYTES + uint64_t(LoadU32Le(old + at + 8));
        if (slot < 1 || slot > uint32_t(SAVE_SLOT_COUNT) || length > size - at) return false;
        if (Pending(slot) && !used[slot - 1]) {
            used[slot - 1] = 1;
            file.records.push_back({slot, nullptr, 0});
        } else {
            file.records.push_back({slot, old + at, length});
        }
        at += length;
    }
    return true;
}

int WriteNewFile(const std::string& path, const NewFile& file, const uint8_t* tail, uint64_t tailSize,
                 FileError* error)
{
    AtomicWriteStream stream;
    if (FilesAtomicBegin(path, stream, error) != 0) return -1;
    if (WriteSaveBytes(stream, file.head, sizeof file.head, error) != 0) return -1;
    for (uint32_t entry : file.table)
        if (WriteSaveU32(stream, entry, error) != 0) return -1;
    if (tailSize > 0 && WriteSaveBytes(stream, tail, size_t(tailSize), error) != 0) return -1;
    for (const NewRecord& r : file.records) {
        if (r.oldBytes) {
            if (WriteSaveBytes(stream, r.oldBytes, size_t(r.oldLength), error) != 0) return -1;
            continue;
        }
        const PendingSaveSlot& pending = g_pendingSaveSlots[r.slot - 1];
        if (WriteSaveU32(stream, r.slot, error) != 0 ||
            WriteSaveBytes(stream, pending.buffer.get(), size_t(pending.size), error) != 0)
            return -1;
    }
    return FilesAtomicCommit(stream, error);
}

SaveWriteResult WriteFresh(const std::string& path, FileError* error)
{
    NewFile file;
    StoreU32(file.head, SAVE_MAGIC);
    StoreU32(file.head + 4, SAVE_VERSION);
    const uint32_t count = AddRemainingPending(file, std::vector<uint8_t>(SAVE_SLOT_COUNT, 0));
    StoreU32(file.head + 8, count);
    StoreU32(file.head + 12, SAVE_SLOT_COUNT);
    if (!PlaceRecords(file, SAVE_RECORDS_OFFSET, 0, false)) return Report(ERR_OUT_OF_MEMORY);
    MakeSaveFolder();
    return WriteNewFile(path, file, nullptr, 0, error) == 0 ? SAVE_WRITE_DONE : SAVE_WRITE_FAILED;
}

// The file holds `old` (size bytes, its start checked).
SaveWriteResult WriteMerged(const std::string& path, const uint8_t* old, uint64_t size, FileError* error)
{
    NewFile file;
    std::memcpy(file.head, old, sizeof file.head);
    for (int s = 0; s < SAVE_SLOT_COUNT; s++) file.table[s] = LoadU32Le(old + SAVE_TABLE_OFFSET + 4 * s);
    bool inFile = false;
    for (uint32_t slot = 1; slot <= uint32_t(SAVE_SLOT_COUNT); slot++) inFile = inFile || (Pending(slot) && file.table[slot - 1]);
    std::vector<uint8_t> used(SAVE_SLOT_COUNT, 0);
    const uint32_t count = LoadU32Le(old + 8);
    if (!inFile) {
        // Append: the old records stay where they are, the new ones follow.
        const uint32_t added = AddRemainingPending(file, used);
        StoreU32(file.head + 8, count + added);
        StoreU32(file.head + 12, SAVE_SLOT_COUNT);
        if (!PlaceRecords(file, size, 0, false)) return Report(ERR_OUT_OF_MEMORY);
        const int written = WriteNewFile(path, file, old + SAVE_RECORDS_OFFSET, size - SAVE_RECORDS_OFFSET, error);
        return written == 0 ? SAVE_WRITE_DONE : SAVE_WRITE_FAILED;
    }
    // Rewrite: every record at its new place; the count grows by the pending slots added at the end.
    if (!WalkOldRecords(file, old, size, used)) return Report(ERR_SAVE_DAMAGED);
    const uint32_t added = AddRemainingPending(file, used);
    if (added) StoreU32(file.head + 8, count + added);
    if (!PlaceRecords(file, SAVE_RECORDS_OFFSET, 0, true)) return Report(ERR_OUT_OF_MEMORY);
    return WriteNewFile(path, file, nullptr, 0, error) == 0 ? SAVE_WRITE_DONE : SAVE_WRITE_FAILED;
}

}  // namespace

int WriteSaveU32(AtomicWriteStream& stream, uint32_t value, FileError* error)
{
    uint8_t bytes[4];
    StoreU32(bytes, value);
    return FilesAtomicWrite(stream, bytes, sizeof bytes, error);
}

int WriteSaveBytes(AtomicWriteStream& stream, const void* data, size_t size, FileError* error)
{
    return FilesAtomicWrite(stream, data, size, error);
}

void MakeSaveFolder()
{
    std::string folder = std::string(g_projectFolder) + g_saveFolderPrefix;
    FilesMakeFolder(folder);
}

SaveWriteResult WriteSaveFile(const std::string& path, FileError* error)
{
    FileError opened;
    FileHandle file = FilesOpenRegular(path, &opened);
    SaveWriteResult result = SAVE_WRITE_DONE;
    if (!file) {
        if (opened.nativeErrno != ENOENT) {
            if (error) *error = opened;
            return SAVE_WRITE_FAILED;
        }
        result = WriteFresh(path, error);
    } else {
        const int64_t size = FilesSize(file);
        if (size < 0) {
            if (error) *error = FilesErrorOf(EIO);
            return SAVE_WRITE_FAILED;
        }
        std::unique_ptr<uint8_t[]> old(new (std::nothrow) uint8_t[size_t(size) + 1]);
        if (!old) return Report(ERR_OUT_OF_MEMORY);
        if (FilesReadAt(file, 0, old.get(), size_t(size), error) != 0) return SAVE_WRITE_FAILED;
        FilesClose(file);
        if (int32_t code = CheckSaveFileStart(old.get(), uint64_t(size))) return Report(code);
        result = WriteMerged(path, old.get(), uint64_t(size), error);
    }
    if (result == SAVE_WRITE_DONE) FreeSaveSlotBuffers(-1);
    return result;
}
