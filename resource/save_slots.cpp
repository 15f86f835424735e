// The pending memory slots of save data: building one (the record's header and its payload compressed
// at level 1) and freeing them.
#include "resource/save_slots.h"

#include <zlib.h>

#include <climits>
#include <new>

#include "core/errors.h"

PendingSaveSlot g_pendingSaveSlots[SAVE_SLOT_COUNT];

namespace {

SaveCompressAlloc g_compressAlloc = nullptr;
SaveCompressFree g_compressFree = nullptr;

// Compresses the pieces in order into `out` (capacity bytes) as compress2 at level 1 would: its size, or
// -1 with *memory set when zlib ran out of memory.
int64_t DeflatePieces(const SavePayloadPart* parts, size_t partCount, uint8_t* out, uint64_t capacity, bool* memory)
{
    z_stream stream{};
    stream.zalloc = g_compressAlloc;
    stream.zfree = g_compressFree;
    int status = deflateInit(&stream, 1);
    if (status != Z_OK) {
        *memory = status == Z_MEM_ERROR;
        return -1;
    }
    stream.next_out = out;
    stream.avail_out = uInt(capacity);
    status = Z_OK;
    for (size_t n = 0; n < partCount && status == Z_OK; n++) {
        const uint8_t* data = parts[n].data;
        for (size_t left = parts[n].size; left > 0 && status == Z_OK;) {
            const size_t piece = left < UINT_MAX ? left : UINT_MAX;
            stream.next_in = const_cast<Bytef*>(data);
            stream.avail_in = uInt(piece);
            status = deflate(&stream, Z_NO_FLUSH);
            // The output has room for zlib's bound, so each call takes its whole input.
            if (stream.avail_in != 0 && status == Z_OK) status = Z_BUF_ERROR;
            data += piece;
            left -= piece;
        }
    }
    if (status == Z_OK) status = deflate(&stream, Z_FINISH);
    const int64_t size = int64_t(stream.total_out);
    *memory = status == Z_MEM_ERROR;
    deflateEnd(&stream);
    return status == Z_STREAM_END ? size : -1;
}

}  // namespace

void FreeSaveSlotBuffers(int32_t slot)
{
    if (slot == -1) {
        for (PendingSaveSlot& pending : g_pendingSaveSlots) pending = PendingSaveSlot{};
    } else if (slot >= 0 && slot < SAVE_SLOT_COUNT && g_pendingSaveSlots[slot].size > 0) {
        g_pendingSaveSlots[slot] = PendingSaveSlot{};
    }
}

void PatchSaveSlotU32(uint8_t* buffer, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; i++) buffer[offset + size_t(i)] = uint8_t(value >> (8 * i));
}

void SetSaveCompressAllocator(SaveCompressAlloc alloc, SaveCompressFree release)
{
    g_compressAlloc = alloc;
    g_compressFree = release;
}

SaveBuildResult SerializeSaveSlot(int32_t slot, uint8_t kind, const SavePayloadPart* parts, size_t partCount,
                                  int64_t estimate)
{
    uint64_t raw = 0;
    for (size_t n = 0; n < partCount; n++) raw += parts[n].size;
    // The record's sizes are 32 bits wide, and the slot's used size an i32.
    const uint64_t bound = SAVE_PENDING_HEADER_BYTES + uint64_t(compressBound(uLong(raw)));
    if (raw > UINT32_MAX || bound > uint64_t(INT32_MAX)) return SAVE_BUILD_TOO_LARGE;
    uint64_t capacity = estimate > 0 ? uint64_t(estimate) / 2 * 3 + uint64_t(estimate) % 2 : 0;
    if (capacity > uint64_t(INT32_MAX)) capacity = uint64_t(INT32_MAX);
    if (capacity < bound) capacity = bound;
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[capacity]);
    if (!buffer) return SAVE_BUILD_NO_MEMORY;
    uint8_t* b = buffer.get();
    b[0] = kind;
    b[1] = SAVE_FORMAT;
    b[2] = b[3] = 0;
    PatchSaveSlotU32(b, 4, 0);
    PatchSaveSlotU32(b, 8, 0);
    bool memory = false;
    const int64_t packed = DeflatePieces(parts, partCount, b + SAVE_PENDING_HEADER_BYTES,
                                         capacity - SAVE_PENDING_HEADER_BYTES, &memory);
    if (packed < 0) {
        if (memory) ShowMessageBoxF(nullptr, "Compress Error.");
        return SAVE_BUILD_COMPRESS;
    }
    PatchSaveSlotU32(b, 4, uint32_t(packed));
    PatchSaveSlotU32(b, 8, uint32_t(raw));
    g_pendingSaveSlots[slot - 1].buffer = std::move(buffer);
    g_pendingSaveSlots[slot - 1].size = int32_t(SAVE_PENDING_HEADER_BYTES + uint64_t(packed));
    return SAVE_BUILD_DONE;
}
