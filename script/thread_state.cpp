// Thread-state strings: bytes 01 to 08, then every number as letter pairs ('a' + high nibble, 'a' + low
// nibble, most significant byte first), then the raw file name. A load decodes the whole string and
// checks it before anything of the thread changes.
#include <cstring>
#include <string_view>

#include "core/errors.h"
#include "resource/names.h"
#include "script/command_slots.h"
#include "script/arg_access.h"
#include "script/project.h"
#include "script/thread_commands.h"

namespace {

constexpr int MAX_OPEN = THREAD_STACK_LEVELS - 1;  // open entries of one stack

// Clamps a depth to 0..63. ThreadStateLength and MakeThreadState both count through it, so the
// size reserved and the bytes written agree even for a depth outside that range.
int OpenCount(int8_t depth) { return depth < 0 ? 0 : depth > MAX_OPEN ? MAX_OPEN : depth; }

const char* FileNameOf(uint16_t n)
{
    if (!g_scriptFileNames || n >= g_scriptFileCount || !g_scriptFileNames[n]) return "";
    return g_scriptFileNames[n];
}

// Appends at `at` with no bounds check: the buffer must already have the size ThreadStateLength
// gives.
struct Writer {
    char* at;
    void Number(uint64_t value, int bytes)
    {
        for (int b = bytes - 1; b >= 0; b--) {
            // Only the low `bytes` bytes of the value are kept. A depth of 63 is 0x3F, nibbles 3
            // and 15, and comes out as "dp".
            const uint8_t byte = uint8_t(value >> (8 * b));
            *at++ = char('a' + (byte >> 4));
            *at++ = char('a' + (byte & 15));
        }
    }
};

// The fields a string carries, decoded before they are checked and stored.
struct StateFields {
    uint8_t ifDepth, loopDepthAtIf[MAX_OPEN];
    uint32_t ifStart[MAX_OPEN], ifEnd[MAX_OPEN];
    uint8_t savedByteA, callDepth, ifDepthAtCall[MAX_OPEN], loopDepthAtCall[MAX_OPEN];
    // File numbers stay 32 bits wide here so that Decode can range-check them before Apply narrows
    // them to 16 bits.
    uint32_t returnIp[MAX_OPEN], returnFile[MAX_OPEN];
    uint8_t loopDepth, ifDepthAtLoop[MAX_OPEN];
    uint32_t loopStart[MAX_OPEN], loopEnd[MAX_OPEN], counter[MAX_OPEN], count[MAX_OPEN];
    uint8_t savedByteB;
    uint32_t textBlockRef, ip, nameLength;
};

// Letter pairs from a text of known length; `ok` turns false at the first field that does not fit.
struct Reader {
    const char* text;
    size_t length, at;
    bool ok = true;
    uint32_t Number(int bytes)
    {
        // `at` never passes `length`, so the subtraction cannot wrap. Once a field fails, each
        // later one gives 0 without reading, which lets Decode read runs of fields and test `ok`
        // afterwards.
        if (!ok || length - at < size_t(2 * bytes)) {
            ok = false;
            return 0;
        }
        uint32_t value = 0;
        for (int b = 0; b < bytes; b++, at += 2) {
            const int high = uint8_t(text[at]) - 'a', low = uint8_t(text[at + 1]) - 'a';
            value = value << 8 | uint8_t(high * 16 + low);
        }
        return value;
    }
    // A depth, refused above 63.
    uint8_t Depth()
    {
        const uint32_t depth = Number(1);
        // The arrays of StateFields hold 63 entries, so a larger depth would send Decode's loops
        // past their ends; clearing `ok` stops those loops before their first pass.
        if (depth > uint32_t(MAX_OPEN)) ok = false;
        return uint8_t(depth);
    }
};

// Reads the fields in exactly the order and widths MakeThreadState writes them; a change to one
// needs the same change in the other and in ThreadStateLength.
bool Decode(Reader& r, StateFields& f)
{
    f.ifDepth = r.Depth();
    for (int k = 0; r.ok && k < f.ifDepth; k++) {
        f.loopDepthAtIf[k] = r.Depth();
        f.ifStart[k] = r.Number(4);
        f.ifEnd[k] = r.Number(4);
    }
    f.savedByteA = uint8_t(r.Number(1));
    f.callDepth = r.Depth();
    for (int k = 0; r.ok && k < f.callDepth; k++) {
        f.ifDepthAtCall[k] = r.Depth();
        f.loopDepthAtCall[k] = r.Depth();
        f.returnIp[k] = r.Number(4);
        f.returnFile[k] = r.Number(4);
        if (f.returnFile[k] >= uint32_t(g_scriptFileCount)) r.ok = false;
    }
    f.loopDepth = r.Depth();
    for (int k = 0; r.ok && k < f.loopDepth; k++) {
        f.ifDepthAtLoop[k] = r.Depth();
        f.loopStart[k] = r.Number(4);
        f.loopEnd[k] = r.Number(4);
        f.counter[k] = r.Number(4);
        f.count[k] = r.Number(4);
    }
    f.savedByteB = uint8_t(r.Number(1));
    f.textBlockRef = r.Number(4);
    f.ip = r.Number(4);
    f.nameLength = r.Number(4);
    // Compared with the bytes left rather than by adding to `at`, so a huge length cannot
    // overflow. Bytes after the name are accepted and left unread.
    if (r.ok && f.nameLength > r.length - r.at) r.ok = false;
    return r.ok;
}

// The file whose name the string gives, folding ASCII letters only; -1 when none has it.
int32_t FindFileByName(std::string_view name)
{
    // When several files match, the lowest file number wins.
    for (int32_t n = 0; n < g_scriptFileCount; n++)
        if (g_scriptFileNames && g_scriptFileNames[n] && EqualNamesNoCase(name, g_scriptFileNames[n])) return n;
    return -1;
}

// Writes only the levels below each depth; higher levels, the call parameters and `returnLine`
// keep their old values. The pointers copied from the bound script file are not touched either, so
// after a change of `fileNumber` the caller must enter the new file, as thread set does.
void Apply(const StateFields& f, uint16_t file, ScriptThread* t)
{
    t->ifDepth = int8_t(f.ifDepth);
    for (int k = 0; k < f.ifDepth; k++) {
        t->loopDepthAtIf[k] = f.loopDepthAtIf[k];
        t->ifStart[k] = f.ifStart[k];
        t->ifEnd[size_t(k)] = f.ifEnd[k];
    }
    t->savedByteA = f.savedByteA;
    t->callDepth = int8_t(f.callDepth);
    for (int k = 0; k < f.callDepth; k++) {
        t->ifDepthAtCall[k] = f.ifDepthAtCall[k];
        t->loopDepthAtCall[k] = f.loopDepthAtCall[k];
        t->returnIp[k] = f.returnIp[k];
        t->returnFile[k] = uint16_t(f.returnFile[k]);
    }
    t->loopDepth = int8_t(f.loopDepth);
    for (int k = 0; k < f.loopDepth; k++) {
        t->ifDepthAtLoop[k] = f.ifDepthAtLoop[k];
        t->loopStart[k] = f.loopStart[k];
        t->loopEnd[k] = f.loopEnd[k];
        // Counters sit one level higher than the other loop fields: the first open loop uses entry
        // 1. The cast to int32_t restores the sign, so an endless count of -1, stored as FFFFFFFF,
        // is -1 again in the 64-bit field.
        t->loopCounter[k + 1] = int32_t(f.counter[k]);
        t->loopCount[k + 1] = int32_t(f.count[k]);
    }
    t->savedByteB = f.savedByteB;
    t->textBlockRef[0] = f.textBlockRef;
    t->ip = int32_t(f.ip);
    t->fileNumber = file;
}

// Gives 0 rather than -1, which LoadThreadState keeps for NULL arguments.
int64_t Damaged()
{
    ReportError(ERR_THREAD_STATE, 1);
    return 0;
}

}  // namespace

