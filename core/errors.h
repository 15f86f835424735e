// Numbered error reports, the error-text table and the error dialog.
#pragma once
#include <cstdint>

#include "core/error_format.h"

constexpr int ERROR_TEXT_SLOTS = 256;
constexpr int ERROR_BUFFER_BYTES = 1024;  // 1023 characters and a NUL

extern int32_t g_errorCodes[ERROR_TEXT_SLOTS];
extern const char* g_errorTexts[ERROR_TEXT_SLOTS];
extern int32_t g_errorTextCount;
extern char g_errorContextText[ERROR_BUFFER_BYTES];
extern char g_errorMessageText[ERROR_BUFFER_BYTES];
extern const char* g_errorFile;
extern int32_t g_errorLine;
extern uint8_t g_errorShown;
extern const char* g_errorDialogText;
extern const char* g_errorDialogTitle;

// The reporters; `fatal` 1 sets the quit request. The AtLine forms prefix the current script location.
void ReportError(int32_t code, uint8_t fatal);
void ReportErrorAtLine(int32_t code, uint8_t fatal);
void ReportErrorArgs(int32_t code, uint8_t fatal, bool atLine, const FormatArg* args, size_t count);

template <class... A>
void ReportErrorF(int32_t code, uint8_t fatal, const A&... args)
{
    const FormatArg list[] = {MakeFormatArg(args)..., MakeFormatArg("")};
    ReportErrorArgs(code, fatal, false, list, sizeof...(A));
}

template <class... A>
void ReportErrorAtLineF(int32_t code, uint8_t fatal, const A&... args)
{
    const FormatArg list[] = {MakeFormatArg(args)..., MakeFormatArg("")};
    ReportErrorArgs(code, fatal, true, list, sizeof...(A));
}

// The text for a code, never NULL.
const char* LookupErrorText(int32_t code);
// Loads the game's error texts. 0, or -1 when the file cannot be loaded (the loader has reported why).
int LoadErrorTexts();

void ShowErrorDialog(const char* text);

// The plain system-modal message box; caption NULL: the default caption.
void ShowMessageBoxArgs(const char* caption, const char* format, const FormatArg* args, size_t count);
template <class... A>
void ShowMessageBoxF(const char* caption, const char* format, const A&... args)
{
    const FormatArg list[] = {MakeFormatArg(args)..., MakeFormatArg("")};
    ShowMessageBoxArgs(caption, format, list, sizeof...(A));
}

// The part of a path after its last '\' or '/' (Shift-JIS aware): 1 and the name, or 0 and "" when the
// path has no separator or ends in one. `out` holds at least 264 bytes.
int GetFileNamePart(char* out, const char* path);
