// The script-compiler link: the engine's side of the handover through two shared-memory blocks (the
// layout is in shell/compiler_link.h). Everything the compiler writes is read once, into copies, and
// checked there: a damaged handover is refused whole, never half taken.
#include "shell/compiler_link.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/le_load.h"
#include "core/error_codes.h"
#include "core/errors.h"
#include "core/reader.h"
#include "core/sjis.h"
#include "core/startup.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/shared_memory.h"
#include "resource/memory_sources.h"
#include "shell/error_codes.h"
#include "shell/process_shell.h"

namespace {

constexpr size_t BLOCK1_BYTES = 512;
constexpr size_t READY_OFFSET = 0;
constexpr size_t BLOCK2_MADE_OFFSET = 4;
constexpr size_t RESULT_OFFSET = 12;
constexpr size_t COUNT_OFFSET = 16;
constexpr size_t SIZE_OFFSET = 20;
constexpr size_t VERSION_OFFSET = 128;
constexpr size_t FOLDER_OFFSET = 132;
constexpr size_t FOLDER_BYTES = 380;
constexpr int32_t MIN_RECORD_BYTES = 9;  // two lengths and a name of its zero alone
constexpr int POLL_MS = 10;

constexpr char COMMUNICATION_FAILED[] = "ORVANEコンパイラとデータ通信が出来ませんでした。";
constexpr char START_FAILED[] = "ORVANEコンパイラを起動できませんでした。";

// The handed-over files, kept for the whole run: the copy of block 2 and the entries pointing into it.
struct FreeBytes {
    void operator()(uint8_t* p) const { std::free(p); }
};
std::unique_ptr<uint8_t, FreeBytes> g_handoverCopy;
std::vector<CompilerFileEntry> g_handoverEntries;
std::vector<CompilerFileEntry*> g_handoverTable;

// What one run of the link holds: released on every path by the destructor.
struct LinkRun {
    SharedMemoryBlock block1, block2;
    int process = -1;
    ~LinkRun()
    {
        SharedMemoryRelease(&block2);
        SharedMemoryRelease(&block1);
        if (process >= 0) ProcessRelease(process);
    }
};

void ClearHandover()
{
    g_compilerFiles = nullptr;
    g_compilerFileCount = 0;
    g_handoverTable.clear();
    g_handoverEntries.clear();
    g_handoverCopy.reset();
}

int RefuseHandover()
{
    ClearHandover();
    ShowMessageBoxF(nullptr, COMMUNICATION_FAILED);
    return -1;
}

// The compiler's native path: the program of that name in the current folder, absolute.
std::string CompilerNativePath()
{
    std::string native = FilesResolvePath(COMPILER_PROGRAM);
    if (!native.empty() && native[0] != '/') native = FilesCurrentFolder() + native;
    return native;
}

// Starts the compiler with block 1 prepared. 0 started, 1 it cannot be, -1 no block 1.
int StartCompiler(LinkRun& run, const std::string& native)
{
    if (SharedMemoryCreate(SharedMemoryRunName(COMPILER_BLOCK1_BASE), BLOCK1_BYTES, &run.block1) != 0) {
        ShowMessageBoxF(nullptr, COMMUNICATION_FAILED);
        return -1;
    }
    uint8_t* b1 = run.block1.data;
    const uint32_t version = COMPILER_DATA_VERSION;
    for (int i = 0; i < 4; i++) b1[VERSION_OFFSET + size_t(i)] = uint8_t(version >> (8 * i));
    std::snprintf(reinterpret_cast<char*>(b1 + FOLDER_OFFSET), FOLDER_BYTES, "%s", g_baseFolder);
    const std::vector<std::string> environment = {
        "ORVANE_COMPILER_BLOCK1=" + run.block1.name,
        "ORVANE_COMPILER_BLOCK2=" + SharedMemoryRunName(COMPILER_BLOCK2_BASE),
    };
    run.process = ProcessStart({native, "ov"}, environment);
    if (run.process < 0) {
        ShowMessageBoxF(nullptr, START_FAILED);
        return 1;
    }
    return 0;
}

bool CompilerRunning(const LinkRun& run, int limitMs)
{
    ProcessStatus status;
    return ProcessWait(run.process, limitMs, &status) == 0 && status.running;
}

// Waits for the ready word while the compiler runs: true once it reads 1, false when the compiler ended.
bool AwaitReady(const LinkRun& run)
{
    for (;;) {
        if (!CompilerRunning(run, 0)) return false;
        if (SharedMemoryLoadAcquire32(run.block1, READY_OFFSET) == 1) return true;
        CompilerRunning(run, POLL_MS);
    }
}

// Walks the copy of block 2 into the entry table. 0, or -1 when a record does not lie whole inside it.
int BuildFileTable(size_t size, int32_t count)
{
    ByteReader r = MakeReader(g_handoverCopy.get(), size);
    g_handoverEntries.assign(size_t(count), CompilerFileEntry{});
    for (CompilerFileEntry& entry : g_handoverEntries) {
        uint32_t nameLength = 0, dataLength = 0;
        if (ReadU32(r, &nameLength) != 0 || nameLength == 0 || !ReaderHas(r, nameLength)) return -1;
        const uint8_t* name = r.data + r.pos;
        if (!std::memchr(name, 0, nameLength)) return -1;
        SkipBytes(r, nameLength);
        if (ReadU32(r, &dataLength) != 0 || dataLength > uint32_t(INT32_MAX) || !ReaderHas(r, dataLength)) return -1;
        entry.name = reinterpret_cast<const char*>(name);
        entry.size = int32_t(dataLength);
        entry.data = r.data + r.pos;
        SkipBytes(r, dataLength);
    }
    for (CompilerFileEntry& entry : g_handoverEntries) g_handoverTable.push_back(&entry);
    g_compilerFiles = g_handoverTable.data();
    g_compilerFileCount = int32_t(g_handoverTable.size());
    return 0;
}

// Copies block 2 and builds the table. 0 (also when nothing is handed over), -1 refused or no memory.
int TakeFiles(const SharedMemoryBlock& block2, int32_t count)
{
    if (count <= 0) return 0;
    g_handoverCopy.reset(static_cast<uint8_t*>(std::malloc(block2.size)));
    if (!g_handoverCopy) {
        ReportError(ERR_OUT_OF_MEMORY, 1);
        return -1;
    }
    std::memcpy(g_handoverCopy.get(), block2.data, block2.size);
    return BuildFileTable(block2.size, count) == 0 ? 0 : RefuseHandover();
}

// The project folder from block 1 into g_projectFolder, ending in '\'. 0, or -1 when it has no zero in
// its field or does not fit (it is never cut: a cut folder names another).
int TakeProjectFolder(const SharedMemoryBlock& block1)
{
    char folder[FOLDER_BYTES];
    std::memcpy(folder, block1.data + FOLDER_OFFSET, FOLDER_BYTES);
    const void* end = std::memchr(folder, 0, FOLDER_BYTES);
    if (!end) return -1;
    std::string text(folder, size_t(static_cast<const char*>(end) - folder));
    bool endsInSeparator = false;
    for (size_t i = 0; i < text.size(); i++) {
        endsInSeparator = text[i] == '\\';
        if (IsSjisLeadByte(text[i]) && i + 1 < text.size()) i++;
    }
    if (!endsInSeparator) text += '\\';
    if (text.size() > sizeof g_projectFolder - 1) return -1;
    std::memcpy(g_projectFolder, text.c_str(), text.size() + 1);
    return 0;
}

// After the ready word: block 2 made, the compiler's end awaited, the files, result and folder taken.
int TakeHandover(LinkRun& run)
{
    const int32_t count = LoadI32Le(run.block1.data + COUNT_OFFSET);
    int32_t size = LoadI32Le(run.block1.data + SIZE_OFFSET);
    if (size == 0) size = 16;
    if (size < 0 || (count > 0 && count > size / MIN_RECORD_BYTES)) return RefuseHandover();
    if (SharedMemoryCreate(SharedMemoryRunName(COMPILER_BLOCK2_BASE), size_t(size), &run.block2) != 0)
        return RefuseHandover();
    SharedMemoryStoreRelease32(run.block1, BLOCK2_MADE_OFFSET, 1);
    while (CompilerRunning(run, POLL_MS)) {
    }
    SharedMemoryUnlink(&run.block2);
    // The compiler has ended: the fence of its end orders everything it wrote before these reads.
    SharedMemoryLoadAcquire32(run.block1, READY_OFFSET);
    if (TakeFiles(run.block2, count) != 0) return -1;
    const int8_t result = int8_t(run.block1.data[RESULT_OFFSET]);
    if (TakeProjectFolder(run.block1) != 0) return RefuseHandover();
    if (result != 1) return 1;
    if (FilesSetCurrentFolder(FilesResolvePath(g_projectFolder)) != 0) return RefuseHandover();
    return 0;
}

}  // namespace

int RunScriptCompiler()
{
    ClearHandover();
    if (!FilesOpenRegular(COMPILER_PROGRAM)) {
        WriteNoticeLine("no game data to run: no release data (a pack holding ovbin\\ovcfg.obn, or packs "
                        "appended to the program) and no script compiler at system/ZOVev/ZOVev");
        g_errorDialogTitle = "License Information";
        ReportError(ERR_LICENSE_INFO, 1);
        return 1;
    }
    LinkRun run;
    int started = StartCompiler(run, CompilerNativePath());
    if (started != 0) return started;
    CompilerRunning(run, POLL_MS);
    // A failure here is answered again by start-up's own call, which ends the start.
    InitEngineTables();
    if (!AwaitReady(run)) return 1;
    // The compiler has block 1 open: its name goes now, so a killed run leaves at most block 2's.
    SharedMemoryUnlink(&run.block1);
    return TakeHandover(run);
}
