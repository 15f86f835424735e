// Fuzzes the engine settings reader: the input is ovcfg.dat beside the program.
#include <cstdint>

#include "core/config.h"
#include "shell/engine_settings.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzGame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzResetReports();
    FuzzWrite("ovcfg.dat", data, size);
    LoadEngineConfigDat();
    return 0;
}
