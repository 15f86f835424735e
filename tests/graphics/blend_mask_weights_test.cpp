// The mask weights of a masked child against the reference formula, and the shapes the weights must have.
#include <gtest/gtest.h>

#include "graphics/span_kernels.h"
#include "graphics/blend_tables.h"
#include "tests/graphics/blend_reference.h"

namespace {

// Fills the shared g_maskWeights table through FillMaskWeights and checks all 256 entries, first
// against blendref::MaskWeight, then against hand-worked shapes. Each fill must come right before
// its checks, since the next one replaces the table.
TEST(MaskWeights, MatchTheFormulaForEveryMaskValue)
{
    // Only vague 256 selects the hard edge; 255 and 257 take the ramp formula. With progress
    // -32768 and vague 32767, mask 0 weighs -541065087, and multiplying that by opacity 256
    // exceeds 32 bits before the division by 256.
    const struct {
        int32_t progress, vague, opacity;
    } cases[] = {
        {0, 256, 256},   {1, 256, 256},   {128, 256, 256},  {255, 256, 256},  {255, 256, 100},
        {0, 0, 256},     {100, 0, 256},   {255, 0, 128},    {128, 1, 256},    {128, 2, 256},
        {128, 8, 256},   {128, 64, 200},  {1, 128, 256},    {254, 255, 256},  {200, 255, 1},
        {64, 257, 256},  {200, 1000, 256}, {100, 40, 0},    {-50, 30, 256},   {300, 20, 256},
        // The extremes a layer record's 16-bit fields can hold.
        {-32768, 32767, 256}, {32767, 32767, 256}, {32767, -32768, 256}, {-32768, -32768, 256},
    };
    for (const auto& c : cases) {
        FillMaskWeights(c.progress, c.vague, c.opacity);
        for (int m = 0; m < 256; ++m)
            ASSERT_EQ(g_maskWeights[m], blendref::MaskWeight(m, c.progress, c.vague, c.opacity))
                << "progress " << c.progress << " vague " << c.vague << " opacity " << c.opacity << " m " << m;
    }
}

TEST(MaskWeights, HardEdgeShowsBrightMaskValuesFirst)
{
    // The threshold is 256 - progress, here 1, so only mask 0 stays hidden.
    FillMaskWeights(255, 256, 200);
    EXPECT_EQ(g_maskWeights[0], 0);
    for (int m = 1; m < 256; ++m) ASSERT_EQ(g_maskWeights[m], (256 * 200) >> 8) << m;

    FillMaskWeights(1, 256, 256);
    for (int m = 0; m < 255; ++m) ASSERT_EQ(g_maskWeights[m], 0) << m;
    EXPECT_EQ(g_maskWeights[255], 256);
}

TEST(MaskWeights, NoVagueIsAUniformCrossFade)
{
    for (int32_t progress : {0, 1, 99, 255}) {
        // Vague 0 cancels the mask term, leaving min(255, progress) + 1; progress 255 gives the
        // full 256.
        FillMaskWeights(progress, 0, 256);
        for (int m = 0; m < 256; ++m) ASSERT_EQ(g_maskWeights[m], progress + 1) << progress << " " << m;
    }
}

TEST(MaskWeights, SoftEdgeRampsByHalfTheVaguePerStep)
{
    FillMaskWeights(128, 16, 256);
    // ((m * 16) >> 1) + 128 * 9 - 2048 + 1 = 8m - 895 up to the cap of 256.
    EXPECT_EQ(g_maskWeights[0], -895);
    // blendref::Span skips weights of 1 or less, so 113 is the first mask value that blends.
    EXPECT_EQ(g_maskWeights[112], 1);
    EXPECT_EQ(g_maskWeights[113], 9);
    EXPECT_EQ(g_maskWeights[143], 249);
    // Uncapped, this would be 8 * 144 - 895 = 257.
    EXPECT_EQ(g_maskWeights[144], 256);
    EXPECT_EQ(g_maskWeights[255], 256);
}

}  // namespace
