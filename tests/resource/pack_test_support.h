// Shared set-up of the resource tests: a headless platform, a temporary game folder that is the program's
// folder, the scrambling tables and the span kernels, and the checks of what the reporter was given.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "core/errors.h"
#include "graphics/span_kernels.h"
#include "core/startup.h"
#include "shell/process_shell.h"
#include "resource/pack_index.h"
#include "tests/support/error_checks.h"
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
