// Numbered error reports, the error-text table and the error dialog.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/error_format.h"

struct ErrorDialogDesc;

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

// The reporters; `fatal` 1 (any nonzero value) sets the quit request. The AtLine forms prefix the current script location.
// No text is ever used as a format by itself: the location prefix takes the file name and line as data,
// and the code's text is formatted against the caller's arguments by their own types (FormatWithArgs);
// the forms without arguments format it with none ("%%" prints '%', a conversion prints literally).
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

// The lines on standard error, "orvane: " first and a line break last; texts in Shift-JIS are written in
// UTF-8 with their line breaks folded into spaces. An error: "FILE:LINE: error CODE: TEXT", the location
// left out when `file` is NULL. A message box's text: "error: TEXT". A notice, already UTF-8, as it is.
void WriteErrorLine(int32_t code, const char* file, int32_t line, const char* text);
void WriteMessageLine(const char* text);
void WriteNoticeLine(const char* utf8);
// While on (start-up turns it on for its own span), every message box also writes its text as an error
// line on standard error.
void SetMessageBoxesLogged(bool on);

// The text for a code, never NULL.
const char* LookupErrorText(int32_t code);
// The built-in text of a code (they take precedence over the file), NULL when there is none.
const char* BuiltInErrorText(int32_t code);
// The text of a code found nowhere, and the location prefix (a format for the file name and the line).
extern const char* const INTERNAL_ERROR_TEXT;
extern const char* const ERROR_LOCATION_PREFIX;

// Takes the image of the game's error-text file (ovbin\ove.obn) as the error-text table; the texts point
// into it for the rest of the run. A damaged or short file gives the records that lie whole inside it,
// with nothing reported. Answers 0.
int ParseErrorTexts(std::vector<uint8_t> image);

// Where the instruction being executed comes from: the script file's name and the line. Answers false
// when no script instruction is being executed. The script machine registers its source at start-up;
// without one, reports carry no location.
using ReportLocationFn = bool (*)(const char** file, int32_t* line);
void SetReportLocationSource(ReportLocationFn source);

// Shows the error dialog with the text, once per run (g_errorShown); later calls do nothing.
void ShowErrorDialog(const char* text);

// The dialog procedure, in the platform dialog's terms: ERROR_DIALOG_INIT (the dialog opens) fills the
// description (title, text through SetDialogTextCrLf, the edit button's state, labels, the edit handler);
// ERROR_DIALOG_EDIT (the edit button, 1033) opens the reported file in the editor and keeps the dialog open;
// ERROR_DIALOG_QUIT (the quit button, 1034) answers 1034, the dialog's result (the platform closes it).
enum ErrorDialogCommand { ERROR_DIALOG_INIT = 0, ERROR_DIALOG_EDIT = 1033, ERROR_DIALOG_QUIT = 1034 };
int ErrorDialogProc(ErrorDialogCommand command, ErrorDialogDesc* desc);

// The text with every "\n" turned into "\r\n", as the dialog's text control takes it. Like a
// work buffer of 2048 bytes it holds at most 2047 bytes (a report of 1023 always fits); a longer result
// is cut, never between "\r" and "\n" nor inside a double-byte character.
std::string SetDialogTextCrLf(const char* text);

// What the error dialog asks of the process shell, registered at start-up: the pointer is shown before
// the dialog opens, and the edit button opens the reported file in an editor (0 started, -1 not).
// Without them neither happens.
struct ErrorDialogShellCalls {
    void (*showCursor)() = nullptr;
    int (*openInEditor)() = nullptr;
};
void SetErrorDialogShellCalls(const ErrorDialogShellCalls& calls);

// The plain system-modal message box without owner; caption NULL: the default caption. The text is
// formatted into at most 1023 bytes (longer output is cut).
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