size_t ThreadStateLength(const ScriptThread& t)
{
    // Bytes per level: 9 for a block (1+4+4), 10 for a call (1+1+4+4), 17 for a loop (1 and four
    // times 4); each byte takes two letters. With all stacks empty that is 2 * 17 = 34 letters, or
    // 42 bytes with the opening eight, plus the name.
    const size_t letters = 2 * (1 + 9 * size_t(OpenCount(t.ifDepth)) + 1 + 1 + 10 * size_t(OpenCount(t.callDepth)) + 1 +
                                17 * size_t(OpenCount(t.loopDepth)) + 1 + 4 + 4 + 4);
    return sizeof THREAD_STATE_MAGIC + letters + std::strlen(FileNameOf(t.fileNumber));
}

int64_t MakeThreadState(char* buffer, const ScriptThread* t)
{
    if (!buffer || !t) return -1;
    std::memcpy(buffer, THREAD_STATE_MAGIC, sizeof THREAD_STATE_MAGIC);
    Writer w{buffer + sizeof THREAD_STATE_MAGIC};
    const int blocks = OpenCount(t->ifDepth), calls = OpenCount(t->callDepth), loops = OpenCount(t->loopDepth);
    w.Number(uint64_t(blocks), 1);
    for (int k = 0; k < blocks; k++) {
        w.Number(t->loopDepthAtIf[k], 1);
        w.Number(t->ifStart[k], 4);
        w.Number(t->ifEnd[size_t(k)], 4);
    }
    w.Number(t->savedByteA, 1);
    w.Number(uint64_t(calls), 1);
    for (int k = 0; k < calls; k++) {
        w.Number(t->ifDepthAtCall[k], 1);
        w.Number(t->loopDepthAtCall[k], 1);
        w.Number(t->returnIp[k], 4);
        w.Number(t->returnFile[k], 4);
    }
    w.Number(uint64_t(loops), 1);
    for (int k = 0; k < loops; k++) {
        w.Number(t->ifDepthAtLoop[k], 1);
        w.Number(t->loopStart[k], 4);
        w.Number(t->loopEnd[k], 4);
        // Only the low 32 bits of the 64-bit counters are stored.
        w.Number(uint64_t(t->loopCounter[k + 1]), 4);
        w.Number(uint64_t(t->loopCount[k + 1]), 4);
    }
    w.Number(t->savedByteB, 1);
    w.Number(t->textBlockRef[0], 4);
    w.Number(uint32_t(t->ip), 4);
    const char* name = FileNameOf(t->fileNumber);
    const size_t nameLength = std::strlen(name);
    w.Number(nameLength, 4);
    std::memcpy(w.at, name, nameLength);
    return int64_t(w.at + nameLength - buffer);
}

