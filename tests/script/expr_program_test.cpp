// Expressions decoded once against the same bytecode run item by item: in every mode each evaluation
// must give the same result, the same report and leave the machine in the same state (the variable and
// element it names, its marker, the last reference's indexes, the stack depth and the result).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "script/expr.h"
#include "script/expr_program.h"
#include "script/variables.h"
#include "tests/support/expr_builder.h"
#include "tests/support/script_world.h"

namespace {

// Runs bytecode expressions two ways, item by item and through a program decoded from the same
// bytes, and demands equal snapshots of the outcome. Expressions are built in postfix order,
// operands before their operator. Evaluate seeds some of the machine's globals, runs one entry
// point and copies what is left into a MachineState; the tests take the item-by-item snapshot
// first and hold the decoded one against it. The case tables also state which decoded form is
// expected, since a program left to the item loop would otherwise pass by being compared with
// itself.
constexpr uint16_t GRID = 1000, ROW = 1001, REALS = 1002, TEXTS = 1003, N = 1004, UNDECLARED = 1005;
// System ids: the tests below read 48 as the thread's loop counter, 50 as its integer call
// parameters and 54 as its integer return values. 49 stands for a system value that the decoded
// number and join forms do not take.
constexpr uint16_t LOOP_COUNTER = 48, CALL_INT = 50, RETURN_INT = 54, NINE_NINE_NINE = 49;

ExprCode C() { return ExprCode(); }

// Held by value, because both runs write the same globals. A field added here must also go into
// operator==, operator<< and Evaluate, or a difference in it passes unseen.
struct MachineState {
    std::string result;
    int32_t error = 0;
    int32_t varId = 0;
    int64_t varElement = 0;
    uint8_t marker = 0;
    uint8_t indexCount = 0;
    int64_t firstIndex = 0;
    uint16_t top = 0;
    int lastResult = 0;

    bool operator==(const MachineState& o) const
    {
        return result == o.result && error == o.error && varId == o.varId && varElement == o.varElement &&
               marker == o.marker && indexCount == o.indexCount && firstIndex == o.firstIndex && top == o.top &&
               lastResult == o.lastResult;
    }
};

std::ostream& operator<<(std::ostream& out, const MachineState& s)
{
    // The uint8_t fields are cast because a stream would print them as characters.
    return out << "result " << s.result << ", error " << s.error << ", var " << s.varId << "[" << s.varElement
               << "], marker " << int(s.marker) << ", indexes " << int(s.indexCount) << " (" << s.firstIndex
               << "), top " << s.top << ", run " << s.lastResult;
}

// An entry point: the one of its kind that is set.
struct Entry {
    const char* name;
    IntExprEval asInt;
    FloatExprEval asFloat;
    StringExprEval asText;
};
// The order matters: the loop counter test matches its expected strings to these rows by position,
// and the limits test takes row 4 as text with integer arithmetic.
const Entry ENTRIES[] = {
    {"integer", EvalExprInt, nullptr, nullptr},
    {"floating as integer", EvalExprFloatAsInt, nullptr, nullptr},
    {"integer as floating", nullptr, EvalExprIntAsFloat, nullptr},
    {"floating", nullptr, EvalExprFloat, nullptr},
    {"text, integer arithmetic", nullptr, nullptr, EvalExprStringIntMath},
    {"text, floating arithmetic", nullptr, nullptr, EvalExprStringFloatMath},
};

// The evaluation through the entry point, on the decoded program when there is one, else on the bytecode.
MachineState Evaluate(const Entry& e, const ExprCode& code, const ExprProgram* program)
{
    ScriptWorld::ClearErrors();
    // What an earlier evaluation left, which both runs must replace alike.
    g_exprVarId = 7;
    g_exprVarElement = -77;
    g_exprIndexValues[0] = -5;
    const uint8_t* bytes = code.data();
    const uint32_t length = uint32_t(code.size());
    // A run that writes no text leaves this word in place, so a numeric expression in a text mode
    // yields "0 untouched" and a stray write shows in the comparison.
    char buffer[EXPR_TEXT_BYTES] = "untouched";
    MachineState s;
    if (e.asInt) {
        s.result = std::to_string(program ? EvalProgramInt(e.asInt, *program, bytes, length) : e.asInt(bytes, length));
    } else if (e.asFloat) {
        s.result =
            std::to_string(program ? EvalProgramFloat(e.asFloat, *program, bytes, length) : e.asFloat(bytes, length));
    } else {
        const int32_t n =
            program ? EvalProgramString(e.asText, buffer, *program, bytes, length) : e.asText(buffer, bytes, length);
        s.result = std::to_string(n) + " " + buffer;
    }
    s.error = ScriptWorld::LastError();
    s.varId = g_exprVarId;
    s.varElement = g_exprVarElement;
    s.marker = g_exprMarker;
    s.indexCount = g_exprIndexCount;
    s.firstIndex = g_exprIndexValues[0];
    s.top = g_exprTop;
    s.lastResult = g_exprLastResult;
    return s;
}

// GoogleTest makes a new fixture object for each test, so the world is rebuilt each time.
// UNDECLARED gets no record here, which the cases on undeclared variables rely on.
struct ExprProgramTest : ::testing::Test {
    ScriptWorld world;

