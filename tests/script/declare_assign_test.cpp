// The declare commands and the assignment command, run as instructions of a current script thread.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/arg_programs.h"
#include "script/args.h"
#include "script/expr.h"
#include "script/variables.h"
#include "tests/support/expr_builder.h"
#include "tests/support/script_world.h"

namespace {

// The tests put one instruction into the current thread and call its handler directly: a declare
// command or the assignment. The first record names a variable, the second holds the value, and
// for an assignment the operator travels in the first. The handlers evaluate both records
// themselves and change the global variable table, from which the results are read back. Variables
// and the expression machine keep their state between calls, so tests that loop over cases set the
// starting values again each time. Errors are cleared after the instruction is laid out and before
// the handler runs.
ExprCode C() { return ExprCode(); }

struct DeclareAssignTest : ::testing::Test {
    ScriptWorld world;

    void SetUp() override
    {
        // Both parameters are raw, so their bytes reach the handler unevaluated. It needs the
        // variable and the sizes written in the name, not the variable's present value.
        for (uint8_t slot : {SLOT_DECLARE_INT, SLOT_DECLARE_FLOAT, SLOT_DECLARE_STRING})
            world.DefineCommand(slot, "dim", {{"name", PARAM_RAW, 0}, {"value", PARAM_RAW, 0}});
    }

    // Declares through the command: the variable expression and the initial value.
    int Declare(uint8_t slot, const ExprCode& name, const ExprCode& value, uint8_t valueKind = 1)
    {
        world.SetInstruction({{0, 1, 0, name}, {1, valueKind, 0, value}});
        ScriptWorld::ClearErrors();
        if (slot == SLOT_DECLARE_INT) return CmdDeclareInt();
        if (slot == SLOT_DECLARE_FLOAT) return CmdDeclareFloat();
        // Any slot other than the integer and floating ones ends up here, so a mistaken slot would
        // declare texts.
        return CmdDeclareString();
    }

