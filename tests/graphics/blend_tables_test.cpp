// The blend lookup tables against the independent reference, over every input they have.
#include <gtest/gtest.h>

#include "graphics/blend_tables.h"
#include "tests/graphics/blend_reference.h"

namespace {

// Fills the lookup tables again before each test, then compares their entries with values from the
// reference functions in blendref. The formula, known-answer and identity tests read the engine
// through EngineOp, which turns a mode and a source and canvas byte into the right table index;
// the others index the global tables directly. The tables are globals shared by the tests, so the
// fixture has to fill them before a test body reads them.
class BlendTables : public ::testing::Test {
protected:
    void SetUp() override
    {
        BuildMulDivTables();
        InitBlendTables();
    }
};

// The 2-D table of each mode that has one.
const struct {
    // The mode number and the table number are separate enumerations, so each row pairs them by
    // name. Normal, add and subtract have no row because EngineOp answers them before it searches
    // here.
    int mode;
    BlendLut lut;
} kModeLuts[] = {
    {BLEND_MULTIPLY, BLEND_LUT_MULTIPLY},       {BLEND_DIVIDE, BLEND_LUT_DIVIDE},
    {BLEND_SCREEN, BLEND_LUT_SCREEN},           {BLEND_LIGHTEN, BLEND_LUT_LIGHTEN},
    {BLEND_DARKEN, BLEND_LUT_DARKEN},           {BLEND_DIFFERENCE, BLEND_LUT_DIFFERENCE},
    {BLEND_EXCLUSION, BLEND_LUT_EXCLUSION},     {BLEND_OVERLAY, BLEND_LUT_OVERLAY},
    {BLEND_COLOR_DODGE, BLEND_LUT_COLOR_DODGE}, {BLEND_COLOR_BURN, BLEND_LUT_COLOR_BURN},
    {BLEND_LINEAR_BURN, BLEND_LUT_LINEAR_BURN}, {BLEND_HARD_LIGHT, BLEND_LUT_HARD_LIGHT},
    {BLEND_SOFT_LIGHT, BLEND_LUT_SOFT_LIGHT},   {BLEND_VIVID_LIGHT, BLEND_LUT_VIVID_LIGHT},
    {BLEND_LINEAR_LIGHT, BLEND_LUT_LINEAR_LIGHT}, {BLEND_PIN_LIGHT, BLEND_LUT_PIN_LIGHT},
};

// OP(s, d) as the engine's tables give it.
int EngineOp(int mode, int s, int d)
{
    if (mode == BLEND_NORMAL) return s;
    // The sum of two bytes is 0 to 510, so one row of 511 entries serves every pair.
    if (mode == BLEND_ADD) return g_addLut[s + d];
    // The offset of 255 keeps the index from going negative: (10, 200) reads entry 65, which holds
    // 0, and (200, 10) reads entry 445, which holds 190.
    if (mode == BLEND_SUBTRACT) return g_subtractLut[s - d + 255];
    for (const auto& entry : kModeLuts)
        if (entry.mode == mode) return g_blendLuts[entry.lut][s * 256 + d];
    // No byte equals -1, so a mode without a table shows up as a mismatch instead of passing by
    // chance.
    return -1;
}

TEST_F(BlendTables, EveryModeMatchesItsFormulaOverAllPairs)
{
    for (int mode = 0; mode < BLEND_MODE_COUNT; ++mode) {
        int mismatches = 0;
        for (int s = 0; s < 256; ++s) {
            for (int d = 0; d < 256; ++d) {
                int64_t want = blendref::Op(mode, s, d);
                // The counter goes up only when the values differ, because && stops early. The
                // first three mismatches of a mode are printed and the rest are just counted.
                if (EngineOp(mode, s, d) != want && ++mismatches <= 3)
                    ADD_FAILURE() << "mode " << mode << " s " << s << " d " << d << ": "
                                  << EngineOp(mode, s, d) << " want " << want;
            }
        }
        EXPECT_EQ(mismatches, 0) << "mode " << mode;
    }
}

TEST_F(BlendTables, AddAndSubtractTablesOverTheirWholeRange)
{
    // Indexes 0 to 510 cover both s + d and s - d + 255. Entry 300, for example, is 255 in the add
    // table and 45 in the subtract table.
    for (int64_t i = 0; i < 511; ++i) {
        EXPECT_EQ(g_addLut[i], blendref::Min(255, i)) << i;
        EXPECT_EQ(g_subtractLut[i], blendref::Max(0, i - 255)) << i;
    }
}

TEST_F(BlendTables, AlphaRatioTable)
{
    for (int64_t c = 0; c < 256; ++c)
        for (int64_t j = 0; j < 256; ++j)
            ASSERT_EQ(g_alphaRatio[c * 256 + j], c == 0 ? 0 : blendref::Floor(256 * j, c)) << c << "," << j;
    // The largest ratio, 256 * 255 / 1, does not fit a signed 16-bit entry.
    EXPECT_EQ(g_alphaRatio[1 * 256 + 255], 65280);
}

TEST_F(BlendTables, MulDivTablesRoundTowardZero)
{
    for (int64_t i = 0; i < MUL_DIV_ROWS; ++i) {
        // Column j stands for the factor j - 255, so column 0 is -255 and column 255 is zero.
        for (int64_t j = 0; j < MUL_DIV_COLUMNS; ++j) {
            ASSERT_EQ(g_mulDiv255[i * MUL_DIV_COLUMNS + j], blendref::Trunc(i * (j - 255), 255)) << i << "," << j;
            ASSERT_EQ(g_mulDiv256[i * MUL_DIV_COLUMNS + j], blendref::Trunc(i * (j - 255), 256)) << i << "," << j;
        }
    }
    // Negative products round up, not down.
    EXPECT_EQ(g_mulDiv256[1 * MUL_DIV_COLUMNS + 0], 0);
    // -65025 / 256 is about -254.004; rounding down would give -255.
    EXPECT_EQ(g_mulDiv256[255 * MUL_DIV_COLUMNS + 0], -254);
    for (int64_t a = 0; a < 256; ++a)
        for (int64_t j = 0; j < 256; ++j)
            ASSERT_EQ(g_mulDiv255Bytes[a * 256 + j], blendref::Trunc(j * a, 255)) << a << "," << j;
}

TEST_F(BlendTables, KnownAnswers)
{
    const struct {
        int mode, s, d, want;
    } cases[] = {
        {BLEND_SUBTRACT, 10, 200, 0},
        {BLEND_SUBTRACT, 200, 10, 190},
        {BLEND_DIVIDE, 0, 0, 0},
        {BLEND_DIVIDE, 1, 0, 255},
        {BLEND_DIVIDE, 255, 0, 255},
        {BLEND_DIVIDE, 128, 128, 255},
        {BLEND_DIVIDE, 64, 128, 127},
        {BLEND_SOFT_LIGHT, 0, 255, 191},
        {BLEND_SOFT_LIGHT, 255, 0, 15},
        {BLEND_OVERLAY, 64, 200, 171},
        {BLEND_HARD_LIGHT, 200, 64, 171},
        {BLEND_OVERLAY, 0, 255, 253},
        {BLEND_HARD_LIGHT, 255, 0, 253},
        {BLEND_VIVID_LIGHT, 0, 255, 0},
        {BLEND_VIVID_LIGHT, 255, 0, 255},
        {BLEND_SCREEN, 255, 0, 255},
        {BLEND_SCREEN, 128, 128, 192},
        {BLEND_MULTIPLY, 255, 255, 255},
        {BLEND_MULTIPLY, 128, 128, 64},
        {BLEND_EXCLUSION, 255, 255, 0},
        {BLEND_COLOR_DODGE, 255, 1, 255},
        {BLEND_COLOR_DODGE, 255, 0, 0},
        {BLEND_COLOR_BURN, 0, 254, 0},
        {BLEND_COLOR_BURN, 0, 255, 255},
        {BLEND_LINEAR_LIGHT, 128, 0, 0},
        {BLEND_LINEAR_LIGHT, 255, 1, 255},
        {BLEND_PIN_LIGHT, 10, 200, 20},
        {BLEND_PIN_LIGHT, 200, 10, 145},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EngineOp(c.mode, c.s, c.d), c.want) << "mode " << c.mode << " (" << c.s << ", " << c.d << ")";
        // The reference has to give the same literal answer, so a mistake shared by the tables and
        // the reference still fails here.
        EXPECT_EQ(blendref::Op(c.mode, c.s, c.d), c.want) << "reference, mode " << c.mode;
    }
}

