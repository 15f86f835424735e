// The argument fetch: evaluation by value type, positions, checks with their reports, the refusals of
// records that do not fit the definition, and the operator functions.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/errors.h"
#include "core/startup.h"
#include "shell/process_shell.h"
#include "core/window_record.h"
#include "script/args.h"
#include "script/expr.h"
#include "script/variables.h"
#include "tests/support/expr_builder.h"
#include "tests/support/script_world.h"

namespace {

// The tests lay out the argument records of one instruction, run the fetch over them and read back
// what it left in g_commandArgs. A command definition in slot SLOT gives the parameters their
// types and check kinds. A record names its parameter by index, and its place in the instruction,
// counted from 1, is the position where the value lands. Expressions are chained onto a fresh
// ExprCode. The definition, the current thread, the error report and the quit flag are globals, so
// a definition must be in place before the fetch, and errors are cleared just before it. The
// operator functions at the end work on plain numbers.
ExprCode C() { return ExprCode(); }

// The slot the tests define their command in. The slot after it is left undefined, and one test
// relies on that.
constexpr uint8_t SLOT = 50;

// Gives the fetch a main window as well as a script world, because check kinds 25 and 26 take
// their upper limits from its size. The fixture owns the record and the global table holds a plain
// pointer to it.
struct ArgFetchTest : ::testing::Test {
    ScriptWorld world;
    std::unique_ptr<WindowRecord> mainWindow = std::make_unique<WindowRecord>();

    void SetUp() override
    {
        // Limits are one below the size: 640 allows 0..639 for kind 25, and 480 allows 0..479 for
        // kind 26.
        mainWindow->width = 640;
        mainWindow->height = 480;
        g_windowRecords[0] = mainWindow.get();
    }
    // Members are destroyed after TearDown, so the table lets go of the record before it is freed.
    void TearDown() override { g_windowRecords[0] = nullptr; }

