/*
 * Finds a named file in one of several sources and reads it whole into a FileRecord. LoadWholeFile
 * drives this: LocateInSources settles the source and the place within it, then a switch picks the
 * loader that fetches the bytes. A pack entry goes through LoadPackEntry and LoadEntryFrom and,
 * when compressed, LoadZlibEntry; the memory sources end in CopyIntoRecord. The lookup and the
 * load are separate steps joined only by the record's fields, so a record located earlier can be
 * loaded later.
 */
#include "resource/loader.h"

#include <zlib.h>

#include <climits>
#include <new>
#include <string_view>

#include "core/errors.h"
#include <cstring>
#include "core/startup.h"
#include "resource/error_codes.h"
#include "resource/memory_sources.h"
#include "resource/names.h"
#include "resource/pack_index.h"
#include "resource/pack_stream.h"

namespace {

// Reports unless the caller asked for silence; the result is the caller's to return.
template <class... A>
void LoaderReport(uint8_t report, int32_t code, const A&... args)
{
    if (report != LOAD_REPORT_NONE) ReportErrorF(code, 1, args...);
}

uint8_t TypeFromExtension(std::string_view name)
{
    static const struct {
        const char* ext;
        uint8_t type;
    } TYPES[] = {
        {".bmp", FILE_TYPE_BMP}, {".png", FILE_TYPE_PNG}, {".jpg", FILE_TYPE_JPG}, {".gif", FILE_TYPE_GIF},
        {".psd", FILE_TYPE_PSD}, {".wav", FILE_TYPE_WAV}, {".ogg", FILE_TYPE_OGG},
    };
    for (const auto& t : TYPES)
        if (HasSuffixNoCase(name, t.ext)) return t.type;
    return FILE_TYPE_UNKNOWN;
}

// Sizes the buffer without throwing. false when it cannot be had.
bool Allocate(std::vector<uint8_t>& buffer, size_t size)
{
    // Only bad_alloc is caught. Callers hold the size to INT32_MAX at most before they come here.
    try {
        buffer.resize(size);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

int LoadLooseFile(FileRecord* record, const char* name, uint8_t report)
{
    PackStream s;
    if (OpenLooseStream(&s, name) != 0) {
        LoaderReport(report, ERR_FILE_UNREADABLE, name);
        return -3;
    }
    int64_t length = GetFileLength(&s);
    // The record keeps its size as int32_t, so a longer file is refused before any memory is asked
    // for.
    if (length < 0 || length > INT32_MAX) {
        ClosePackStream(&s);
        LoaderReport(report, ERR_FILE_UNREADABLE, name);
        return -3;
    }
    if (!Allocate(record->data, size_t(length))) {
        ClosePackStream(&s);
        LoaderReport(report, ERR_NO_MEMORY_TO_LOAD, name);
        return -3;
    }
    int read = ReadPackBytes(&s, record->data.data(), size_t(length));
    ClosePackStream(&s);
    if (read != 0) {
        record->data.clear();
        return -3;
    }
    record->size = int32_t(length);
    return 0;
}

// Deflate turns one stored byte into at most about 1032 raw bytes; a zlib entry whose raw size lies
// beyond that (plus the room of a small stream) cannot be whole.
constexpr uint64_t DEFLATE_MAX_RATIO = 1032;
constexpr uint64_t DEFLATE_RATIO_MARGIN = 1024;

bool RawSizeFitsStored(const PackDirectoryEntry& t)
{
    // The product is taken in 64 bits because 4,200,000 stored bytes × 1032 already exceeds 32
    // bits. Example: 10 stored bytes allow a raw size of up to 10 × 1032 + 1024 = 11344; a
    // directory claiming more is rejected before its buffer is allocated.
    return t.compression != PACK_ZLIB || t.rawSize <= uint64_t(t.storedSize) * DEFLATE_MAX_RATIO + DEFLATE_RATIO_MARGIN;
}

// The entry's fields behind its name and type byte.
int ReadEntryTail(PackStream* s, int32_t entryHeaderPos, PackDirectoryEntry* t)
{
    // The position is widened through uint32_t so that one above 2 GB, negative as int32_t, is not
    // sign-extended into a huge offset. A failed seek and a failed read both end as -1.
    int c = SeekPackStream(s, uint64_t(uint32_t(entryHeaderPos))) == 0 ? ReadFileByte(s) : -1;
    if (c < 0) return -1;
    t->compression = uint8_t(c);
    if (ReadPackU32(s, &t->rawSize) || ReadPackU32(s, &t->storedSize) || ReadPackU32(s, &t->dataOffset) ||
        ReadPackU32(s, &t->checksum))
        return -1;
    return 0;
}

// What one inflation gave. A stream that ends before rawSize bytes leaves the rest of the buffer
// unwritten, so it counts as damaged data like a stream that does not decode.
enum InflateResult { INFLATED, INFLATE_DAMAGED, INFLATE_NO_ROOM, INFLATE_FAILED };

// raw must already have the entry's raw size: its size is the room given to zlib and the length
// the result is measured against.
InflateResult InflateEntry(std::vector<uint8_t>& raw, const std::vector<uint8_t>& stored)
{
    uLongf length = uLongf(raw.size());
    int z = uncompress(raw.data(), &length, stored.data(), uLong(stored.size()));
    // uncompress sets length to the bytes it wrote. If 100 were expected and the stream ended well
    // after 60, zlib answers Z_OK but the entry still counts as damaged.
    if (z == Z_OK) return length == raw.size() ? INFLATED : INFLATE_DAMAGED;
    if (z == Z_DATA_ERROR) return INFLATE_DAMAGED;
    if (z == Z_BUF_ERROR) return INFLATE_NO_ROOM;
    return INFLATE_FAILED;
}

// A zlib entry: inflated; when that fails for damaged data or lack of room, the stored bytes are repaired
// from their trailer and inflated once more.
int LoadZlibEntry(FileRecord* record, PackStream* s, const PackDirectoryEntry& t, const char* packPath, const char* name,
                  uint8_t report)
{
    std::vector<uint8_t> stored;
    if (!Allocate(stored, t.storedSize)) {
        LoaderReport(report, ERR_NO_MEMORY_TO_LOAD, name);
        return -3;
    }
    if (ReadPackBytes(s, stored.data(), stored.size()) != 0) {
        LoaderReport(report, ERR_PACK_DAMAGED_FILE, packPath, name);
        return -2;
    }
    InflateResult r = InflateEntry(record->data, stored);
    if (r == INFLATE_DAMAGED || r == INFLATE_NO_ROOM) {
        // The repair works on the stored bytes in place and runs only after a failed inflation, so
        // an intact entry skips that work. Other failures, such as zlib running out of memory, are
        // not retried because changed input would not cure them.
        if (RepairPackEntry(s, stored.data(), int32_t(stored.size()), t.checksum, name) < 0) {
            LoaderReport(report, ERR_PACK_DAMAGED_FILE, packPath, name);
            return -2;
        }
        // The second attempt writes over the same raw buffer from its start, so nothing of the
        // first one needs clearing.
        r = InflateEntry(record->data, stored);
    }
    if (r == INFLATED) return 0;
    if (r == INFLATE_DAMAGED) LoaderReport(report, ERR_PACK_DAMAGED_FILE, packPath, name);
    else if (r == INFLATE_NO_ROOM) LoaderReport(report, ERR_INFLATE_BUFFER, name);
    else LoaderReport(report, ERR_NO_MEMORY_TO_INFLATE, name);
    return -2;
}

int LoadEntryFrom(FileRecord* record, PackStream* s, const char* packPath, const char* name, uint8_t report)
{
    PackDirectoryEntry t;
    if (ReadEntryTail(s, record->entryHeaderPos, &t) != 0) {
        LoaderReport(report, ERR_PACK_DAMAGED_FILE, packPath, name);
        return -2;
    }
    // Settled before the size checks, which know only these two kinds of entry.
    if (t.compression != PACK_STORED && t.compression != PACK_ZLIB) {
        LoaderReport(report, ERR_PACK_UNOPENED, packPath);
        return -3;
    }
    // Sizes and offsets are checked against the pack before anything is allocated or read.
    bool sane = t.rawSize <= uint32_t(INT32_MAX) && t.storedSize <= uint32_t(INT32_MAX) &&
                (t.compression != PACK_STORED || t.rawSize == t.storedSize) && RawSizeFitsStored(t) &&
                uint64_t(t.dataOffset) + t.storedSize <= s->length && SeekPackStream(s, t.dataOffset) == 0;
    if (!sane) {
        LoaderReport(report, ERR_PACK_DAMAGED_FILE, packPath, name);
        return -2;
    }
    // Sized to the full raw length for both kinds: a stored entry is read straight into it, and
    // InflateEntry takes its room from it.
    if (!Allocate(record->data, t.rawSize)) {
        LoaderReport(report, ERR_NO_MEMORY_TO_LOAD, name);
        return -3;
    }
    if (t.compression == PACK_ZLIB) return LoadZlibEntry(record, s, t, packPath, name, report);
    // A stored entry has no inflation to expose damage, so its bytes go through RepairPackEntry
    // with the directory's checksum each time; only a negative result is a failure.
    if (ReadPackBytes(s, record->data.data(), t.rawSize) != 0 ||
        RepairPackEntry(s, record->data.data(), int32_t(t.rawSize), t.checksum, name) < 0) {
        LoaderReport(report, ERR_PACK_DAMAGED_FILE, packPath, name);
        return -2;
    }
    return 0;
}

int LoadPackEntry(FileRecord* record, const char* name, uint8_t report)
{
    if (record->packNumber < 0 || record->packNumber >= g_packFileCount) return -3;
    const char* packPath = g_packFiles[record->packNumber].c_str();
    PackStream s;
    if (OpenPackStream(&s, packPath) != 0) {
        LoaderReport(report, ERR_PACK_UNOPENED, packPath);
        return -3;
    }
    // LoadEntryFrom leaves the stream open on all its returns; it is closed here once, whatever
    // the result.
    int result = LoadEntryFrom(record, &s, packPath, name, report);
    ClosePackStream(&s);
    if (result != 0) {
        // Drops a buffer that may be partly filled, so a failed load leaves no bytes in the
        // record.
        record->data.clear();
        return result;
    }
    record->size = int32_t(record->data.size());
    return 0;
}

int CopyIntoRecord(FileRecord* record, const uint8_t* data, int32_t size, const char* name, uint8_t report)
{
    // A size of 0 is valid even with a null pointer and gives an empty file; a negative size, or
    // bytes promised without a pointer, is refused.
    if (size < 0 || (size > 0 && !data)) return -3;
    if (!Allocate(record->data, size_t(size))) {
        LoaderReport(report, ERR_NO_MEMORY_TO_LOAD, name);
        return -3;
    }
    if (size > 0) std::memcpy(record->data.data(), data, size_t(size));
    record->size = size;
    return 0;
}

int LoadCompilerFile(FileRecord* record, const char* name, uint8_t report)
{
    if (!g_compilerFiles || record->compilerFile < 0 || record->compilerFile >= g_compilerFileCount) return -3;
    const CompilerFileEntry* e = g_compilerFiles[record->compilerFile];
    return e ? CopyIntoRecord(record, e->data, e->size, name, report) : -3;
}

int LoadPreloadSlot(FileRecord* record, const char* name, uint8_t report)
{
    if (record->cacheBank < 0 || record->cacheBank >= PRELOAD_BANK_COUNT) return -3;
    const PreloadBank& bank = g_preloadBanks[record->cacheBank];
    // The slot is held against both the bank's count and the array's fixed length, so a count that
    // is too large cannot lead past the entries.
    if (record->cacheSlot < 0 || record->cacheSlot >= bank.count || record->cacheSlot >= PRELOAD_BANK_SLOTS) return -3;
    const PreloadEntry& e = bank.entries[record->cacheSlot];
    // The cast also catches a negative size: -1 becomes the largest size_t and fails the test.
    if (size_t(e.size) > e.data.size()) return -3;
    return CopyIntoRecord(record, e.data.data(), e.size, name, report);
}

}  // namespace

// Positive when found, 0 when no source has the name, negative when a lookup failed. Each source
// is asked only while the result is still 0, so the first hit wins and a failure ends the search
// too. Registered names and memory files come first; g_packsInExecutable decides whether packs go
// before or after the disk.
int LocateInSources(FileRecord* record, const char* name, uint8_t setType)
{
    int r = FindInRegisteredNames(record, name);
    if (r == 0) r = FindInMemoryFiles(record, name);
    if (r == 0 && g_packsInExecutable) {
        r = FindInPackIndex(record, name);
        if (r == 0) r = FindLooseFile(record, name, setType);
    } else if (r == 0) {
        r = FindLooseFile(record, name, setType);
        if (r == 0) r = FindInPackIndex(record, name);
    }
    return r;
}

int FindLooseFile(FileRecord* record, const char* name, uint8_t setType)
{
    PackStream s;
    if (OpenLooseStream(&s, name) != 0) return 0;
    // Opening serves only as the existence test; LoadLooseFile opens the file again to read it.
    ClosePackStream(&s);
    record->source = FILE_SOURCE_DISK;
    if (setType) record->fileType = TypeFromExtension(name);
    return 1;
}

int LoadWholeFile(FileRecord* record, const char* name, uint8_t report, uint8_t resolve)
{
    // With resolve 0 the record must already hold the source and its position from an earlier
    // lookup; otherwise both are looked up afresh here.
    if (resolve) {
        record->source = FILE_SOURCE_NONE;
        record->fileType = FILE_TYPE_UNKNOWN;
        int r = LocateInSources(record, name, 0);
        if (r <= 0) {
            // A report of 0 keeps a missing file silent, yet the loaders below still report a
            // failed load; LOAD_REPORT_NONE silences both.
            if (report != 0 && report != LOAD_REPORT_NONE)
                ReportErrorF(r == -2 ? ERR_PACK_UNOPENED : ERR_FILE_MISSING, 1, name);
            return -1;
        }
    }
    switch (record->source) {
    case FILE_SOURCE_DISK: return LoadLooseFile(record, name, report);
    case FILE_SOURCE_PACK: return LoadPackEntry(record, name, report);
    case FILE_SOURCE_COMPILER: return LoadCompilerFile(record, name, report);
    case FILE_SOURCE_CACHE: return LoadPreloadSlot(record, name, report);
    default: return -3;
    }
}