TEST_F(BlendTables, Identities)
{
    for (int s = 0; s < 256; ++s) {
        for (int d = 0; d < 256; ++d) {
            // Swapping the operands turns overlay into hard light: overlay (64, 200) and hard
            // light (200, 64) are both 171.
            ASSERT_EQ(EngineOp(BLEND_OVERLAY, s, d), EngineOp(BLEND_HARD_LIGHT, d, s)) << s << "," << d;
            ASSERT_EQ(EngineOp(BLEND_SCREEN, s, d), EngineOp(BLEND_SCREEN, d, s)) << s << "," << d;
            ASSERT_EQ(EngineOp(BLEND_MULTIPLY, s, d), EngineOp(BLEND_MULTIPLY, d, s)) << s << "," << d;
        }
        // Every divisor > 0 with a zero canvas byte saturates, the soft light midpoint keeps the canvas,
        // vivid light is black and white at the source's extremes.
        EXPECT_EQ(EngineOp(BLEND_DIVIDE, s, 0), s == 0 ? 0 : 255);
        // Here and in the two vivid light checks the loop variable s is passed as the canvas byte,
        // not as the source.
        EXPECT_EQ(EngineOp(BLEND_SOFT_LIGHT, 128, s), s);
        EXPECT_EQ(EngineOp(BLEND_VIVID_LIGHT, 0, s), 0);
        EXPECT_EQ(EngineOp(BLEND_VIVID_LIGHT, 255, s), 255);
    }
}

TEST_F(BlendTables, EveryModeAndColumnHoldsASpan)
{
    // Spans are called straight through these pointers, so an empty slot would crash the drawing
    // of that mode.
    for (int i = 0; i < BLEND_SPAN_SLOTS; ++i) {
        EXPECT_NE(g_blendSpansOpaque[i], nullptr) << i;
        EXPECT_NE(g_blendSpansAlpha[i], nullptr) << i;
        EXPECT_NE(g_blendSpansMask[i], nullptr) << i;
        EXPECT_NE(g_blendSpansAlphaMask[i], nullptr) << i;
    }
}

}  // namespace
