// Fuzzes the thread-state load: the input is a state string, loaded into a thread of a booted project of
// two script files. A load either restores a thread whose depths, files and position lie inside their
// tables, or reports and leaves the thread exactly as it was.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "script/project.h"
#include "script/thread_commands.h"
#include "script/types.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/project_world.h"

namespace {

ProjectWorld* g_world = nullptr;

std::vector<char> State(const ScriptThread& t)
{
    std::vector<char> bytes(ThreadStateLength(t));
    MakeThreadState(bytes.data(), &t);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzGame();
    g_world = new ProjectWorld();
    ScriptAssembler main;
    main.Label("SYSTEM_START");
    for (int k = 0; k < 8; k++) main.Wait(1);
    ScriptAssembler other(1);
    other.Label("OTHER").Wait(1);
    g_world->AddScript(main, "main.ovs");
    g_world->AddScript(other, "ヂ.ovs");
    if (g_world->Boot() != 0) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzResetReports();
    auto thread = std::make_unique<ScriptThread>();
    thread->ip = 3;
    const std::vector<char> before = State(*thread);
    const int64_t read = LoadThreadState(reinterpret_cast<const char*>(data), size, thread.get());
    if (read == 0 && State(*thread) != before) std::abort();
    if (read > 0) {
        const ScriptThread& t = *thread;
        if (size_t(read) > size || t.ifDepth > 63 || t.callDepth > 63 || t.loopDepth > 63) std::abort();
        if (t.fileNumber >= g_scriptFileCount || t.ip < 0 ||
            t.ip >= g_scriptFiles[t.fileNumber]->instructionCount)
            std::abort();
    }
    return 0;
}
