// Stand-in reporters so that everything links while the real ones are written.
#include "core/errors.h"

#include <cstdio>

#include "core/startup.h"

int32_t g_errorCodes[ERROR_TEXT_SLOTS];
const char* g_errorTexts[ERROR_TEXT_SLOTS];
int32_t g_errorTextCount = 0;
char g_errorContextText[ERROR_BUFFER_BYTES];
char g_errorMessageText[ERROR_BUFFER_BYTES];
const char* g_errorFile = nullptr;
int32_t g_errorLine = 1;
uint8_t g_errorShown = 0;
const char* g_errorDialogText = nullptr;
const char* g_errorDialogTitle = "ORVANE Debug Info.";

void ReportError(int32_t code, uint8_t fatal) { ReportErrorArgs(code, fatal, false, nullptr, 0); }
void ReportErrorAtLine(int32_t code, uint8_t fatal) { ReportErrorArgs(code, fatal, true, nullptr, 0); }
void ReportErrorArgs(int32_t code, uint8_t fatal, bool, const FormatArg*, size_t)
{
    std::fprintf(stderr, "error %d\n", code);
    if (fatal) g_quitRequested = 1;
}
