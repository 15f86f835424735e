// Shared set-up of the resource tests: a headless platform, a temporary game folder that is the program's
// folder, the scrambling tables and the span kernels, and checks of what the reporter was given.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "core/errors.h"
#include "graphics/span_kernels.h"
#include "core/startup.h"
#include "shell/process_shell.h"
#include "resource/pack_index.h"
#include "tests/support/game_folder.h"
#include "tests/support/headless.h"

struct PackGameTest : ::testing::Test {
    HeadlessPlatform platform;
    GameFolder folder;

    void SetUp() override
    {
        g_baseFolderNative = folder.native;
        InitUnscrambleTables();
        SelectSpanKernels();
    }
};

// The message the reporter makes of `code` with these arguments.
template <class... A>
std::string ReportText(int32_t code, const A&... args)
{
    const FormatArg list[] = {MakeFormatArg(args)..., MakeFormatArg("")};
    return FormatWithArgs(LookupErrorText(code), list, sizeof...(A), ERROR_BUFFER_BYTES - 1);
}

inline void ExpectNoReport()
{
    EXPECT_STREQ(g_errorMessageText, "");
    EXPECT_EQ(g_quitRequested.load(), 0);
}

// The last report was `code` with these arguments, fatal or not.
template <class... A>
void ExpectReport(int32_t code, bool fatal, const A&... args)
{
    EXPECT_EQ(std::string(g_errorMessageText), ReportText(code, args...)) << "code " << code;
    EXPECT_EQ(g_quitRequested.load(), fatal ? 1 : 0) << "code " << code;
}

// Forgets earlier reports so the next check sees only what follows.
inline void ClearReports()
{
    g_errorMessageText[0] = '\0';
    g_quitRequested = 0;
}