    // Clears the errors between laying out the records and fetching, so that the last error and
    // the quit flag tell of this fetch alone. It lays the records out anew on each call, so a test
    // that edits world.records by hand must call FetchCommandArgs directly or lose the edit.
    int Fetch(const std::vector<ArgDef>& args)
    {
        world.SetInstruction(args);
        ScriptWorld::ClearErrors();
        return FetchCommandArgs(SLOT);
    }
};

TEST_F(ArgFetchTest, EveryCheckKindAtItsBounds)
{
    // 2 to the power 32. Adding it leaves the low 32 bits as they were, which tells a check of the
    // low half from a check of the whole value.
    const int64_t LOW = int64_t(1) << 32;
    struct Kind {
        uint8_t kind;
        int64_t min, max;
        int32_t below, above;  // the codes for min - 1 and max + 1
        bool wholeValue;       // tests all 64 bits, not the low 32
    };
    // The limits are inclusive. Kinds 23 and 24 have codes of their own, and kind 27 is the one
    // here with different codes below and above its range.
    const Kind kinds[] = {
        {3, 0, 1, 101000, 101000, false},        {4, 0, 2, 101000, 101000, false},
        {5, 0, 3, 101000, 101000, false},        {6, 1, 3, 101000, 101000, false},
        {7, 0, 4, 101000, 101000, false},        {8, 1, 8, 101000, 101000, false},
        {9, 0, 15, 101000, 101000, false},       {10, 0, 18, 101000, 101000, false},
        {11, 0, 256, 101000, 101000, false},     {12, 1, 256, 101000, 101000, false},
        {13, 0, 512, 101000, 101000, false},     {14, 0, 1024, 101000, 101000, false},
        {15, 1, 1024, 101000, 101000, false},    {16, 128, 1024, 101000, 101000, false},
        {17, 0, 2048, 101000, 101000, false},    {18, 1, 2048, 101000, 101000, false},
        {19, 0, 8192, 101000, 101000, false},    {20, 1, 8192, 101000, 101000, false},
        {21, 16, 8192, 101000, 101000, false},   {22, 128, 8192, 101000, 101000, false},
        {23, -1, 0xFFFFFF, 101020, 101020, false}, {24, 0, 0xFFFFFF, 101030, 101030, false},
        {25, 0, 639, 101000, 101000, false},     {26, 0, 479, 101000, 101000, false},
        {27, 0, 3, 101220, 101210, true},
    };
    for (const Kind& k : kinds) {
        // Redefines the same slot for the next kind, so one parameter is enough for the whole
        // table.
        world.DefineCommand(SLOT, "cmd", {{"p", PARAM_INT, k.kind}});
        struct Probe {
            int64_t value;
            int32_t error;
        };
        // Both limits pass and their outer neighbours fail. The last probe depends on the width
        // tested: for kind 3 it is 4294967296, whose low half is 0 and passes; for kind 27 the
        // same number is far above 3 and gives 101210.
        const Probe probes[] = {
            {k.min, 0},
            {k.max, 0},
            {k.min - 1, k.below},
            {k.max + 1, k.above},
            {LOW + k.min, k.wholeValue ? k.above : 0},
        };
        for (const Probe& p : probes) {
            SCOPED_TRACE(testing::Message() << "kind " << int(k.kind) << " value " << p.value);
            EXPECT_EQ(Fetch({{0, 1, 0, C().Num(p.value)}}), p.error ? -1 : 0);
            EXPECT_EQ(ScriptWorld::LastError(), p.error);
            // A good probe follows a bad one in the list, so this also shows that the quit flag
            // does not carry over from one fetch to the next.
            EXPECT_EQ(g_quitRequested.load(), p.error ? 1 : 0);
            // The full 64-bit value is stored even when the check looked at 32 bits of it or
            // refused it.
            EXPECT_EQ(g_commandArgs.intValue[1], p.value);
        }
    }
    // Kinds 1 and 2 test the whole value against a minimum only.
    struct Row {
        uint8_t kind;
        int64_t value;
        int32_t error;
    };
    // LOW - 1 has a low half that reads as -1, and LOW has one that reads as 0. Kind 1 (minimum 0)
    // and kind 2 (minimum 1) would refuse them if they looked at 32 bits. Kinds 0, 28 and 255 let
    // negative numbers through, so they check nothing.
    const Row minimums[] = {{1, 0, 0},      {1, INT64_MAX, 0}, {1, -1, 101010}, {1, LOW - 1, 0},
                            {1, INT64_MIN, 101010}, {2, 1, 0}, {2, 0, 101010}, {2, LOW, 0},
                            {0, -5, 0},     {28, -5, 0},       {255, INT64_MIN, 0}};
    for (const Row& row : minimums) {
        SCOPED_TRACE(testing::Message() << "kind " << int(row.kind) << " value " << row.value);
        world.DefineCommand(SLOT, "cmd", {{"p", PARAM_INT, row.kind}});
        EXPECT_EQ(Fetch({{0, 1, 0, C().Num(row.value)}}), row.error ? -1 : 0);
        EXPECT_EQ(ScriptWorld::LastError(), row.error);
    }
}

TEST_F(ArgFetchTest, CheckReportsNameTheCommandAndParameter)
{
    // The reports' texts take their arguments in order.
    static const char* const texts[] = {"%s.%s=%lld<%lld", "%s.%s=%lld!%lld..%lld", "%s.%s=%lld>%lld"};
    // Fills the report table by hand, so the finished message shows which arguments the fetch
    // passes and in what order: command, parameter, value, then the limit or limits.
    g_errorCodes[0] = 101010;
    g_errorTexts[0] = texts[0];
    g_errorCodes[1] = 101000;
    g_errorTexts[1] = texts[1];
    g_errorCodes[2] = 101210;
    g_errorTexts[2] = texts[2];
    // One parameter for each form of report: a minimum alone, a range, and the whole-value kind
    // with its separate code for too large.
    world.DefineCommand(SLOT, "lay", {{"x", PARAM_INT, 2}, {"y", PARAM_INT, 25}, {"z", PARAM_INT, 27}});
    Fetch({{0, 1, 0, C().Num(0)}});
    EXPECT_STREQ(g_errorMessageText, "lay.x=0<1");
    // The only record is for parameter 1 and sits at position 1. The message says y, so the name
    // is looked up by parameter index and not by position.
    Fetch({{1, 1, 0, C().Num(640)}});
    EXPECT_STREQ(g_errorMessageText, "lay.y=640!0..639");
    Fetch({{2, 1, 0, C().Num(9)}});
    EXPECT_STREQ(g_errorMessageText, "lay.z=9>3");
}

TEST_F(ArgFetchTest, WindowKindsFollowTheMainWindowNow)
{
    world.DefineCommand(SLOT, "cmd", {{"x", PARAM_INT, 25}});
    EXPECT_EQ(Fetch({{0, 1, 0, C().Num(700)}}), -1);
    // The definition is not touched, yet 700 now fits under 799: the limit is worked out at fetch
    // time and not when the command is defined.
    mainWindow->width = 800;
    EXPECT_EQ(Fetch({{0, 1, 0, C().Num(700)}}), 0);
    g_windowRecords[0] = nullptr;
    EXPECT_EQ(Fetch({{0, 1, 0, C().Num(0)}}), -1) << "without a main window nothing fits";
}

TEST_F(ArgFetchTest, PositionsValuesAndVariableReferences)
{
    world.DeclareInt(1000, {4}, 3);
    world.DeclareText(1001, {}, "tx");
    // Parameter d has a checked kind and gets no record below, so a check run on absent parameters
    // would have something to act on.
    world.DefineCommand(SLOT, "cmd",
                        {{"a", PARAM_INT, 0}, {"b", PARAM_STRING, 0}, {"c", PARAM_RAW, 0}, {"d", PARAM_INT, 11},
                         {"e", PARAM_STRING, 0}});
    ExprCode raw = C().Var(1000);
    // The order of records differs from that of the parameters on purpose. Parameter 0 comes at
    // positions 2 and 4, parameter 1 at 3, parameter 2 at 1 and parameter 4 at 5; parameter 3 is
    // missing.
    ASSERT_EQ(Fetch({{2, 1, 4, raw},
                     {0, 1, 1, C().Num(5)},
                     {1, 1, 0, C().Var(1001).Text("!").Op('+')},
                     {0, 2, 3, ArrayElement(1000, {2}).Real(0.5).Op('+')},
                     {4, 4, 0, C().Real(1.5).Op('s')}}),
              0);
    // Counts records, not distinct parameters: the repeated one counts twice.
    EXPECT_EQ(g_commandArgCount, 5);
    EXPECT_EQ(g_commandArgs.argPosition[0], 4) << "a parameter given twice lands at its last position";
    EXPECT_EQ(g_commandArgs.intValue[4], 3) << "kind 2: floating arithmetic truncated, 3.5 gives 3";
    EXPECT_EQ(g_commandArgs.assignOp[4], 3);
    EXPECT_EQ(g_commandArgs.varId[4], 1000);
    // The variable, its element and the operator are kept beside the value, so a handler can write
    // a result back to what the argument named.
    EXPECT_EQ(g_commandArgs.varElement[4], 2);
    // The first record of the repeated parameter was still evaluated, and its 5 stays at position
    // 2, though argPosition no longer leads there.
    EXPECT_EQ(g_commandArgs.intValue[2], 5);
    EXPECT_EQ(g_commandArgs.argPosition[1], 3);
    EXPECT_STREQ(g_commandArgs.text[3], "tx!");
    EXPECT_EQ(g_commandArgs.varId[3], 1001);
    EXPECT_EQ(g_commandArgs.argPosition[2], 1);
    // The raw record is the first of the instruction, so its bytes begin where the argument data
    // begins.
    EXPECT_EQ(g_commandArgs.rawExpr[1], world.argData.data()) << "a raw parameter is handed over unevaluated";
    EXPECT_EQ(g_commandArgs.exprLength[1], int32_t(raw.size()));
    EXPECT_EQ(g_commandArgs.assignOp[1], 4);
    EXPECT_STREQ(g_commandArgs.text[5], "1.500000") << "string kind 4: floating arithmetic";
    // Parameter 3 is absent: unchecked (its kind would refuse the 0..256 range otherwise) and position 0.
    EXPECT_EQ(g_commandArgs.argPosition[3], 0);
    // Position 0 belongs to no record. It holds 0 and an empty text, so a handler that looks up an
    // absent parameter reads harmless values instead of a null text.
    EXPECT_EQ(g_commandArgs.intValue[0], 0);
    ASSERT_NE(g_commandArgs.text[0], nullptr);
    EXPECT_STREQ(g_commandArgs.text[0], "");

    // A fetch rebuilds the positions; a later instruction with fewer records leaves the rest alone.
    ASSERT_EQ(Fetch({{4, 1, 0, C().Out(1000)}}), 0);
    EXPECT_EQ(g_commandArgCount, 1);
    EXPECT_EQ(g_commandArgs.argPosition[0], 0);
    EXPECT_EQ(g_commandArgs.argPosition[4], 1);
    EXPECT_EQ(g_commandArgs.varRefFlag[1], 1);
    EXPECT_STREQ(g_commandArgs.text[1], "") << "a number result gives an empty text, not an older one";
    EXPECT_STREQ(g_commandArgs.text[3], "tx!");
}

TEST_F(ArgFetchTest, AFailedCheckStopsTheLaterRecords)
{
    // Kind 3 on b allows 0..1, so the 2 in the second record is what stops the fetch.
    world.DefineCommand(SLOT, "cmd", {{"a", PARAM_INT, 0}, {"b", PARAM_INT, 3}, {"c", PARAM_INT, 0}});
    EXPECT_EQ(Fetch({{0, 1, 0, C().Num(7)}, {1, 1, 0, C().Num(2)}, {2, 1, 0, C().Op('Q')}}), -1);
    EXPECT_EQ(ScriptWorld::LastError(), ERR_ARG_RANGE) << "the bad opcode of the third record never ran";
    EXPECT_EQ(g_commandArgs.intValue[1], 7);
    EXPECT_EQ(g_commandArgs.argPosition[2], 0);
}

TEST_F(ArgFetchTest, AFailedExpressionStillGivesItsValue)
{
    world.DefineCommand(SLOT, "cmd", {{"a", PARAM_INT, 0}, {"b", PARAM_INT, 0}});
    // An error inside an expression is reported, but unlike a failed check it does not end the
    // fetch: the next record is evaluated and the result is 0. A return of 0 therefore does not
    // mean that nothing was reported.
    EXPECT_EQ(Fetch({{0, 1, 0, C().Num(4).Op('Q')}, {1, 1, 0, C().Num(9)}}), 0);
    EXPECT_EQ(ScriptWorld::LastError(), ERR_BAD_OPCODE);
    EXPECT_EQ(g_commandArgs.intValue[1], 4);
    EXPECT_EQ(g_commandArgs.intValue[2], 9);
}

TEST_F(ArgFetchTest, ChecksApplyToIntegerParametersOnly)
{
    // Kind 11 would want 0..256 and kind 2 at least 1. The -9 put at both positions would fail
    // either check if it were applied.
    world.DefineCommand(SLOT, "cmd", {{"s", PARAM_STRING, 11}, {"r", PARAM_RAW, 2}});
    g_commandArgs.intValue[1] = -9;  // a stale number at the positions
    g_commandArgs.intValue[2] = -9;
    EXPECT_EQ(Fetch({{0, 1, 0, C().Text("x")}, {1, 1, 0, C().Num(0)}}), 0);
    EXPECT_EQ(ScriptWorld::LastError(), 0);
}

TEST_F(ArgFetchTest, ARawRecordIsLeftToItsHandler)
{
    // A loop's jump record is raw: its length field holds the instruction index of the loop's end, which
    // may pass the argument data by far. The fetch neither evaluates nor refuses it.
    world.DefineCommand(SLOT, "loop", {{"count", PARAM_INT, 0}, {"end", PARAM_RAW, 0}});
    EXPECT_EQ(Fetch({{0, 1, 0, C().Num(3)}, {1, 1, 0, C().Num(0)}}), 0);
    EXPECT_NE(g_commandArgs.rawExpr[2], nullptr) << "inside the data: its bytes";
    // Changed after the data was laid out, so the record now claims far more bytes than there are.
    world.records[1].exprLength = 5000;
    ScriptWorld::ClearErrors();
    EXPECT_EQ(FetchCommandArgs(SLOT), 0);
    EXPECT_EQ(ScriptWorld::LastError(), 0);
    EXPECT_EQ(g_commandArgs.intValue[1], 3);
    EXPECT_EQ(g_commandArgs.exprLength[2], 5000);
    EXPECT_EQ(g_commandArgs.rawExpr[2], nullptr) << "outside the data: no bytes";
}

TEST_F(ArgFetchTest, GosubTextsUseEvaluatorThree)
{
    world.DefineCommand(SLOT, "gosub", {{"label", PARAM_STRING, 0}, {"n", PARAM_INT, 0}});
    // The label record's kind byte holds part of a label index.
    world.SetInstruction({{0, 0x37, 0x12, C().Text("*lab")}, {1, 1, 0, C().Num(3)}});
    ScriptWorld::ClearErrors();
    EXPECT_EQ(FetchGosubArgs(SLOT), 0);
    EXPECT_STREQ(g_commandArgs.text[1], "*lab");
    EXPECT_EQ(g_commandArgs.intValue[2], 3);
    EXPECT_EQ(FetchCommandArgs(SLOT), -1) << "the plain fetch refuses kind 0x37";
    EXPECT_EQ(ScriptWorld::LastError(), ERR_BAD_OPCODE);
}

TEST_F(ArgFetchTest, RecordsOutsideTheDefinitionAreRefused)
{
    world.DefineCommand(SLOT, "cmd", {{"a", PARAM_INT, 0}, {"b", PARAM_STRING, 0}});
    struct Row {
        const char* what;
        std::vector<ArgDef> args;
        int32_t error;
    };
    // The command has two parameters, so index 2 is the first one out of range. The kind rows show
    // that a kind must suit the parameter's type: 7 serves floating values elsewhere but is
    // refused for an integer.
    const Row rows[] = {
        {"a parameter index not below the declared count", {{2, 1, 0, C().Num(1)}}, ERR_ARG_RECORD},
        {"a parameter index of 100", {{100, 1, 0, C().Num(1)}}, ERR_ARG_RECORD},
        {"a parameter index of 255", {{255, 1, 0, C().Num(1)}}, ERR_ARG_RECORD},
        {"an integer with a floating kind", {{0, 7, 0, C().Num(1)}}, ERR_BAD_OPCODE},
        {"an integer with kind 15", {{0, 15, 0, C().Num(1)}}, ERR_BAD_OPCODE},
        {"an integer with kind 0", {{0, 0, 0, C().Num(1)}}, ERR_BAD_OPCODE},
        {"a text with kind 5", {{1, 5, 0, C().Text("x")}}, ERR_BAD_OPCODE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(Fetch(row.args), -1);
        EXPECT_EQ(ScriptWorld::LastError(), row.error);
        EXPECT_EQ(g_quitRequested.load(), 1);
    }

    // Each of these records would be accepted alone, so it is their number that is refused.
    ArgDef one{0, 1, 0, C().Num(1)};
    world.SetInstruction(std::vector<ArgDef>(100, one));
    ScriptWorld::ClearErrors();
    EXPECT_EQ(FetchCommandArgs(SLOT), -1) << "100 records";
    EXPECT_EQ(ScriptWorld::LastError(), ERR_ARG_RECORD);

    world.SetInstruction({one});
    world.records[0].exprLength = 100;  // past the argument data
    ScriptWorld::ClearErrors();
    EXPECT_EQ(FetchCommandArgs(SLOT), -1);
    EXPECT_EQ(ScriptWorld::LastError(), ERR_ARG_RECORD);
    world.records[0].exprLength = 1;
    // With a length of 1 the end of the expression is 0 when added in 32 bits, which would look
    // like a place inside the data. The record must be refused all the same.
    world.records[0].exprOffset = 0xFFFFFFFF;
    ScriptWorld::ClearErrors();
    EXPECT_EQ(FetchCommandArgs(SLOT), -1);
    EXPECT_EQ(ScriptWorld::LastError(), ERR_ARG_RECORD);

    ScriptWorld::ClearErrors();
    EXPECT_EQ(FetchCommandArgs(SLOT + 1), -1) << "a command without definition";
    EXPECT_EQ(ScriptWorld::LastError(), ERR_ARG_RECORD);

    // The instruction is reached through the current thread. This case stands last because a fetch
    // after it would have nothing to read.
    g_currentThread = nullptr;
    ScriptWorld::ClearErrors();
    EXPECT_EQ(FetchCommandArgs(SLOT), -1) << "no current thread";
    EXPECT_EQ(ScriptWorld::LastError(), ERR_ARG_RECORD);
}

TEST(ArgOperators, TheThreeOperatorFunctions)
{
    // One set of inputs and the result of each function: without limits, with both limits, and
    // with the minimum alone.
    struct Row {
        int32_t op;
        int64_t old, v, min, max;
        int64_t plain, clamped, clampMin;
    };
    // The limit depends on the direction of the operator. Setting (0) ignores both; adding is held
    // at the maximum only, so -10 + -5 stays -15; subtracting at the minimum only, so 300 - -10
    // stays 310; multiplying at both. Division by zero and unknown operators keep the old value.
    // Overflow wraps: INT64_MAX + 1 gives INT64_MIN, and INT64_MIN / -1 stays INT64_MIN.
    const Row rows[] = {
        {0, 10, 9999, 0, 256, 9999, 9999, 9999},
        {0, 10, -50, 0, 256, -50, -50, -50},
        {1, 250, 10, 0, 256, 260, 256, 260},
        {1, -10, -5, 0, 256, -15, -15, -15},
        {2, 5, 10, 0, 256, -5, 0, 0},
        {2, 300, -10, 0, 256, 310, 310, 310},
        {3, 100, 3, 0, 256, 300, 256, 300},
        {3, 100, -3, 0, 256, -300, 0, 0},
        {4, 100, 3, 50, 256, 33, 50, 50},
        {4, -7, 2, -100, 256, -3, -3, -3},
        {4, 999, 0, 0, 256, 999, 999, 999},
        {4, INT64_MIN, -1, INT64_MIN, INT64_MAX, INT64_MIN, INT64_MIN, INT64_MIN},
        {1, INT64_MAX, 1, INT64_MIN, INT64_MAX, INT64_MIN, INT64_MIN, INT64_MIN},
        {3, INT64_MAX, 2, INT64_MIN, INT64_MAX, -2, -2, -2},
        {5, 7, 3, 0, 256, 7, 7, 7},
        {-1, 7, 3, 0, 256, 7, 7, 7},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "op " << row.op << " old " << row.old << " v " << row.v);
        EXPECT_EQ(ApplyArgOperator(row.op, row.old, row.v), row.plain);
        EXPECT_EQ(ApplyArgOperatorClamped(row.op, row.old, row.v, row.min, row.max), row.clamped);
        EXPECT_EQ(ApplyArgOperatorClampMin(row.op, row.old, row.v, row.min), row.clampMin);
    }
}

}  // namespace