    void SetUp() override
    {
        world.DeclareInt(GRID, {3, 4});
        for (int e = 0; e < 12; e++) SetVarElementInt(GRID, e, 10 * e + 1);
        world.DeclareInt(ROW, {5});
        // The values are -3, -2, 1, 6 and 13: all different and of both signs, so a wrong index
        // changes the result.
        for (int e = 0; e < 5; e++) SetVarElementInt(ROW, e, e * e - 3);
        world.DeclareFloat(REALS, {3});
        for (int e = 0; e < 3; e++) SetVarElementFloat(REALS, e, 1.75 * e - 1.5);
        world.DeclareText(TEXTS, {2}, "7");
        world.DeclareInt(N, {}, 2);
        world.DeclareInt(LOOP_COUNTER);
        world.DeclareInt(NINE_NINE_NINE);
        world.DeclareInt(CALL_INT, {11});
        world.DeclareInt(RETURN_INT, {11});
        world.SetInstruction({});
        ScriptThread* t = world.thread.get();
        // At call depth 1 the parameters are read from level 1 but the return values from level 2,
        // because a finished call leaves its values one level deeper than its caller.
        t->callDepth = 1;
        t->loopDepth = 1;
        t->loopCounter[1] = 3;
        for (int k = 1; k < 11; k++) {
            t->callIntParam[1][k] = 100 + k;
            t->returnInt[2][k] = -200 - k;
        }
    }
};

// The index may itself hold references: adding 3 to ROW[2] = 1 inside the brackets reads ROW[4] =
// 13.
ExprCode Row(const ExprCode& index) { return C().ArrayRef(ROW, 3).Then(index).Close(); }

TEST_F(ExprProgramTest, ElementReadsGiveWhatTheItemLoopGives)
{
    struct Case {
        const char* what;
        ExprCode code;
        bool decodesToNumbers;  // the decoded program reads its elements on numbers
    };
    // Loop counter 3 % 4 picks ROW[3] = 6, and (1 << 32) + 4 keeps its low 32 bits and picks
    // ROW[4] = 13. Indexes out of range and undeclared arrays are still marked true: they do not
    // rule out the number form, which must then end in the same report as the item loop.
    const Case cases[] = {
        {"a literal index", Row(C().Num(2)), true},
        {"a computed index", Row(C().Var(LOOP_COUNTER).Num(4).Op('%')), true},
        {"an element in a sum", C().Var(N).Then(Row(C().Num(4))).Op('+'), true},
        {"two elements combined", Row(C().Num(1)).Then(Row(C().Var(N))).Op('*'), true},
        {"a nested reference", Row(C().Then(Row(C().Num(2))).Num(3).Op('+')), true},
        {"a variable named after the reference", Row(C().Num(3)).Var(N).Op('-'), true},
        {"a negated element", Row(C().Num(0)).Op('R'), true},
        {"a comparison of elements", Row(C().Num(1)).Then(Row(C().Num(2))).Op('<'), true},
        {"a floating element", C().ArrayRef(REALS).Num(2).Close().Num(3).Op('*'), true},
        {"a floating index", Row(C().Real(2.9)), true},
        {"a floating variable in the index", Row(C().ArrayRef(REALS).Num(2).Close()), true},
        {"a call parameter", C().ArrayRef(CALL_INT).Num(2).Close().Then(C().ArrayRef(CALL_INT).Num(3).Close()).Op('+'),
         true},
        {"a return value", C().ArrayRef(RETURN_INT).Num(10).Close(), true},
        {"an index's low 32 bits", Row(C().Num((int64_t(1) << 32) + 4)), true},
        {"an index past the end", Row(C().Num(5)), true},
        {"a negative index", Row(C().Num(-1)), true},
        {"a parameter slot past the table", C().ArrayRef(CALL_INT).Num(11).Close(), true},
        {"an element of a text array", C().ArrayRef(TEXTS).Num(1).Close(), true},
        {"an undeclared array", C().ArrayRef(UNDECLARED).Num(0).Close(), true},
        {"an array outside the table", C().ArrayRef(5000).Num(0).Close(), true},
        {"one index on two dimensions", C().ArrayRef(GRID).Num(1).Close(), true},
        {"an index on a single value", C().ArrayRef(N).Num(0).Close(), true},
        {"two indexes", C().ArrayRef(GRID).Num(2).Num(1).Close(), false},
        {"no index", C().ArrayRef(ROW).Close(), false},
        {"an operator without operands in the index", C().Num(1).ArrayRef(ROW).Num(2).Op('+').Close(), false},
        {"another system value", C().ArrayRef(NINE_NINE_NINE).Num(0).Close(), false},
        {"another system value beside an element", Row(C().Num(1)).Var(NINE_NINE_NINE).Op('+'), false},
        {"a text in the index", Row(C().Text("2")), false},
        {"an unclosed reference", C().ArrayRef(ROW).Num(1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExprProgramPtr program = DecodeExprProgram(c.code.data(), uint32_t(c.code.size()));
        // Decoding must give a program even for code it cannot turn into numbers, such as the
        // unclosed reference. The ASSERT stops the test before a null pointer is dereferenced.
        ASSERT_TRUE(program);
        EXPECT_EQ(program->numbersOnly && program->readsElements, c.decodesToNumbers);
        for (const Entry& entry : ENTRIES) {
            SCOPED_TRACE(entry.name);
            const MachineState items = Evaluate(entry, c.code, nullptr);
            EXPECT_EQ(Evaluate(entry, c.code, program.get()), items);
        }
    }
}

// The loop counter's record is an integer with an element: every mode reads the thread's counter (3),
// on the bytecode and on the decoded program.
TEST_F(ExprProgramTest, TheLoopCounterReadsAsTheThreadsCounterInEveryMode)
{
    // Counter 3 times 2: the number modes give 6, while the text modes return length 0 and leave
    // the buffer alone because the result is no text.
    const ExprCode twice = C().Var(LOOP_COUNTER).Num(2).Op('*');
    // Integer arithmetic writes "n3" (2 bytes) and floating arithmetic "n3.000000" (9 bytes); the
    // number modes give 0 for a text result.
    const ExprCode named = C().Text("n").Then(C().Var(LOOP_COUNTER).Op('s')).Op('+');
    const char* const twiceResults[] = {"6", "6", "6.000000", "6.000000", "0 untouched", "0 untouched"};
    const char* const namedResults[] = {"0", "0", "0.000000", "0.000000", "2 n3", "9 n3.000000"};
    for (size_t k = 0; k < std::size(ENTRIES); k++) {
        SCOPED_TRACE(ENTRIES[k].name);
        for (const ExprCode* code : {&twice, &named}) {
            ExprProgramPtr program = DecodeExprProgram(code->data(), uint32_t(code->size()));
            ASSERT_TRUE(program);
            const MachineState items = Evaluate(ENTRIES[k], *code, nullptr);
            EXPECT_EQ(items.result, code == &twice ? twiceResults[k] : namedResults[k]);
            EXPECT_EQ(items.varId, LOOP_COUNTER);
            EXPECT_EQ(Evaluate(ENTRIES[k], *code, program.get()), items);
        }
    }
}

// The stack entries below `count` as the run left them: each one's text, or its numbers.
std::vector<std::string> Entries(size_t count)
{
    // The "text " prefix keeps a text entry from comparing equal to a number entry, which is shown
    // by its values in both number stacks.
    std::vector<std::string> entries;
    for (size_t k = 0; k < count; k++)
        entries.push_back(ExprIsText(uint16_t(k)) ? "text " + std::string(ExprEntryText(uint16_t(k)))
                                                  : std::to_string(g_exprIntStack[k]) + " " +
                                                        std::to_string(g_exprRealStack[k]));
    return entries;
}

// The operator 's' turns the number before it into text: 3 becomes "3" in integer arithmetic and
// "3.000000" in floating arithmetic.
ExprCode AsText(const ExprCode& number) { return C().Then(number).Op('s'); }

// Texts and numbers turned to text joined by '+': the decoded program joins them on its own when every
// piece is a text or a number without an array element, and gives what the item loop gives in every mode:
// the same result, report and state, and the same texts in the stack entries of the first and the last
// piece.
TEST_F(ExprProgramTest, TextJoinsGiveWhatTheItemLoopGives)
{
    // One byte of a slot is needed for the closing zero, so this text fills the slot to its last
    // usable byte.
    const std::string longest(EXPR_TEXT_BYTES - 1, 'a');
    const std::string oneShort(EXPR_TEXT_BYTES - 2, 'b');
    // A two-byte Shift-JIS character. After oneShort only one byte is free, so the whole character
    // must be dropped rather than half of it kept.
    const std::string sjisPair = "\x82\xa0";
    struct Case {
        const char* what;
        ExprCode code;
        size_t pieces;  // the pieces of the join form, 0 for none
    };
    // The five-piece case joins "a", 2, "b", -7 and 3 into "a2b-73" in integer arithmetic. Rows
    // with 0 pieces use something the join form does not hold, such as an element read, a text
    // variable or another operator. A division by zero or an undeclared variable inside a number
    // piece does not rule the form out.
    const Case cases[] = {
        {"a text and the loop counter's remainder",
         C().Text("item").Then(AsText(C().Var(LOOP_COUNTER).Num(10).Op('%'))).Op('+'), 2},
        {"a number first", AsText(C().Var(N).Num(3).Op('*')).Text("x").Op('+'), 2},
        {"a text alone", C().Text("alone"), 1},
        {"a number alone", AsText(C().Var(N)), 1},
        {"an empty text", C().Text("").Then(AsText(C().Num(0))).Op('+'), 2},
        {"a negative number", C().Text("n=").Then(AsText(C().Num(0).Var(N).Op('-').Num(5).Op('*'))).Op('+'), 2},
        {"the lowest integer", C().Text("min ").Then(AsText(C().Num(INT64_MIN))).Op('+'), 2},
        {"a real literal", C().Text("r").Then(AsText(C().Real(-2.75))).Op('+'), 2},
        {"a floating variable", C().Text("f").Then(AsText(C().Var(REALS, 4))).Op('+'), 2},
        {"a division by zero", AsText(C().Var(N).Num(0).Op('/')).Text("!").Op('+'), 2},
        {"many pieces",
         C().Text("a").Then(AsText(C().Var(N))).Op('+').Text("b").Op('+').Then(AsText(C().Num(-7))).Op('+').Then(
             AsText(C().Var(LOOP_COUNTER, 9))).Op('+'),
         5},
        {"the longest text a slot holds", C().Text(longest), 1},
        {"the longest text and nothing more", C().Text(longest).Text("").Op('+'), 2},
        {"a join that just fits", C().Text(oneShort).Then(AsText(C().Num(7))).Op('+'), 2},
        {"a join cut", C().Text(oneShort).Then(AsText(C().Num(-12))).Op('+').Text("tail").Op('+'), 3},
        {"a join cut before a double-byte character", C().Text(oneShort).Text(sjisPair).Op('+'), 2},
        {"a text longer than a slot", C().Text(longest + "z").Text("y").Op('+'), 0},
        {"a number piece reading a text", C().Text("t").Then(AsText(C().Var(TEXTS))).Op('+'), 2},
        {"a number piece reading an undeclared variable", C().Text("u").Then(AsText(C().Var(UNDECLARED))).Op('+'), 2},
        {"a number piece reading another system value", C().Text("s").Then(AsText(C().Var(NINE_NINE_NINE))).Op('+'),
         0},
        {"a number piece reading an element", C().Text("e").Then(AsText(Row(C().Num(1)))).Op('+'), 0},
        {"a number piece leaving two numbers", C().Text("d").Then(AsText(C().Num(1).Num(2))).Op('+'), 0},
        {"a text variable", C().Text("v").Var(TEXTS).Op('+'), 0},
        {"a text turned to text", C().Text("s").Op('s').Text("t").Op('+'), 0},
        {"another operator", C().Text("a").Text("a").Op('='), 0},
        {"a missing join", C().Text("a").Text("b"), 0},
        {"a join without a right text", C().Text("a").Op('+'), 0},
        {"a separator before the join", C().Text("a").Text("b").Op(',').Op('+'), 0},
        {"more pieces than a join takes", [] {
             ExprCode code = C().Text("0");
             // The opening "0" plus EXPR_JOIN_PIECES numbers makes one piece too many.
             for (size_t k = 1; k <= EXPR_JOIN_PIECES; k++) code.Then(AsText(C().Num(int64_t(k)))).Op('+');
             return code;
         }(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExprProgramPtr program = DecodeExprProgram(c.code.data(), uint32_t(c.code.size()));
        ASSERT_TRUE(program);
        EXPECT_EQ(program->textPieces.size(), c.pieces);
        // Each '+' directly follows its right piece, so the joined text stays in entry 0 and every
        // later piece lands in entry 1. Five pieces therefore give 2 entries to compare, and one
        // piece or none gives 1.
        const size_t entries = std::clamp<size_t>(c.pieces, 1, 2);
        for (const Entry& entry : ENTRIES) {
            SCOPED_TRACE(entry.name);
            const MachineState items = Evaluate(entry, c.code, nullptr);
            // Copied before the decoded run, which writes the same stack.
            const std::vector<std::string> itemEntries = Entries(entries);
            EXPECT_EQ(Evaluate(entry, c.code, program.get()), items);
            EXPECT_EQ(Entries(entries), itemEntries);
        }
    }
}

// A join whose text slots are not all made yet gives what the item loop gives and has them made; in the
// declaration mode it is left to the item loop.
TEST_F(ExprProgramTest, TextJoinsLeaveTheirLimitsToTheItemLoop)
{
    const ExprCode code = C().Text("a").Then(AsText(C().Var(N))).Op('+').Text("c").Op('+');
    ExprProgramPtr program = DecodeExprProgram(code.data(), uint32_t(code.size()));
    ASSERT_TRUE(program);
    ASSERT_EQ(program->textPieces.size(), 3u);
    // Integer arithmetic writes N as "2", so the joined text is "a2c", 3 bytes long.
    const Entry& text = ENTRIES[4];
    const MachineState items = Evaluate(text, code, nullptr);
    EXPECT_EQ(items.result, "3 a2c");
    // Emptying the slot brings back the state before it was made; the decoded run must fill it
    // again and still give the same result.
    g_exprTextSlots[3].reset();
    EXPECT_EQ(Evaluate(text, code, program.get()), items);
    EXPECT_TRUE(g_exprTextSlots[3]);
    g_exprDimMode = 1;
    // The expected state is taken afresh, since the one above belongs to the ordinary mode.
    const MachineState declaring = Evaluate(text, code, nullptr);
    EXPECT_EQ(Evaluate(text, code, program.get()), declaring);
    // The mode is a global and would otherwise stay on after the comparison.
    g_exprDimMode = 0;
}

}  // namespace