    int Assign(const ExprCode& target, uint8_t op, const ExprCode& value, uint8_t valueKind = 1,
               uint8_t targetKind = 1)
    {
        // The operator belongs to the target's record; the one in the value's record is left at 0.
        world.SetInstruction({{0, targetKind, op, target}, {1, valueKind, 0, value}});
        ScriptWorld::ClearErrors();
        return CmdAssign();
    }
};

// A shape is written with the same bytecode as an element reference. In a declaration the numbers
// are read as sizes, so {2, 3} asks for 6 elements and does not mean row 2, column 3.
ExprCode Shape(uint16_t id, const std::vector<int64_t>& dims) { return ArrayElement(id, dims); }

TEST_F(DeclareAssignTest, DeclarationTable)
{
    struct Row {
        const char* what;
        ExprCode name;
        int32_t error;
        int64_t count;
        uint8_t dimCount;
    };
    // A plain variable counts as one element with no dimensions. Sizes are cut to 32 bits first,
    // so 2^32 + 3 becomes 3. The product of -2 and -3 is 6, which looks fine, so the sizes have to
    // be tested one by one and not only their product. 2000 x 2001 is 4002000, above the element
    // limit. In the damaged name '+' finds a single operand.
    const Row rows[] = {
        {"single value", C().Var(1000), 0, 1, 0},
        {"2 x 3", Shape(1000, {2, 3}), 0, 6, 2},
        {"dimension from an expression", C().ArrayRef(1000).Num(2).Num(5).Op('*').Close(), 0, 10, 1},
        {"only the low 32 bits of a size", Shape(1000, {(int64_t(1) << 32) + 3}), 0, 3, 1},
        {"2000 x 2001", Shape(1000, {2000, 2001}), ERR_TOO_MANY_ELEMENTS, 0, 0},
        {"a zero dimension", Shape(1000, {4, 0}), ERR_NO_ELEMENTS, 0, 0},
        {"a negative dimension", Shape(1000, {-4}), ERR_NO_ELEMENTS, 0, 0},
        {"two negative dimensions", Shape(1000, {-2, -3}), ERR_NO_ELEMENTS, 0, 0},
        {"nine dimensions", Shape(1000, {1, 1, 1, 1, 1, 1, 1, 1, 1}), ERR_TOO_MANY_DIMS, 0, 0},
        {"a damaged name expression", C().ArrayRef(1000).Num(2).Op('+').Close(), ERR_EXPR_DAMAGED, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Puts a known text in place before each row, since the row before may have left an
        // integer array. This is what a failed declaration must preserve.
        world.DeclareText(1000, {1}, "before");
        int result = Declare(SLOT_DECLARE_INT, row.name, C().Num(-8));
        EXPECT_EQ(ScriptWorld::LastError(), row.error);
        const ScriptVariable& var = g_variables[1000];
        if (row.error) {
            EXPECT_EQ(result, -1);
            EXPECT_EQ(var.type, VAR_TEXT) << "a failed declaration leaves the variable as it was";
            EXPECT_EQ(var.elementCount, 1);
            EXPECT_STREQ(GetVarElementString(1000, 0), "before");
            continue;
        }
        EXPECT_EQ(result, 0);
        EXPECT_EQ(var.type, VAR_INT);
        EXPECT_EQ(var.dimCount, row.dimCount);
        EXPECT_EQ(var.elementCount, row.count);
        // Reads the last element, as the initial value has to fill the whole array.
        EXPECT_EQ(GetVarElementInt(1000, int32_t(row.count - 1)), -8);
    }
}

TEST_F(DeclareAssignTest, DeclaringEachTypeAndAgain)
{
    // The declaration adds 5 to the value's kind to choose a floating evaluator. 7 / 2 is still an
    // integer division here and gives 3, which is then stored as 3.0.
    ASSERT_EQ(Declare(SLOT_DECLARE_FLOAT, Shape(1001, {3}), C().Num(7).Num(2).Op('/')), 0);
    EXPECT_EQ(g_variables[1001].type, VAR_REAL);
    EXPECT_EQ(GetVarElementFloat(1001, 2), 3.0) << "kind 1 becomes kind 6: integer arithmetic, as floating";
    // The same division under the next kind gives 3.5. The variable also shrinks from three
    // elements to two, so the old array is replaced and not reused.
    ASSERT_EQ(Declare(SLOT_DECLARE_FLOAT, Shape(1001, {2}), C().Num(7).Num(2).Op('/'), 2), 0);
    EXPECT_EQ(GetVarElementFloat(1001, 1), 3.5) << "kind 2 becomes kind 7: floating arithmetic";
    EXPECT_EQ(g_variables[1001].elementCount, 2);

    ASSERT_EQ(Declare(SLOT_DECLARE_STRING, Shape(1002, {2, 2}), C().Text("a").Text("b").Op('+')), 0);
    EXPECT_EQ(g_variables[1002].type, VAR_TEXT);
    EXPECT_STREQ(GetVarElementString(1002, 3), "ab");
    ASSERT_EQ(Declare(SLOT_DECLARE_STRING, C().Var(1002), C().Num(5)), 0);
    EXPECT_EQ(g_variables[1002].elementCount, 1);
    EXPECT_STREQ(GetVarElementString(1002, 0), "") << "a number gives empty texts";

    // Redeclaring replaces type, shape and contents; the size may come from another variable.
    world.DeclareInt(1003, {}, 4);
    // Variable 1003 holds 4, so the size is known only when the command runs. The variable being
    // declared was a text until now.
    ASSERT_EQ(Declare(SLOT_DECLARE_INT, C().ArrayRef(1002).Var(1003).Close(), C().Num(1)), 0);
    EXPECT_EQ(g_variables[1002].type, VAR_INT);
    EXPECT_EQ(g_variables[1002].elementCount, 4);
    EXPECT_EQ(GetVarElementInt(1002, 3), 1);

    // 5 + 5 gives kind 10. The refusal has to come before the variable is changed, as the type
    // checked below shows.
    EXPECT_EQ(Declare(SLOT_DECLARE_FLOAT, C().Var(1004), C().Num(1), 5), -1) << "kind 10 has no evaluator";
    EXPECT_EQ(ScriptWorld::LastError(), ERR_BAD_OPCODE);
    EXPECT_EQ(g_variables[1004].type, VAR_NONE);
}

TEST_F(DeclareAssignTest, AssignmentToNumbers)
{
    // Ten elements, so index 9 is the last and the row for element 10 is one past the end.
    world.DeclareInt(1000, {10}, 6);
    world.DeclareFloat(1001, {}, 7.5);
    struct Row {
        const char* what;
        ExprCode target;
        uint8_t op;
        ExprCode value;
        uint8_t valueKind;
        int32_t error;
        double want;  // the element afterwards
    };
    // Traced from 6: minus 9 gives -3; with ^= the 3.9 is cut to 3, and 6 xor 3 is 5. From 7.5:
    // the value 1 / 2 is worked out as 0.5 because the target is floating, even with value kind 1,
    // and 7.5 * 0.5 is 3.75. Dividing by zero keeps the old value and is no error.
    const Row rows[] = {
        {"integer =", ArrayElement(1000, {4}), 0, C().Num(9), 1, 0, 9},
        {"integer -=", ArrayElement(1000, {4}), 2, C().Num(9), 1, 0, -3},
        {"integer /= 0", ArrayElement(1000, {4}), 4, C().Num(0), 1, 0, 6},
        {"integer %= 0", ArrayElement(1000, {4}), 5, C().Num(0), 1, 0, 6},
        {"integer ^= from a floating kind", ArrayElement(1000, {4}), 8, C().Real(3.9), 2, 0, 5},
        {"element 10 of 10", ArrayElement(1000, {10}), 0, C().Num(9), 1, 107010, 6},
        {"operator 9 on an integer", ArrayElement(1000, {4}), 9, C().Num(9), 1, ERR_BAD_ASSIGN_OP, 6},
        {"operator 255 on a floating value", C().Var(1001), 255, C().Num(9), 1, ERR_BAD_ASSIGN_OP, 7.5},
        {"floating *= in floating arithmetic", C().Var(1001), 3, C().Num(1).Num(2).Op('/'), 1, 0, 3.75},
        {"floating %= 0.5 changes nothing", C().Var(1001), 5, C().Real(0.5), 1, 0, 7.5},
        {"floating /= 0", C().Var(1001), 4, C().Num(0), 1, 0, 7.5},
        {"a value kind without an evaluator", ArrayElement(1000, {4}), 0, C().Num(9), 6, ERR_BAD_OPCODE, 6},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row starts from 6 and 7.5, so the wanted results do not depend on the order of the
        // rows.
        SetVarElementInt(1000, 4, 6);
        SetVarElementFloat(1001, 0, 7.5);
        int result = Assign(row.target, row.op, row.value, row.valueKind);
        EXPECT_EQ(ScriptWorld::LastError(), row.error);
        EXPECT_EQ(result, row.error ? -1 : 0);
        // Evaluating the target leaves its variable id in g_exprVarId, which tells here which of
        // the two variables the row was about.
        double got = g_exprVarId == 1001 ? GetVarElementFloat(1001, 0) : double(GetVarElementInt(1000, 4));
        EXPECT_EQ(got, row.want);
        // The direct neighbours and the last element must keep their 6, whatever the row did to
        // element 4.
        for (int32_t e : {3, 5, 9}) EXPECT_EQ(GetVarElementInt(1000, e), 6);
    }
}

TEST_F(DeclareAssignTest, AssignmentToTexts)
{
    world.DeclareText(1000, {2}, "ab");
    // Operator 1 appends to a text and operator 0 replaces it: "ab" and "cd" give "abcd".
    EXPECT_EQ(Assign(ArrayElement(1000, {0}), 1, C().Text("cd")), 0);
    EXPECT_STREQ(GetVarElementString(1000, 0), "abcd");
    EXPECT_EQ(Assign(ArrayElement(1000, {1}), 0, C().Text("x").Text("y").Op('+')), 0);
    EXPECT_STREQ(GetVarElementString(1000, 1), "xy");
    EXPECT_EQ(Assign(ArrayElement(1000, {1}), 0, C().Num(4)), 0);
    EXPECT_STREQ(GetVarElementString(1000, 1), "") << "a number stores the empty text";

    // Appending never cuts: two texts of 3000 bytes make one of 6000.
    std::string a(3000, 'a'), b(3000, 'b');
    ASSERT_EQ(Assign(ArrayElement(1000, {0}), 0, C().Text(a)), 0);
    ASSERT_EQ(Assign(ArrayElement(1000, {0}), 1, C().Text(b)), 0);
    EXPECT_EQ(std::string(GetVarElementString(1000, 0)), a + b);
    // Appends once more to the text of 6000 bytes, so a long text must also be read back whole as
    // the left side.
    ASSERT_EQ(Assign(ArrayElement(1000, {0}), 1, C().Text("c")), 0);
    EXPECT_EQ(std::string(GetVarElementString(1000, 0)), a + b + "c");

    // Subtracting has no meaning for texts and is refused as a wrong type, not as an unknown
    // operator.
    EXPECT_EQ(Assign(ArrayElement(1000, {1}), 2, C().Text("x")), -1);
    EXPECT_EQ(ScriptWorld::LastError(), ERR_WRONG_VALUE_TYPE);
    // Two elements, so index 2 is one past the end; the report is the same 107010 as for integers.
    EXPECT_EQ(Assign(ArrayElement(1000, {2}), 1, C().Text("x")), -1);
    EXPECT_EQ(ScriptWorld::LastError(), 107010);
    EXPECT_EQ(Assign(C().Var(1001), 0, C().Num(1)), -1) << "an undeclared variable";
    EXPECT_EQ(ScriptWorld::LastError(), ERR_WRONG_VALUE_TYPE);
}

// What later instructions can see of the expression machine: its record of the variable named last, its
// mode, last result and cut report, and every entry below the top as a number or a text.
std::vector<std::string> MachineState()
{
    // Turned into strings so that two states compare with a single equality and a mismatch is
    // printed readably.
    std::vector<std::string> state = {std::to_string(g_exprVarId),     std::to_string(g_exprVarElement),
                                      std::to_string(g_exprMarker),    std::to_string(g_exprOutputRef),
                                      std::to_string(g_exprUsedVariable), std::to_string(g_exprMode),
                                      std::to_string(g_exprLastResult), std::to_string(g_exprTextCutReported),
                                      std::to_string(g_exprTop),       std::to_string(g_exprIndexCount)};
    // Entries from the top upwards are left out, as they are not part of the stack. A number shows
    // both its integer and its real form, since a later instruction may read either.
    for (uint16_t k = 0; k < g_exprTop; k++)
        state.push_back(ExprIsText(k) ? "text " + std::string(ExprEntryText(k))
                                      : std::to_string(g_exprIntStack[k]) + " " + std::to_string(g_exprRealStack[k]));
    return state;
}

// An assignment to a plain text variable, by the handler and step by step as the handler did it before
// its shortcut (the target evaluated for the variable it names, then the value as a text): the same stored
// text, the same reports and the same machine afterwards. A text too long for a slot is copied by the target's
// evaluation, whose cut report must then still be made.
TEST_F(DeclareAssignTest, PlainTextTargetAgreesWithItsEvaluation)
{
    constexpr int32_t S = 1000, OTHER = 1001, N = 1002;
    // A slot holds EXPR_TEXT_BYTES bytes including the ending zero, so the first text just fits
    // and the second is one character too long.
    const std::string fits(EXPR_TEXT_BYTES - 1, 'f'), tooLong(EXPR_TEXT_BYTES, 'g');
    struct Case {
        const char* what;
        std::string before;
        uint8_t op;
        ExprCode value;
        uint8_t targetKind;
    };
    // The case with the text too long must stay last: the check after the loop looks at the error
    // that it leaves.
    const Case cases[] = {
        {"a text naming no variable", "old", 0, C().Text("abc"), 1},
        {"a text and a number joined", "old", 0, C().Text("item").Var(N).Op('s').Op('+'), 1},
        {"a number", "old", 0, C().Num(5), 1},
        {"another text variable", "old", 0, C().Var(OTHER), 1},
        {"an append", "old", 1, C().Text("x"), 1},
        {"a target of floating kind", "old", 0, C().Text("y"), 7},
        {"a text that fills a slot", fits, 1, C().Text("z"), 1},
        {"a text too long for a slot", tooLong, 1, C().Text("z"), 1},
    };
    world.DeclareText(S, {}, "");
    world.DeclareText(OTHER, {}, "other");
    world.DeclareInt(N, {}, 42);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world.SetInstruction({{0, c.targetKind, c.op, C().Var(S)}, {1, 1, 0, c.value}});
        // The records are fetched from the current thread, so the stepwise run works on the same
        // ones that CmdAssign finds by itself.
        const ScriptArgument* records = g_currentThread->argRecords[g_currentInstruction];
        const uint8_t* targetCode = nullptr;
        const uint8_t* valueCode = nullptr;
        ASSERT_EQ(ArgExprBytes(records[0], SLOT_ASSIGN, &targetCode), 0);
        ASSERT_EQ(ArgExprBytes(records[1], SLOT_ASSIGN, &valueCode), 0);

        ASSERT_EQ(SetVarElementStringN(S, 0, c.before.data(), c.before.size()), 0);
        ScriptWorld::ClearErrors();
        // Reset in both runs, as the report of a cut is remembered here and a leftover mark could
        // hide a second one.
        g_exprTextCutReported = 0;
        // A wrong variable and element are planted, so a run that fails to record its own target
        // would leave them visible in the state.
        g_exprVarId = N;  // named by an earlier instruction
        g_exprVarElement = 3;
        ASSERT_EQ(EvalNumericForReference(records[0], targetCode), 0);
        ASSERT_EQ(g_exprVarId, S);
        std::string buffer(EXPR_TEXT_BYTES, '\0');
        const int32_t length = EvalArgString(StringEvaluatorFor(records[1].exprKind), buffer.data(), records[1], valueCode);
        // For an append the expected text is built from the complete old text, not from the copy
        // in the machine, which is cut when it is too long for a slot.
        const std::string stored = (c.op ? c.before : "") + buffer.substr(0, size_t(length));
        // Taken at once, before the second run overwrites the machine.
        const std::vector<std::string> stepped = MachineState();
        const int32_t steppedError = ScriptWorld::LastError();

        // Brings the variable, the errors and the machine's record back to where the first run
        // began. The two states can be compared only if both start alike.
        ASSERT_EQ(SetVarElementStringN(S, 0, c.before.data(), c.before.size()), 0);
        ScriptWorld::ClearErrors();
        g_exprTextCutReported = 0;
        g_exprVarId = N;  // named by an earlier instruction
        g_exprVarElement = 3;
        EXPECT_EQ(CmdAssign(), 0);
        EXPECT_EQ(std::string(GetVarElementString(S, 0)), stored);
        EXPECT_EQ(MachineState(), stepped);
        EXPECT_EQ(ScriptWorld::LastError(), steppedError);
    }
    EXPECT_EQ(ScriptWorld::LastError(), ERR_EXPR_DAMAGED) << "the last case reports the cut";
}

TEST_F(DeclareAssignTest, AssignmentToSystemVariables)
{
    // Low ids such as these are system variables. What an assignment does depends on their type: a
    // floating or undeclared one ignores it and reports success, while an integer or a text one
    // fails as read-only.
    world.DeclareFloat(10);
    world.DeclareInt(49);
    world.DeclareText(20, {}, "");
    EXPECT_EQ(Assign(C().Var(10), 0, C().Num(3)), 0) << "a floating system variable takes nothing";
    EXPECT_EQ(ScriptWorld::LastError(), 0);
    EXPECT_EQ(Assign(C().Var(49), 1, C().Num(3)), -1) << "an integer system variable is read-only";
    EXPECT_EQ(ScriptWorld::LastError(), ERR_SYSTEM_READ_ONLY);
    EXPECT_EQ(Assign(C().Var(20), 0, C().Text("t")), -1);
    EXPECT_EQ(ScriptWorld::LastError(), ERR_SYSTEM_READ_ONLY);
    EXPECT_EQ(Assign(C().Var(30), 0, C().Num(3)), 0) << "an undeclared system variable takes nothing";
}

TEST_F(DeclareAssignTest, InstructionsWithTooFewRecords)
{
    // One record where both commands need two. The count has to be checked before the second
    // record is read, as there is none to evaluate. The same instruction serves both calls.
    world.SetInstruction({{0, 1, 0, C().Var(1000)}});
    ScriptWorld::ClearErrors();
    EXPECT_EQ(CmdAssign(), -1);
    EXPECT_EQ(ScriptWorld::LastError(), ERR_ARG_RECORD);
    ScriptWorld::ClearErrors();
    EXPECT_EQ(CmdDeclareInt(), -1);
    EXPECT_EQ(ScriptWorld::LastError(), ERR_ARG_RECORD);
}

}  // namespace
