// Checks of what the error reporter was given, read from the message it formats (g_errorMessageText) and
// the quit request that a fatal report makes (g_quitRequested).
#pragma once
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/startup.h"

// Puts these error texts in place of the game's table; they stay in force until the next call.
inline void UseErrorTexts(std::vector<std::pair<int32_t, std::string>> texts)
{
    static std::vector<std::pair<int32_t, std::string>> held;
    held = std::move(texts);
    for (size_t i = 0; i < held.size(); i++) {
        g_errorCodes[i] = held[i].first;
        g_errorTexts[i] = held[i].second.c_str();
    }
    g_errorTextCount = int32_t(held.size());
}

// Error texts "<marker><code><tail>" for these codes (UseErrorTexts).
inline void UseCodeTexts(const std::vector<int32_t>& codes, const std::string& tail = "", const std::string& marker = "#")
{
    std::vector<std::pair<int32_t, std::string>> texts;
    for (int32_t code : codes) texts.push_back({code, marker + std::to_string(code) + tail});
    UseErrorTexts(std::move(texts));
}

// Forgets earlier reports, so the next check sees only what follows.
inline void ClearReports()
{
    g_errorMessageText[0] = '\0';
    g_quitRequested = 0;
}

// The message of the last report; "" for none.
inline std::string LastReportText() { return g_errorMessageText; }

// The code that follows the first `marker` with a digit after it in the last report's message, for error
// texts that a test writes as "<marker><code>..."; 0 when the message has none.
inline int32_t LastReportedCode(const char* marker)
{
    const size_t length = std::strlen(marker);
    for (const char* at = std::strstr(g_errorMessageText, marker); at; at = std::strstr(at + 1, marker))
        if (std::isdigit(static_cast<unsigned char>(at[length]))) return int32_t(std::atoi(at + length));
    return 0;
}

// Nothing reported: no message, no quit request.
inline void ExpectNoReport()
{
    EXPECT_STREQ(g_errorMessageText, "");
    EXPECT_EQ(g_quitRequested.load(), 0);
}

// The last report's message is `message`; it asked the program to quit when it was fatal.
inline void ExpectReportMessage(const std::string& message, bool fatal)
{
    EXPECT_EQ(LastReportText(), message);
    EXPECT_EQ(g_quitRequested.load(), fatal ? 1 : 0);
}

// The message the reporter makes of `code` with these arguments.
template <class... A>
std::string ReportText(int32_t code, const A&... args)
{
    const FormatArg list[] = {MakeFormatArg(args)..., MakeFormatArg("")};
    return FormatWithArgs(LookupErrorText(code), list, sizeof...(A), ERROR_BUFFER_BYTES - 1);
}

// The last report was `code` with these arguments, fatal or not.
template <class... A>
void ExpectReport(int32_t code, bool fatal, const A&... args)
{
    SCOPED_TRACE("code " + std::to_string(code));
    ExpectReportMessage(ReportText(code, args...), fatal);
}
