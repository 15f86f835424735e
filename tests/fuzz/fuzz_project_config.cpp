// Fuzzes the project configuration reader: the input is ovbin\ovcfg.obn; the window records it fills are
// made once.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/config.h"
#include "core/startup.h"
#include "core/window_record.h"
#include "shell/project_config.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzGame();
    if (AllocWindowRecords() != 0) std::abort();
    g_monitorSize[0] = 1366;
    g_monitorSize[1] = 768;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzResetReports();
    FuzzWrite("ovbin\\ovcfg.obn", data, size);
    LoadProjectConfig();
    if (std::memchr(g_windowTitle, 0, sizeof g_windowTitle) == nullptr) std::abort();
    return 0;
}