int64_t LoadThreadState(const char* text, size_t length, ScriptThread* thread)
{
    if (!text || !thread) return -1;
    if (length < sizeof THREAD_STATE_MAGIC || std::memcmp(text, THREAD_STATE_MAGIC, sizeof THREAD_STATE_MAGIC) != 0)
        return Damaged();
    Reader r{text, length, sizeof THREAD_STATE_MAGIC};
    StateFields f{};
    if (!Decode(r, f)) return Damaged();
    // Only the lookup uses the cut name. With a 300-byte name the first 262 bytes are compared,
    // while the returned length still counts all 300.
    const size_t kept = f.nameLength < THREAD_STATE_NAME_KEPT ? f.nameLength : THREAD_STATE_NAME_KEPT;
    const std::string name(text + r.at, kept);
    const int32_t file = FindFileByName(name);
    if (file < 0) {
        ReportErrorF(ERR_THREAD_STATE_FILE, 1, CommandNameOf(SLOT_THREAD_SET), name.c_str());
        return 0;
    }
    // The file must be linked before the next check, which reads its instruction count.
    if (LinkScriptFile(uint16_t(file)) != 1 || !g_scriptFiles[size_t(file)]) {
        ReportErrorF(ERR_FILE_UNREADABLE, 1, ScriptFileDisplayName(uint16_t(file)).c_str());
        return 0;
    }
    // The unsigned comparison also refuses a position that was negative when saved: -1 reads back
    // as FFFFFFFF. A file of 10 instructions accepts 0 to 9.
    if (f.ip >= uint32_t(g_scriptFiles[size_t(file)]->instructionCount)) return Damaged();
    Apply(f, uint16_t(file), thread);
    return int64_t(r.at + f.nameLength);
}
