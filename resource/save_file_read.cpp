// Save files read: the file-name rule, the checks of a file's start, and the read of one slot (its
// table entry, its record header and its compressed payload), with every offset and size checked
// against the file before anything is allocated.
#include <zlib.h>

#include <cstring>
#include <new>

#include "common/le_load.h"
#include "core/errors.h"
#include "core/sjis.h"
#include "resource/names.h"
#include "resource/save_format.h"

const char g_saveFolderPrefix[] = "save\\";

namespace {

// '/' becomes '\' outside double-byte characters; true when the text then holds a '\'.
bool UnifySeparators(std::string& name)
{
    bool separator = false;
    for (size_t i = 0; i < name.size(); i++) {
        // In Shift-JIS the second byte of a character can have the value of '\', so both bytes are
        // stepped over; otherwise such a name would count as holding a folder.
        if (IsSjisLeadByte(name[i]) && i + 1 < name.size()) {
            i++;
            continue;
        }
        if (name[i] == '/') name[i] = '\\';
        separator = separator || name[i] == '\\';
    }
    return separator;
}

SaveReadResult Refuse(int32_t code)
{
    ReportErrorAtLine(code, 1);
    return SAVE_READ_REPORTED;
}

SaveReadResult LoadError()
{
    ShowMessageBoxF(nullptr, "Load Error.");
    return SAVE_READ_REPORTED;
}

}  // namespace

int32_t MakeSaveFilePath(const char* text, std::string* name, std::string* path)
{
    std::string lowered = text ? text : "";
    LowerCaseAscii(lowered.data());
    const bool separator = UnifySeparators(lowered);
    *name = lowered;
    // The length is taken before ".sd" is appended, but a suffix already in the text counts: 32
    // bytes without one pass, while 30 bytes plus ".sd" make 33 and are refused. This test comes
    // first, so a long name with a separator gets the length code. On either refusal path is left
    // unset.
    if (lowered.size() > SAVE_NAME_MAX) return ERR_SAVE_NAME_LONG;
    if (separator) return ERR_SAVE_NAME_FOLDER;
    if (!HasSuffixNoCase(lowered, ".sd")) lowered += ".sd";
    *path = std::string(g_saveFolderPrefix) + lowered;
    return 0;
}

int32_t CheckSaveFileStart(const uint8_t* head, uint64_t size)
{
    // Each size test guards the load beside it: a 6-byte file with the right magic gets the
    // version code, and a valid start cut off at 4111 bytes counts as damaged.
    if (size < 4 || LoadU32Le(head) != SAVE_MAGIC) return ERR_SAVE_MAGIC;
    if (size < 8 || LoadU32Le(head + 4) != SAVE_VERSION) return ERR_SAVE_VERSION;
    if (size < SAVE_RECORDS_OFFSET) return ERR_SAVE_DAMAGED;
    return 0;
}

SaveRecord DecodeSaveRecordHeader(const uint8_t* bytes)
{
    SaveRecord record;
    record.slot = LoadU32Le(bytes);
    record.kind = bytes[4];
    record.format = bytes[5];
    record.compressedSize = LoadU32Le(bytes + 8);
    record.rawSize = LoadU32Le(bytes + 12);
    return record;
}

// The slot must already be within 1..1024, as it is not checked here. The record can be filled
// even when the read is refused later, so use it and the payload only after SAVE_READ_DONE.
SaveReadResult ReadSaveSlot(const std::string& path, int32_t slot, SaveRecord* record,
                            std::unique_ptr<uint8_t[]>* payload)
{
    FileHandle file = FilesOpenRegular(path);
    if (!file) return SAVE_READ_NO_FILE;
    const int64_t size = FilesSize(file);
    if (size < 0) return LoadError();
    uint8_t head[8] = {};
    if (FilesReadAt(file, 0, head, size_t(size < 8 ? size : 8)) != 0) return LoadError();
    if (int32_t code = CheckSaveFileStart(head, uint64_t(size))) return Refuse(code);
    uint8_t entryBytes[4];
    // Slot 1 reads at 16 and slot 1024 at 4108, the last four bytes before the records; the start
    // check has already shown that the file holds the whole table.
    if (FilesReadAt(file, SAVE_TABLE_OFFSET + 4 * uint64_t(slot - 1), entryBytes, 4) != 0) return LoadError();
    const uint64_t entry = LoadU32Le(entryBytes);
    if (entry == 0) return SAVE_READ_EMPTY;
    // The offset is held in 64 bits, so adding the header size cannot wrap past the end test.
    if (entry < SAVE_RECORDS_OFFSET || entry + SAVE_RECORD_HEADER_BYTES > uint64_t(size)) return Refuse(ERR_SAVE_DAMAGED);
    uint8_t header[SAVE_RECORD_HEADER_BYTES];
    if (FilesReadAt(file, entry, header, sizeof header) != 0) return LoadError();
    *record = DecodeSaveRecordHeader(header);
    const uint64_t compressed = record->compressedSize, raw = record->rawSize;
    // Any kind other than variable gets the layer limit; the kind itself is not refused here.
    const uint64_t largest = record->kind == SAVE_KIND_VARIABLE ? SAVE_MAX_VARIABLE_PAYLOAD : SAVE_MAX_LAYER_PAYLOAD;
    // A compressed size of 10 allows a raw size up to 10320. These tests bound both allocations
    // below, so sizes from a damaged header cannot ask for huge buffers.
    if (entry + SAVE_RECORD_HEADER_BYTES + compressed > uint64_t(size) || raw > SAVE_MAX_INFLATE_RATIO * compressed ||
        raw > largest)
        return Refuse(ERR_SAVE_DAMAGED);
    std::unique_ptr<uint8_t[]> packed(new (std::nothrow) uint8_t[compressed ? compressed : 1]);
    payload->reset(new (std::nothrow) uint8_t[raw ? raw : 1]);
    if (!packed || !*payload) {
        payload->reset();
        ShowMessageBoxF(nullptr, "[Load]メモリ不足エラーです。");
        return SAVE_READ_REPORTED;
    }
    if (FilesReadAt(file, entry + SAVE_RECORD_HEADER_BYTES, packed.get(), compressed) != 0) return LoadError();
    FilesClose(file);
    // uncompress takes the buffer's capacity in got and returns the bytes written. Data that
    // inflates to less than raw still gives Z_OK, so got has to be compared as well.
    uLongf got = uLongf(raw);
    if (uncompress(payload->get(), &got, packed.get(), uLong(compressed)) != Z_OK || got != raw) {
        payload->reset();
        return LoadError();
    }
    return SAVE_READ_DONE;
}
