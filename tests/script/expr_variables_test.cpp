// The expression machine's variable items: plain reads, array references with their index checks, output
// references, declaration mode and system values.
#include <gtest/gtest.h>

#include <cstring>

#include "script/expr.h"
#include "script/variables.h"
#include "tests/support/expr_builder.h"
#include "tests/support/script_world.h"

namespace {

// Evaluates small bytecode expressions that name variables, and checks the value together with
// what the machine's globals say afterwards: the variable and element last named, the output flag,
// the collected indexes and the stack. The fixture's contents reveal which element was read. In
// the ordinary mode indexes are tested against the declared shape; g_exprDimMode switches to
// declaration mode, where they are sizes and are only collected. These globals outlive an
// evaluation, so the order of evaluations within a test matters.
struct ExprVariablesTest : ::testing::Test {
    ScriptWorld world;

    void SetUp() override
    {
        // 1000: 3 x 4 integers, each holding its own element number.
        world.DeclareInt(1000, {3, 4});
        // The second size is the stride, so (1, 3) addresses element 1 * 4 + 3 = 7 and must read
        // as 7.
        for (int e = 0; e < 12; e++) SetVarElementInt(1000, e, e);
        // 1.8 tells truncation from rounding: as an integer or as an index it must give 1, not 2.
        world.DeclareFloat(1001, {}, 1.8);
        world.DeclareText(1002, {2}, "tx");
        world.DeclareInt(1003, {}, 42);
        world.DeclareFloat(1004, {2}, -2.5);
        // 1005 stays undeclared; ids from 1100 lie outside the table.
    }
};

ExprCode C() { return ExprCode(); }

TEST_F(ExprVariablesTest, ReadsAndReferences)
{
    struct Row {
        const char* what;
        ExprCode code;
        bool floating;
        double want;  // the result, read in the evaluation's context
        // 0 means that the value and the element are checked too; after a report only the code and
        // the variable id are.
        int32_t error;
        int32_t varId;
        int64_t element;
    };
    // An undeclared id inside the table differs by use: a plain read gives 0 without a report,
    // while an array or output reference to it reports 108010. An index of (1 << 32) + 1 counts as
    // 1, so the element is 1 * 4 + 0 = 4. The nested reference reads element 2 first and uses its
    // value as the first index: 2 * 4 + 1 = 9.
    const Row rows[] = {
        {"integer variable", C().Var(1003), false, 42, 0, 1003, 0},
        {"integer variable in floating context", C().Var(1003).Num(2).Op('/'), true, 21, 0, 1003, 0},
        {"floating variable truncated in integer context", C().Var(1001), false, 1, 0, 1001, 0},
        {"floating variable", C().Var(1001), true, 1.8, 0, 1001, 0},
        {"undeclared record in the table reads 0", C().Var(1005).Num(3).Op('+'), false, 3, 0, 1005, 0},
        {"id outside the table", C().Var(1100), false, 0, 108010, 1100, 0},
        {"3 x 4 indexed (2, 1) is element 9", ArrayElement(1000, {2, 1}), false, 9, 0, 1000, 9},
        {"element read in floating context", ArrayElement(1000, {1, 3}), true, 7, 0, 1000, 7},
        {"first index 3 is out of range", ArrayElement(1000, {3, 0}), false, 0, 107010, 1000, 0},
        {"second index 4 is out of range", ArrayElement(1000, {0, 4}), false, 0, 107010, 1000, 0},
        {"negative index", ArrayElement(1000, {-1, 0}), false, 0, 107010, 1000, 0},
        {"only an index's low 32 bits count", ArrayElement(1000, {(int64_t(1) << 32) + 1, 0}), false, 4, 0, 1000, 4},
        {"too few indexes", ArrayElement(1000, {2}), false, 0, 107010, 1000, 0},
        {"too many indexes", ArrayElement(1000, {2, 1, 0}), false, 0, 107010, 1000, 0},
        {"no index on a single value", ArrayElement(1003, {}), false, 42, 0, 1003, 0},
        {"an index on a single value", ArrayElement(1003, {0}), false, 0, 107010, 1003, 0},
        {"floating index truncated", C().ArrayRef(1000).Real(2.9).Real(1.99).Close(), true, 9, 0, 1000, 9},
        {"floating variable as index is truncated", C().ArrayRef(1000).Num(2).Var(1001).Close(), true, 9, 0, 1000, 9},
        {"nested reference", C().ArrayRef(1000).Then(ArrayElement(1000, {0, 2})).Num(1).Close(), false, 9, 0, 1000, 9},
        {"reference combined after closing", ArrayElement(1000, {2, 1}).Num(1).Op('+'), false, 10, 0, 1000, 9},
        {"floating array element", ArrayElement(1004, {1}), true, -2.5, 0, 1004, 1},
        {"undeclared array reference", ArrayElement(1005, {0}), false, 0, 108010, 1005, 0},
        {"array reference outside the table", ArrayElement(1100, {0}), false, 0, 108010, 1100, 0},
        {"text index", C().ArrayRef(1000).Text("1").Num(1).Close(), false, 0, 160010, 1000, 0},
        {"output reference pushes 0", C().Out(1003).Num(5).Op('+'), false, 5, 0, 1003, 0},
        {"undeclared output reference", C().Out(1005), false, 0, 108010, 1005, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ScriptWorld::ClearErrors();
        // No row expects this element, so one that the evaluation failed to set cannot pass.
        g_exprVarElement = -77;
        double got = row.floating ? EvalExprFloat(row.code.data(), row.code.size())
                                  : double(EvalExprInt(row.code.data(), row.code.size()));
        EXPECT_EQ(ScriptWorld::LastError(), row.error);
        if (!row.error) {
            EXPECT_DOUBLE_EQ(got, row.want);
        }
        EXPECT_EQ(g_exprVarId, row.varId);
        if (!row.error) {
            EXPECT_EQ(g_exprVarElement, row.element);
        }
    }
}

TEST_F(ExprVariablesTest, TextVariablesGiveTextEntries)
{
    SetVarElementString(1002, 1, "yz");
    ExprCode code = C().Then(ArrayElement(1002, {0})).Then(ArrayElement(1002, {1})).Op('+');
    char buffer[EXPR_TEXT_BYTES] = "";
    EXPECT_EQ(EvalExprStringIntMath(buffer, code.data(), code.size()), 4);
    EXPECT_STREQ(buffer, "txyz");
    // '+' does not turn a number into text by itself: a text joined with an integer variable is
    // refused with 160010.
    ExprCode mixed = C().Then(ArrayElement(1002, {0})).Var(1003).Op('+');
    ScriptWorld::ClearErrors();
    EvalExprStringIntMath(buffer, mixed.data(), mixed.size());
    EXPECT_EQ(ScriptWorld::LastError(), 160010);
}

TEST_F(ExprVariablesTest, OutputReferenceFlagLastsOneEvaluation)
{
    // The order is the point: the first evaluation raises the flag, and the second, which has no
    // output reference, must lower it.
    ExprCode out = C().Out(1003);
    EvalExprInt(out.data(), out.size());
    EXPECT_EQ(g_exprOutputRef, 1);
    ExprCode plain = C().Var(1003);
    EvalExprInt(plain.data(), plain.size());
    EXPECT_EQ(g_exprOutputRef, 0);
    // The variable pair is kept when an evaluation names no variable.
    ExprCode literal = C().Num(1);
    EvalExprInt(literal.data(), literal.size());
    EXPECT_EQ(g_exprVarId, 1003);
}

TEST_F(ExprVariablesTest, DeclarationModeCollectsShapesUnchecked)
{
    g_exprDimMode = 1;
    // Three sizes are collected: 2 * 3 = 6, then -4, then element (2, 1) of 1000, which is 9. The
    // inner reference is evaluated as a read although the outer one only collects.
    ExprCode shape = C().ArrayRef(1005).Num(2).Num(3).Op('*').Num(-4).Then(ArrayElement(1000, {2, 1})).Close();
    EvalExprInt(shape.data(), shape.size());
    EXPECT_EQ(ScriptWorld::LastError(), 0) << "the undeclared variable and a negative size are not checked";
    EXPECT_EQ(g_exprVarId, 1005);
    ASSERT_EQ(g_exprIndexCount, 3);
    EXPECT_EQ(g_exprIndexValues[0], 6);
    EXPECT_EQ(g_exprIndexValues[1], -4);
    EXPECT_EQ(g_exprIndexValues[2], 9) << "a nested reference reads its element";

    ExprCode single = C().Var(1005);
    EvalExprInt(single.data(), single.size());
    EXPECT_EQ(g_exprVarId, 1005);
    EXPECT_EQ(g_exprIndexCount, 0);
    EXPECT_EQ(g_exprTop, 0) << "a top-level variable only names itself";

    // The same nine indexes are run in both modes: declaration mode reports too many dimensions,
    // the ordinary mode reports the undeclared variable instead.
    ExprCode nine = C().ArrayRef(1005);
    for (int k = 0; k < 9; k++) nine.Num(1);
    nine.Close();
    ScriptWorld::ClearErrors();
    EvalExprInt(nine.data(), nine.size());
    EXPECT_EQ(ScriptWorld::LastError(), ERR_TOO_MANY_DIMS);
    g_exprDimMode = 0;

    ScriptWorld::ClearErrors();
    EvalExprInt(nine.data(), nine.size());
    EXPECT_EQ(ScriptWorld::LastError(), 108010);
}

TEST_F(ExprVariablesTest, ReferenceLimits)
{
    struct Row {
        const char* what;
        ExprCode code;
        int32_t error;
    };
    ExprCode nested, deepest;
    // The references are opened and not closed: 128 open at once are accepted, without a report
    // for the missing ends.
    for (int n = 0; n < EXPR_INDEX_FRAMES; n++) nested.ArrayRef(1000);
    deepest = nested;
    deepest.ArrayRef(1000);
    ExprCode late;
    // Each literal stays on the stack, so a reference appended after all of them opens at position
    // 256, the first one refused.
    for (int n = 0; n < EXPR_FRAME_POSITIONS; n++) late.Num(1);
    ExprCode fitting = late;
    // This relies on Num(1) taking four bytes; if the item's encoding changes size, the cut must
    // change with it.
    fitting.bytes.resize(fitting.bytes.size() - 4);  // one literal less: the reference opens at 255
    late.Then(ArrayElement(1000, {0, 0}));
    fitting.Then(ArrayElement(1000, {2, 1}));
    ExprCode nineIndexes = C().ArrayRef(1000);
    for (int k = 0; k < 9; k++) nineIndexes.Num(0);
    nineIndexes.Close();
    const Row rows[] = {
        {"128 open references", nested, 0},
        {"the 129th is refused", deepest, ERR_EXPR_DAMAGED},
        {"a reference opened at position 255", fitting, 0},
        {"a reference opened at position 256", late, ERR_EXPR_DAMAGED},
        {"nine indexes", nineIndexes, ERR_EXPR_DAMAGED},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ScriptWorld::ClearErrors();
        EvalExprInt(row.code.data(), row.code.size());
        EXPECT_EQ(ScriptWorld::LastError(), row.error);
    }
    // Run again because the table ended on another expression. The 255 literals fill entries 0 to
    // 254, and the value of element 2 * 4 + 1 = 9 lands in entry 255.
    EvalExprInt(fitting.data(), fitting.size());
    EXPECT_EQ(g_exprIntStack[255], 9);
    EXPECT_EQ(g_exprVarElement, 9);
}

TEST_F(ExprVariablesTest, SystemVariablesReadThroughTheirDeclaredType)
{
    // These two ids get a declared type and read as 999 and 455, while 77 further down has none
    // and reads as 0 without a report.
    world.DeclareInt(49);
    world.DeclareInt(76);
    ExprCode code = C().Var(76).Var(49).Op('+');
    EXPECT_EQ(EvalExprInt(code.data(), code.size()), 455 + 999);
    ExprCode asReal = C().Var(49);
    EXPECT_EQ(EvalExprFloat(asReal.data(), asReal.size()), 999.0);
    // A system id without a declared type reads 0, and one outside a small table too.
    ExprCode undeclared = C().Var(77).Num(1).Op('+');
    EXPECT_EQ(EvalExprInt(undeclared.data(), undeclared.size()), 1);
    EXPECT_EQ(ScriptWorld::LastError(), 0);
}

}  // namespace
