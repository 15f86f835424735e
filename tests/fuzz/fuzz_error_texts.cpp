// Fuzzes the error-text readers: the first byte chooses core's ParseErrorTexts over the rest as an image,
// or resource's LoadErrorTexts over the rest written as ovbin\ove.obn; then every code in the table is
// looked up and its text read to its end.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/errors.h"
#include "resource/error_text_file.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzGame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    FuzzResetReports();
    if (data[0] & 1) {
        FuzzWrite("ovbin\\ove.obn", data + 1, size - 1);
        if (LoadErrorTexts() != 0) std::abort();  // the file is there
    } else {
        if (ParseErrorTexts(std::vector<uint8_t>(data + 1, data + size)) != 0) std::abort();
    }
    if (g_errorTextCount < 0 || g_errorTextCount > ERROR_TEXT_SLOTS) std::abort();
    size_t total = 0;
    for (int32_t i = 0; i < g_errorTextCount; i++) total += std::strlen(LookupErrorText(g_errorCodes[i]));
    total += std::strlen(LookupErrorText(-1));
    volatile size_t sink = total;
    (void)sink;
    return 0;
}
