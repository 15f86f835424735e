// The projection command against a reference written from its formulas, on random inputs, and its
// edges: short, integer and text arrays, arrays not given.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "script/math_commands.h"
#include "script/variables.h"
#include "tests/support/command_table.h"
#include "tests/support/error_checks.h"
#include "tests/support/projection_reference.h"
#include "tests/support/script_world.h"

namespace {

using Inputs = ProjectionInputs;

// Runs the projection command on an integer array A and an array F, which holds inputs in its low
// elements and receives the results in F[31] to F[34]. Put writes the inputs, Run sets the
// instruction and calls the handler, and the test then reads the results out of the same F. Put
// must therefore come before Run, and since it fills only F[0] to F[27], old results stay until
// the command overwrites them. The random test compares with a reference function, the others with
// values worked out by hand.
struct ProjectionTest : ::testing::Test {
    ScriptWorld world;
    static constexpr int32_t A = 1000, F = 1001, SHORT_F = 1002, INT_F = 1003, TEXT_F = 1004;

    void SetUp() override
    {
        const CommandDef& def = CanonicalCommandTable()[SLOT_PROJECTION];
        world.DefineCommand(SLOT_PROJECTION, def.name, def.params);
        UseErrorTexts({{101140, "#101140"}});
        world.DeclareInt(A, {8});
        world.DeclareFloat(F, {40});
        ScriptWorld::ClearErrors();
    }
    int Run(std::vector<ArgDef> args)
    {
        world.SetInstruction(args);
        return CmdProjection();
    }
    static ArgDef Var(uint8_t id, int32_t var) { return {id, 1, 0, ExprCode().Var(uint16_t(var))}; }
    void Put(const Inputs& in, int32_t floats)
    {
        for (int k = 0; k < 8; k++) SetVarElementInt(A, k, in.A[k]);
        for (int k = 0; k < 28; k++) SetVarElementFloat(floats, k, in.F[k]);
    }
};

TEST_F(ProjectionTest, MatchesTheFormulasOnRandomInputs)
{
    // A fixed seed, so that a failing round number can be run again with the same inputs.
    std::mt19937 random(47);
    std::uniform_real_distribution<double> value(-500.0, 500.0);
    for (int round = 0; round < 400; round++) {
        Inputs in;
        for (double& f : in.F) f = value(random);
        in.A[1] = random() % 2;
        // A[1] is 0 or 1; A[2] equals it on every third round and is the other value on the rest,
        // so both cases occur often.
        in.A[2] = round % 3 == 0 ? in.A[1] : 1 - in.A[1];
        in.A[4] = round % 2;
        // Every fifth round forces an odd negative value, where halving depends on the direction
        // of rounding.
        in.A[5] = round % 5 == 0 ? -7 : int64_t(random() % 2000) - 1000;
        in.A[6] = int64_t(random() % 2000) - 1000;
        in.A[7] = round % 7 == 0 ? 1 : 0;
        Put(in, F);
        double want[4];
        ProjectionReference(in, want);
        EXPECT_EQ(Run({Var(0, A), Var(1, F)}), 0);
        for (int k = 0; k < 4; k++) {
            const double got = GetVarElementFloat(F, 31 + k);
            // The comparison is of bytes, so a different order of the floating operations, which
            // may change the last bit, already fails here.
            ASSERT_EQ(std::memcmp(&got, &want[k], sizeof got), 0) << "round " << round << " F[" << 31 + k << "] "
                                                                  << got << " " << want[k];
        }
    }
    ExpectNoReport();
}

TEST_F(ProjectionTest, PartRows)
{
    // Camera mode with the zoom terms 0: a unit scale; F[5] raised by 100 doubles it.
    Inputs in;
    in.F[16] = 100;
    in.F[17] = 50;
    in.A[1] = 1;
    Put(in, F);
    EXPECT_EQ(Run({Var(0, A), Var(1, F)}), 0);
    // At unit scale F[16] and F[17] come through unchanged as F[33] and F[34].
    EXPECT_EQ(GetVarElementFloat(F, 33), 100.0);
    EXPECT_EQ(GetVarElementFloat(F, 34), 50.0);
    in.F[5] = 100;
    Put(in, F);
    EXPECT_EQ(Run({Var(0, A), Var(1, F)}), 0);
    EXPECT_EQ(GetVarElementFloat(F, 33), 200.0);
    // A[5] = -7 halves to -3.
    in = Inputs();
    in.A[5] = -7;
    Put(in, F);
    EXPECT_EQ(Run({Var(0, A), Var(1, F)}), 0);
    // The half is rounded toward zero; an arithmetic shift of -7 would give -4.
    EXPECT_EQ(GetVarElementFloat(F, 31), -3.0);
    // Flat mode: F[13] 320, F[18] 100, F[16] 50 put F[31] at 270.
    in = Inputs();
    in.A[7] = 1;
    in.F[13] = 320;
    in.F[18] = 100;
    in.F[16] = 50;
    Put(in, F);
    EXPECT_EQ(Run({Var(0, A), Var(1, F)}), 0);
    EXPECT_EQ(GetVarElementFloat(F, 31), 270.0);
    EXPECT_EQ(GetVarElementFloat(F, 33), 50.0);
    ExpectNoReport();
}

TEST_F(ProjectionTest, ArraysOfOtherShapesAndTypes)
{
    Inputs in;
    in.A[7] = 1;
    in.F[13] = 320.75;
    in.F[16] = 50;
    in.F[17] = 12;
    // A floating array of 33 elements takes F[31] and F[32] only.
    world.DeclareFloat(SHORT_F, {33});
    Put(in, SHORT_F);
    EXPECT_EQ(Run({Var(0, A), Var(1, SHORT_F)}), 0);
    EXPECT_EQ(GetVarElementFloat(SHORT_F, 31), 320.75);
    EXPECT_EQ(GetVarElementFloat(SHORT_F, 32), 0.0);
    EXPECT_EQ(g_variables[SHORT_F].reals.size(), 33u);
    // An integer F is read and written truncated.
    world.DeclareInt(INT_F, {40});
    Put(in, INT_F);
    EXPECT_EQ(Run({Var(0, A), Var(1, INT_F)}), 0);
    // 320.75 already loses its fraction when Put stores it in the integer array.
    EXPECT_EQ(GetVarElementInt(INT_F, 31), 320);
    EXPECT_EQ(GetVarElementInt(INT_F, 33), 50);
    ExpectNoReport();
    // A text F reads 0 and every result is 101140.
    world.DeclareText(TEXT_F, {40});
    // The handler returns 0 although its stores fail; the failure shows only in the report and in
    // the quit request.
    EXPECT_EQ(Run({Var(0, A), Var(1, TEXT_F)}), 0);
    EXPECT_EQ(ScriptWorld::LastError(), 101140);
    EXPECT_EQ(g_quitRequested.load(), 1);
    // Cleared so that the final check speaks only for the runs with a missing array.
    ScriptWorld::ClearErrors();
    // Without A or F nothing happens.
    SetVarElementFloat(F, 31, 9);
    EXPECT_EQ(Run({Var(1, F)}), 0);
    EXPECT_EQ(Run({Var(0, A)}), 0);
    EXPECT_EQ(GetVarElementFloat(F, 31), 9.0);
    ExpectNoReport();
}

}  // namespace
