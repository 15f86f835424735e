// Checks of what the error reporter was given, read from the message it formats (g_errorMessageText) and
// the quit request that a fatal report makes (g_quitRequested).
#pragma once
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/errors.h"
#include "core/startup.h"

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
