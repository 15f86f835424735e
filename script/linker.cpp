// The script linker: a compiled script file is loaded, its four sections unscrambled, its instruction and
// argument records decoded and checked against the counts and the argument data, its handler arrays
// built and its constant labels resolved, the first time a thread enters it.
#include <cstdio>
#include <cstring>
#include <new>

#include "common/le_load.h"
#include "core/errors.h"
#include "core/reader.h"
#include "resource/loader.h"
#include "resource/pack_index.h"
#include "script/dispatch.h"
#include "script/expr.h"
#include "script/flow.h"
#include "script/pause_gate.h"
#include "script/project.h"
#include "script/variables.h"

namespace {

constexpr size_t HEADER_BYTES = 32;
constexpr size_t RECORD_BYTES = 12;

struct Sections {
    uint32_t count = 0;
    uint32_t size[4] = {};  // instructions, argument records, argument data, lines
    size_t start[4] = {};
};

int ReadSections(const std::vector<uint8_t>& image, Sections* s)
{
    ByteReader r = MakeReader(image.data(), image.size(), 8);
    if (ReadU32(r, &s->count) != 0) return -1;
    for (uint32_t& size : s->size)
        if (ReadU32(r, &size) != 0) return -1;
    // Summed in 64 bits so that four large sizes cannot wrap past the check against the image
    // size. With sizes 8, 36, 10 and 8 the sections start at 32, 40, 76 and 86, and the image
    // needs at least 94 bytes.
    uint64_t at = HEADER_BYTES;
    for (int k = 0; k < 4; k++) {
        s->start[k] = size_t(at);
        at += s->size[k];
    }
    if (at > image.size()) return -1;
    // A file without instructions gives a thread nothing to run.
    if (s->count == 0 || s->count > uint32_t(INT32_MAX)) return -1;
    // Instructions and line entries take four bytes each, which is what lets the later loops index
    // both sections by instruction without checking again.
    if (uint64_t(s->size[0]) != 4ull * s->count || uint64_t(s->size[3]) != 4ull * s->count) return -1;
    return 0;
}

void Unscramble(uint8_t* bytes, size_t length)
{
    // The key restarts at its first byte in each section, because Decode calls this once per
    // section; the bytes change in place.
    for (size_t j = 0; j < length; j++) bytes[j] ^= g_scriptUnscrambleKey[j % 4];
}

// The records a command reads itself: an instruction with fewer is refused.
int RecordsNeeded(uint8_t command, uint8_t count)
{
    // An else without records needs none, but one that has any must bring both, since its record 1
    // is a jump target.
    switch (command) {
    case SLOT_IF: return 3;
    case SLOT_ELSE: return count == 0 ? 0 : 2;
    case SLOT_LOOP: return 2;
    case SLOT_ASSIGN: case SLOT_DECLARE_FLOAT: case SLOT_DECLARE_INT: case SLOT_DECLARE_STRING: return 2;
    case SLOT_GOTO: case SLOT_GOSUB: return 1;
    default: return 0;
    }
}

// True when record k of the command holds an instruction index instead of an expression.
bool IsJumpRecord(uint8_t command, int k)
{
    if (command == SLOT_IF) return k == 1 || k == 2;
    if (command == SLOT_ELSE || command == SLOT_LOOP) return k == 1;
    return false;
}

int DecodeInstructions(ScriptFile* file, const uint8_t* ins, uint64_t* total)
{
    const uint32_t count = uint32_t(file->instructionCount);
    file->instructions.resize(count);
    for (uint32_t i = 0; i < count; i++) {
        ScriptInstruction& in = file->instructions[i];
        in.command = ins[4 * i];
        in.argCount = ins[4 * i + 1];
        // The command later indexes g_commandHandlers in Decode, so an unknown one has to be
        // refused here.
        if (in.command >= COMMAND_SLOTS || in.argCount > MAX_ARGS) return -1;
        if (in.argCount < RecordsNeeded(in.command, in.argCount)) return -1;
        *total += in.argCount;
    }
    return 0;
}

int DecodeRecords(ScriptFile* file, const uint8_t* ins, const uint8_t* recs, uint32_t recBytes)
{
    const uint32_t count = uint32_t(file->instructionCount);
    uint64_t total = 0;
    if (DecodeInstructions(file, ins, &total) != 0) return -1;
    // Three arguments need exactly 36 bytes; a shorter section would be read past its end below,
    // and a longer one is refused too.
    if (uint64_t(recBytes) != RECORD_BYTES * total) return -1;
    file->arguments.resize(size_t(total) + 1);  // one spare: every start pointer stays valid
    file->argRecords.resize(count);
    size_t next = 0;
    for (uint32_t i = 0; i < count; i++) {
        const ScriptInstruction& in = file->instructions[i];
        // An instruction without arguments points at the next one's first record, or at the spare
        // at the end. These are pointers into the vector, so arguments must not be resized after
        // this.
        file->argRecords[i] = &file->arguments[next];
        for (int k = 0; k < in.argCount; k++, next++) {
            const uint8_t* p = recs + RECORD_BYTES * next;
            ScriptArgument& a = file->arguments[next];
            a.paramIndex = p[0];
            a.recordByte1 = p[1];
            a.exprKind = p[2];
            a.assignOp = p[3];
            a.exprLength = LoadU32Le(p + 4);
            a.exprOffset = LoadU32Le(p + 8);
            if (IsJumpRecord(in.command, k)) {
                // Here exprLength is the target instruction, not a byte count: with 10
                // instructions, 0 to 9 pass.
                if (a.exprLength >= count) return -1;
            } else if (uint64_t(a.exprOffset) + a.exprLength > file->argData.size()) {
                return -1;
            }
        }
    }
    return 0;
}

// A label name evaluated in constant-only mode: its index, or -1 when it names a variable, does not fit
// the name buffer or is no label.
int32_t ResolveConstantLabel(const ScriptFile* file, const ScriptArgument& a, char* buffer)
{
    // Cleared for each name, so that the flag read below tells about this evaluation alone.
    g_exprUsedVariable = 0;
    buffer[0] = '\0';
    const int32_t length = EvalExprStringIntMath(buffer, file->argData.data() + a.exprOffset, a.exprLength);
    if (g_exprUsedVariable || length < 0 || size_t(length) >= LABEL_NAME_BYTES) return -1;
    return FindLabel(buffer, size_t(length));
}

void ResolveGosubLabel(const ScriptFile* file, ScriptArgument& a, char* buffer)
{
    // The two bytes are reused to carry the label index, low byte in exprKind and high byte in
    // assignOp: 300 is stored as 44 and 1. Clearing them first makes a name that fails to resolve
    // read as 0.
    a.exprKind = 0;
    a.assignOp = 0;
    const int32_t label = ResolveConstantLabel(file, a, buffer);
    // Index 0 means "look it up when it runs"; an index above 16 bits does not fit the field.
    if (label > 0 && label <= 0xFFFF) {
        a.exprKind = uint8_t(label);
        a.assignOp = uint8_t(label >> 8);
    }
}

void ResolveLabels(ScriptFile* file)
{
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[EXPR_TEXT_BYTES]);
    // Without the buffer the labels stay unresolved and linking goes on; the return comes before
    // the opcode switch, so there is nothing to restore.
    if (!buffer) return;
    RegisterExprOpcodes(0);
    for (int32_t i = 0; i < file->instructionCount; i++) {
        const ScriptInstruction& in = file->instructions[size_t(i)];
        ScriptArgument* records = file->argRecords[size_t(i)];
        if (in.command == SLOT_GOTO) {
            // Unlike a gosub, a goto can hold index 0, because the added bit marks the record as
            // resolved. The index must stay below that bit, and the expression length is
            // overwritten.
            const int32_t label = ResolveConstantLabel(file, records[0], buffer.get());
            if (label >= 0 && uint32_t(label) < GOTO_RESOLVED_BIT)
                records[0].exprLength = GOTO_RESOLVED_BIT + uint32_t(label);
        } else if (in.command == SLOT_GOSUB) {
            for (int k = 0; k < in.argCount; k++)
                if (records[k].paramIndex == 0) ResolveGosubLabel(file, records[k], buffer.get());
        }
    }
    RegisterExprOpcodes(1);
}

