// The error lines on standard error: each report that opens the error dialog, each fatal report and each
// start-up message box is written there as one line of UTF-8, so that a terminal or a launcher's log
// shows what the dialog showed.
#include <cstdio>
#include <string>
#include <string_view>

#include "core/errors.h"
#include "platform/text.h"

namespace {

// The Shift-JIS text in UTF-8 on one line: each run of line breaks becomes one space, and the ends lose
// their spaces.
std::string OneLine(std::string_view cp932)
{
    std::string out;
    bool pendingSpace = false;
    for (char c : TextCp932ToUtf8(cp932)) {
        if (c == '\r' || c == '\n' || c == ' ' || c == '\t') {
            pendingSpace = !out.empty();
            continue;
        }
        if (pendingSpace) out += ' ';
        pendingSpace = false;
        out += c;
    }
    return out;
}

void WriteLine(const std::string& line)
{
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

}  // namespace

void WriteErrorLine(int32_t code, const char* file, int32_t line, const char* text)
{
    std::string where = file ? OneLine(file) + ":" + std::to_string(line) + ": " : "";
    WriteLine("orvane: " + where + "error " + std::to_string(code) + ": " + OneLine(text ? text : "") + "\n");
}

void WriteMessageLine(const char* text) { WriteLine("orvane: error: " + OneLine(text ? text : "") + "\n"); }

void WriteNoticeLine(const char* utf8) { WriteLine(std::string("orvane: ") + utf8 + "\n"); }
