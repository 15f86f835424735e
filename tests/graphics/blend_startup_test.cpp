// The engine's table set-up leaves the blend tables ready for the first composition.
#include <gtest/gtest.h>

#include "core/startup.h"
#include "shell/process_shell.h"
#include "graphics/blend_tables.h"
#include "tests/support/headless.h"

namespace {

TEST(BlendStartup, EngineTablesBuildTheBlendTables)
{
    HeadlessPlatform platform;
    InitEngineTables();
    EXPECT_EQ(g_mulDiv255[200 * MUL_DIV_COLUMNS + 0], -200);   // trunc(200 * -255 / 255)
    EXPECT_EQ(g_mulDiv256[255 * MUL_DIV_COLUMNS + 0], -254);   // trunc(255 * -255 / 256)
    EXPECT_EQ(g_blendLuts[BLEND_LUT_SOFT_LIGHT][0 * 256 + 255], 191);
    for (int i = 0; i < BLEND_SPAN_SLOTS; ++i) {
        EXPECT_NE(g_blendSpansOpaque[i], nullptr) << i;
        EXPECT_NE(g_blendSpansAlphaMask[i], nullptr) << i;
    }
}

}  // namespace