int Decode(ScriptFile* file, std::vector<uint8_t>& image)
{
    Sections s;
    if (ReadSections(image, &s) != 0) return -1;
    for (int k = 0; k < 4; k++) Unscramble(image.data() + s.start[k], s.size[k]);
    file->instructionCount = int32_t(s.count);
    // DecodeRecords checks expression ranges against argData, so this copy has to come first,
    // after the unscrambling.
    file->argData.assign(image.begin() + ptrdiff_t(s.start[2]), image.begin() + ptrdiff_t(s.start[2] + s.size[2]));
    if (DecodeRecords(file, image.data() + s.start[0], image.data() + s.start[1], s.size[1]) != 0) return -1;
    file->argPrograms.records = file->arguments.data();
    file->argPrograms.byRecord.resize(file->arguments.size());
    file->lineTable.resize(s.count);
    // Table 0 sends every instruction through the pause gate, which then calls the command's own
    // handler from table 1 at the same index.
    file->handlerTables[0].assign(s.count, RunInstructionPauseGate);
    file->handlerTables[1].resize(s.count);
    file->argCounts.resize(s.count);
    for (uint32_t i = 0; i < s.count; i++) {
        file->lineTable[i] = LoadI32Le(image.data() + s.start[3] + 4 * i);
        file->handlerTables[1][i] = g_commandHandlers[file->instructions[i].command];
        file->argCounts[i] = file->instructions[i].argCount;
    }
    return 0;
}

}  // namespace

