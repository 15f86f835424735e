// Numbered error reports: the reporters, the error-text table of ovbin\ove.obn and the lookup.
#include "core/errors.h"

#include <cstring>
#include <string_view>

#include "core/error_codes.h"
#include "core/reader.h"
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

namespace {

// The loaded image of ove.obn: the text slots point into it for the whole run.
std::vector<uint8_t> g_errorTextFile;

constexpr size_t REPORT_LIMIT = ERROR_BUFFER_BYTES - 1;

void StoreText(char* buffer, std::string text)
{
    CutSjisText(text, REPORT_LIMIT);
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
}

ReportLocationFn g_reportLocation = nullptr;

bool CurrentLocation(const char** file, int32_t* line) { return g_reportLocation && g_reportLocation(file, line); }

}  // namespace

void SetReportLocationSource(ReportLocationFn source) { g_reportLocation = source; }

void ReportError(int32_t code, uint8_t fatal) { ReportErrorArgs(code, fatal, false, nullptr, 0); }

void ReportErrorAtLine(int32_t code, uint8_t fatal) { ReportErrorArgs(code, fatal, true, nullptr, 0); }

void ReportErrorArgs(int32_t code, uint8_t fatal, bool atLine, const FormatArg* args, size_t count)
{
    g_errorFile = nullptr;
    g_errorLine = 1;
    const char* text = LookupErrorText(code);

    // The prefix is formatted with the file name and the line as data, never as a format.
    std::string prefix;
    const char* file = nullptr;
    int32_t line = 1;
    if (atLine && CurrentLocation(&file, &line)) {
        const FormatArg location[] = {MakeFormatArg(file), MakeFormatArg(line)};
        prefix = FormatWithArgs(ERROR_LOCATION_PREFIX, location, 2, REPORT_LIMIT);
        g_errorFile = file;
        g_errorLine = line;
    }
    StoreText(g_errorContextText, prefix + text);

    // The licence notices are shown as a report but are no error: they neither fail the run nor go to
    // standard error.
    const bool notice = code == ERR_LICENSE_INFO;
    if (fatal) {
        g_quitRequested = 1;
        if (!notice) g_runFailed = 1;
    }

    const std::string message = FormatWithArgs(text, args, args ? count : 0, REPORT_LIMIT);
    if (!notice && (fatal || !g_errorShown)) WriteErrorLine(code, g_errorFile, g_errorLine, message.c_str());
    StoreText(g_errorMessageText, prefix + message);
    ShowErrorDialog(g_errorMessageText);
}

const char* LookupErrorText(int32_t code)
{
    const char* text = nullptr;
    int32_t count = g_errorTextCount < 0 ? 0 : g_errorTextCount > ERROR_TEXT_SLOTS ? ERROR_TEXT_SLOTS
                                                                                    : g_errorTextCount;
    for (int32_t n = 0; n < count; n++) {
        if (g_errorCodes[n] == code) {
            text = g_errorTexts[n];
            break;
        }
    }
    if (const char* builtIn = BuiltInErrorText(code)) text = builtIn;
    return text ? text : INTERNAL_ERROR_TEXT;
}

int ParseErrorTexts(std::vector<uint8_t> image)
{
    g_errorTextFile = std::move(image);
    for (int n = 0; n < ERROR_TEXT_SLOTS; n++) {
        g_errorCodes[n] = 0;
        g_errorTexts[n] = "";
    }
    g_errorTextCount = 0;
    // A damaged or short file is not reported (a report would take the run's one dialog from the real
    // error): only the records that lie whole inside the file count.
    ByteReader r = MakeReader(g_errorTextFile.data(), g_errorTextFile.size());
    uint32_t n = 0;
    if (g_errorTextFile.size() < 16 || SeekTo(r, 8) != 0 || ReadU32(r, &n) != 0 || SeekTo(r, 16) != 0) return 0;
    uint32_t wanted = n > uint32_t(ERROR_TEXT_SLOTS) ? uint32_t(ERROR_TEXT_SLOTS) : n;
    for (uint32_t k = 0; k < wanted; k++) {
        int32_t code;
        std::string_view text;
        if (ReadI32(r, &code) != 0 || ReadCString(r, &text) != 0) break;
        g_errorCodes[k] = code;
        g_errorTexts[k] = text.data();  // its NUL lies inside the file image
        g_errorTextCount = int32_t(k + 1);
    }
    return 0;
}
