// The label table of ovl.obn and the label search: 256 bucket starts by the top byte of a name's CRC-32,
// then a forward scan comparing CRC and name.
#include <cstring>

#include "core/errors.h"
#include "core/reader.h"
#include "resource/checksum.h"
#include "resource/loader.h"
#include "script/flow.h"
#include "script/project.h"

std::vector<LabelRecord> g_labelTable;
int32_t g_labelCount = 0;
// Indexed by the top CRC byte; the value is where in g_labelTable the search begins. A CRC of
// 0xA1B2C3D4 uses bucket 161.
int32_t g_labelBuckets[256] = {};

namespace {

constexpr char LABEL_FILE[] = "ovbin\\ovl.obn";

int Damaged()
{
    ReportErrorF(ERR_FILE_UNREADABLE, 1, LABEL_FILE);
    return -1;
}

int ReadLabel(ByteReader& r, LabelRecord* label)
{
    uint8_t length = 0;
    if (ReadU8(r, &length) != 0 || !ReaderHas(r, length)) return -1;
    label->name.assign(reinterpret_cast<const char*>(r.data + r.pos), length);
    SkipBytes(r, length);
    if (ReadU32(r, &label->nameCrc) != 0 || ReadU32(r, &label->ip) != 0 || ReadU16(r, &label->fileNumber) != 0 ||
        ReadU8(r, &label->ifDepth) != 0 || ReadU8(r, &label->loopDepth) != 0)
        return -1;
    return 0;
}

}  // namespace

int LoadLabelTable()
{
    FileRecord record;
    if (LoadWholeFile(&record, LABEL_FILE, 1, 1) != 0) return -1;
    ByteReader r = MakeReader(record.data.data(), record.data.size(), 8);
    uint32_t count = 0;
    // A record takes at least 13 bytes: one for the length, four each for CRC and ip, two for the
    // file number and one for each depth. The bound stops a damaged count from sizing a huge
    // table.
    if (ReadU32(r, &count) != 0 || count > record.data.size() / 13) return Damaged();
    for (int32_t& start : g_labelBuckets) {
        uint32_t v = 0;
        if (ReadU32(r, &v) != 0) return Damaged();
        start = int32_t(v);
    }
    g_labelBuckets[0] = 0;
    g_labelTable.assign(count, LabelRecord{});
    for (LabelRecord& label : g_labelTable) {
        if (ReadLabel(r, &label) != 0) return Damaged();
        if (label.fileNumber >= g_scriptFileCount) return Damaged();
    }
    // Set last, once all records have passed; while it is 0, FindLabel turns down every start.
    g_labelCount = int32_t(count);
    return 0;
}

int32_t FindLabel(const char* name, size_t length)
{
    const uint32_t crc = ComputeCrc32(name, length);
    const int32_t start = g_labelBuckets[crc >> 24];
    if (start < 0 || start >= g_labelCount) return -1;
    // The scan runs to the end of the table, not of the bucket, so a start may lie before the
    // first match but not after it. Of duplicate names, the lowest index from the start on wins.
    for (int32_t i = start; i < g_labelCount; i++) {
        const LabelRecord& label = g_labelTable[size_t(i)];
        if (label.nameCrc == crc && label.name.size() == length && std::memcmp(label.name.data(), name, length) == 0)
            return i;
    }
    return -1;
}

int SetThreadLabelDepths(ScriptThread* thread, const LabelRecord& label, int64_t ifBase, int64_t loopBase)
{
    // Both sums are checked before either is stored, so a refused label leaves the thread's depths
    // unchanged.
    const int64_t ifDepth = ifBase + label.ifDepth;
    const int64_t loopDepth = loopBase + label.loopDepth;
    if (ifDepth >= THREAD_STACK_LEVELS) return ReportStackDepth(SLOT_IF);
    if (loopDepth >= THREAD_STACK_LEVELS) return ReportStackDepth(SLOT_LOOP);
    thread->ifDepth = int8_t(ifDepth);
    thread->loopDepth = int8_t(loopDepth);
    return 0;
}
