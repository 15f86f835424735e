// Save data: the memory slots that hold saves not yet written, and the writer that merges them into a
// save file. A pending slot holds one complete record without its leading slot field (kind, format, two
// zero bytes, compressed size C, raw size R, the compressed payload): 12 + C bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "resource/save_format.h"

struct PendingSaveSlot {
    std::unique_ptr<uint8_t[]> buffer;
    int32_t size = 0;  // used bytes; 0 = the slot is not pending
};
// Slot s (1..1024) at index s - 1.
extern PendingSaveSlot g_pendingSaveSlots[SAVE_SLOT_COUNT];

// Frees pending memory slot n + 1 (n = 0..1023, when it is pending), or all of them for -1.
void FreeSaveSlotBuffers(int32_t slot);

// One piece of a payload: the payload is the pieces in order.
struct SavePayloadPart {
    const uint8_t* data;
    size_t size;
};
// What building a pending slot ends with.
enum SaveBuildResult {
    SAVE_BUILD_DONE = 0,
    SAVE_BUILD_NO_MEMORY = 1,  // the slot's buffer cannot be had (report 100010)
    SAVE_BUILD_TOO_LARGE = 2,  // the record does not fit the format's 32-bit sizes (report 100010)
    SAVE_BUILD_COMPRESS = 3,   // zlib failed; for lack of memory it showed "Compress Error."
};
// Builds pending slot `slot` (1..1024, not pending) of the kind from the payload: a buffer of 1.5 times
// `estimate` (EstimateSaveSlotSize), or more when zlib's bound needs it, then the 12 header bytes and the
// payload compressed at level 1, the sizes patched in afterwards. After a failure the slot is not pending.
SaveBuildResult SerializeSaveSlot(int32_t slot, uint8_t kind, const SavePayloadPart* parts, size_t partCount,
                                  int64_t estimate);
// Writes a little-endian u32 into a slot buffer at the offset.
void PatchSaveSlotU32(uint8_t* buffer, size_t offset, uint32_t value);
// Test seam: the allocator zlib's compressor uses (NULL: zlib's own), so that tests can make it fail.
using SaveCompressAlloc = void* (*)(void* opaque, unsigned items, unsigned size);
using SaveCompressFree = void (*)(void* opaque, void* address);
void SetSaveCompressAllocator(SaveCompressAlloc alloc, SaveCompressFree release);

// Writes to a save file's stream: a u32, and bytes. 0, or -1 with the reason in *error.
int WriteSaveU32(AtomicWriteStream& stream, uint32_t value, FileError* error);
int WriteSaveBytes(AtomicWriteStream& stream, const void* data, size_t size, FileError* error);
// Makes the folder of the save files under the project folder; a failure is left to the file's write.
void MakeSaveFolder();

// What writing the pending slots into a file ends with.
enum SaveWriteResult {
    SAVE_WRITE_DONE = 0,
    SAVE_WRITE_FAILED = 1,     // a read, a write, the flush or the rename failed: *error says why
    SAVE_WRITE_REPORTED = -1,  // refused after a report (108030, 108040, 900000, 100010)
};
// Writes every pending slot into the save file at the logical path and frees them: a new file when
// there is none; the new records appended when no pending slot is in the file already; else the file
// rewritten in record order, each pending record in the place of the old one of its slot, the rest after.
// The new file is built in a temporary and renamed over the old one, which is untouched until then;
// after a failure the pending slots stay and no temporary is left.
SaveWriteResult WriteSaveFile(const std::string& path, FileError* error);
