// Fuzzes the engine's side of the script-compiler link: the stand-in compiler of tests/support runs for
// each input and hands the input over through the two shared-memory blocks (its first 504 bytes are
// block 1 from offset 8: the record count, block 2's size, the result byte and the project folder; the
// rest is block 2's records). Whatever the link takes must lie whole in what it copied, and a refused
// handover leaves no file table. The stand-in is ended after each input, and the current folder, which
// a taken project folder changes, is set back. A block 2 above MAX_BLOCK2 bytes is not asked for: the
// link makes and backs whatever size the compiler names, which at hundreds of MiB costs seconds and that
// much memory whether or not a record is handed over.
#include <signal.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "core/startup.h"
#include "platform/files.h"
#include "resource/memory_sources.h"
#include "shell/compiler_link.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/compiler_layout.h"

namespace {

constexpr uint32_t MAX_BLOCK2 = 64u << 20;
std::string g_pidFile;
std::string g_standIn;
volatile uint32_t g_readSum;  // what the entries' bytes add up to, so that their reads stay

// Ends the stand-in of the last run if it still waits (for a block 2 the engine never made).
void EndStandIn()
{
    std::ifstream in(g_pidFile);
    long pid = 0;
    if (!(in >> pid) || pid <= 0) return;
    std::ifstream cmdline("/proc/" + std::to_string(pid) + "/cmdline");
    std::string program;
    if (std::getline(cmdline, program, '\0') && program == g_standIn) kill(pid_t(pid), SIGKILL);
    std::remove(g_pidFile.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    GameFolder& game = FuzzGame();
    game.Write("sub\\keep", std::string_view());  // the project folder the seeds hand over
    g_pidFile = game.NativePath("stand_in.pid");
    const std::string here =
        InstallStandInCompiler(game, {"handover = " + game.NativePath("handover.bin"), "pid_file = " + g_pidFile});
    g_standIn = here + "ZOVev";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Block 2's size: block 1's bytes 20..23, the input's 12..15 (a negative one is refused at once).
    const int32_t block2 = size >= 16 ? int32_t(uint32_t(data[12]) | uint32_t(data[13]) << 8 |
                                                uint32_t(data[14]) << 16 | uint32_t(data[15]) << 24)
                                      : 0;
    if (block2 > int32_t(MAX_BLOCK2)) return 0;
    FuzzResetReports();
    FuzzWrite("handover.bin", data, size);
    const int result = RunScriptCompiler();
    EndStandIn();
    if (result < -1 || result > 1) std::abort();
    if (result == -1 && (g_compilerFiles || g_compilerFileCount != 0)) std::abort();
    uint32_t sum = 0;
    for (int32_t i = 0; g_compilerFiles && i < g_compilerFileCount; i++) {
        const CompilerFileEntry* entry = g_compilerFiles[i];
        if (!entry || !entry->name || entry->size < 0) std::abort();
        sum += uint32_t(std::strlen(entry->name));
        for (int32_t b = 0; b < entry->size; b++) sum += entry->data[b];
    }
    g_readSum = sum;
    if (FilesSetCurrentFolder(FuzzGame().native) != 0) std::abort();
    return 0;
}