int LinkScriptFile(uint16_t n)
{
    if (n >= g_scriptFiles.size()) return 0;
    if (g_scriptFiles[n]) return 1;
    char name[32];
    std::snprintf(name, sizeof name, "ovbin\\ovt%05u.obn", unsigned(n));
    FileRecord record;
    if (LoadWholeFile(&record, name, 0, 1) != 0) return 0;
    auto file = std::make_unique<ScriptFile>();
    if (Decode(file.get(), record.data) != 0) return 0;
    ResolveLabels(file.get());
    g_scriptFiles[n] = std::move(file);
    return ApplyInitialValues(int32_t(n)) == 0 ? 1 : 0;
}

void BindThreadToScriptFile(ScriptThread* thread, const ScriptFile* file, uint16_t n)
{
    // The thread borrows raw pointers into the file's vectors; the ScriptFile must outlive the
    // binding and its vectors must not be resized. The instruction pointer is left for the caller
    // to set.
    thread->handlerTables[0] = file->handlerTables[0].data();
    thread->handlerTables[1] = file->handlerTables[1].data();
    thread->argCounts = file->argCounts.data();
    thread->argRecords = file->argRecords.data();
    thread->argData = file->argData.data();
    thread->argDataSize = file->argData.size();
    thread->lineTable = file->lineTable.data();
    thread->lineCount = file->instructionCount;
    thread->argPrograms = &file->argPrograms;
    thread->fileNumber = n;
}

int EnterScriptFile(ScriptThread* thread, uint16_t n)
{
    if (LinkScriptFile(n) != 1 || !g_scriptFiles[n]) {
        ReportErrorF(ERR_FILE_UNREADABLE, 1, ScriptFileDisplayName(n).c_str());
        return -1;
    }
    BindThreadToScriptFile(thread, g_scriptFiles[n].get(), n);
    return 0;
}

int JumpThread(ScriptThread* thread, uint16_t n, uint32_t ip)
{
    // A jump within the bound file skips linking; a null table 1 means the thread has no file yet,
    // even if the numbers match. If entering fails, ip and the old binding stay as they were.
    if (n != thread->fileNumber || !thread->handlerTables[1]) {
        if (EnterScriptFile(thread, n) != 0) return -1;
    }
    thread->ip = int32_t(ip);
    return 0;
}
