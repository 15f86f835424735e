// The expression machine on constant bytecode: every opcode in every context, the text rules, the
// conversions, and the refusals of damaged bytecode.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <variant>

#include "core/errors.h"
#include "core/startup.h"
#include "shell/process_shell.h"
#include "script/expr.h"
#include "script/expr_program.h"
#include "tests/support/expr_builder.h"
#include "tests/support/script_world.h"

namespace {

// Checks the expression evaluators with tables: a row holds bytecode from a builder, the mode to
// evaluate it in, and the result and error it must give. RunRows passes a row to RunRow twice, for
// the raw bytecode and for the program decoded from it, and Evaluate picks the evaluator by mode
// and returns its result as one variant. Errors, the quit request and the last-result flag are
// globals, so they are cleared before a row and compared after it. Tests that follow state across
// evaluations call Evaluate or the evaluators directly.
enum Mode { INT, FLOAT, FLOAT_AS_INT, INT_AS_FLOAT, TEXT_INT, TEXT_FLOAT };

// What an evaluation gave: the number or the text (a text mode whose result is a number gives
// `untouched`, the buffer's old contents, with length 0).
using Value = std::variant<int64_t, double, std::string>;
// Serves as a sentinel: a text mode that leaves the buffer alone must return length 0, so no row
// may use this word as a genuine text result.
const std::string UNTOUCHED = "untouched";

// The evaluation of the bytecode, or (`decoded`) of the program decoded from it.
Value Evaluate(const ExprCode& code, Mode mode, bool decoded = false)
{
    char buffer[EXPR_TEXT_BYTES];
    std::strcpy(buffer, UNTOUCHED.c_str());
    const uint8_t* bytes = code.data();
    const uint32_t size = uint32_t(code.size());
    ExprProgramPtr program = decoded ? DecodeExprProgram(bytes, size) : nullptr;
    // No row wants this text, so a failed decode shows up as a mismatch. Damaged bytecode must
    // therefore still decode to a program.
    if (decoded && !program) return std::string("no program");
    const auto asInt = [&](IntExprEval eval) {
        return program ? EvalProgramInt(eval, *program, bytes, size) : eval(bytes, size);
    };
    const auto asFloat = [&](FloatExprEval eval) {
        return program ? EvalProgramFloat(eval, *program, bytes, size) : eval(bytes, size);
    };
    const auto asText = [&](StringExprEval eval) {
        return program ? EvalProgramString(eval, buffer, *program, bytes, size) : eval(buffer, bytes, size);
    };
    switch (mode) {
    case INT: return asInt(EvalExprInt);
    case FLOAT: return asFloat(EvalExprFloat);
    case FLOAT_AS_INT: return asInt(EvalExprFloatAsInt);
    case INT_AS_FLOAT: return asFloat(EvalExprIntAsFloat);
    case TEXT_INT:
    case TEXT_FLOAT: {
        int32_t length = asText(mode == TEXT_INT ? EvalExprStringIntMath : EvalExprStringFloatMath);
        std::string text(buffer);
        // The returned length must agree with the buffer up to its terminator: 'abcd' gives 4, an
        // untouched buffer 0. A negative length becomes a huge size_t and fails too.
        EXPECT_EQ(size_t(length), text == UNTOUCHED ? 0u : text.size());
        return text;
    }
    }
    return int64_t(0);
}

// Used in failure messages only. std::to_string prints six decimals, so two reals that differ
// further down read the same there.
std::string Describe(const Value& v)
{
    if (auto* i = std::get_if<int64_t>(&v)) return "int " + std::to_string(*i);
    if (auto* d = std::get_if<double>(&v)) return "real " + std::to_string(*d);
    return "text '" + std::get<std::string>(v) + "'";
}

// The type of `want` counts as well as its value, since variants holding different alternatives
// never compare equal: an integer mode needs int64_t(3), a floating one 3.0. A non-zero `error`
// means a refusal unless `fatal` is false.
struct Row {
    const char* what;
    ExprCode code;
    Mode mode;
    Value want;
    int32_t error = 0;
    bool fatal = true;  // a report that is no refusal: the evaluation goes on and gives its result
};

ExprCode C() { return ExprCode(); }

const int64_t MIN64 = INT64_MIN;
const int64_t MAX64 = INT64_MAX;

// Compares all that an evaluation leaves behind, not only its value. A refused row still has a
// value to match, since the machine hands back what it had reached: 4 followed by an unknown
// opcode gives 4.
void RunRow(const Row& row, bool decoded)
{
    SCOPED_TRACE(std::string(row.what) + (decoded ? " (decoded)" : ""));
    // Must come before Evaluate: a clean row can follow a refused one and expects no error or quit
    // request left over from it.
    ScriptWorld::ClearErrors();
    Value got = Evaluate(row.code, row.mode, decoded);
    EXPECT_EQ(ScriptWorld::LastError(), row.error);
    // A cut text has an error but `fatal` false: the report is expected while the quit request and
    // the last result both stay 0.
    const bool refused = row.error && row.fatal;
    EXPECT_EQ(g_quitRequested.load(), refused ? 1 : 0);
    EXPECT_EQ(g_exprLastResult, refused ? -1 : 0);
    // Reals are compared exactly, without a tolerance. NaN is unequal even to itself, so a wanted
    // NaN is matched with isnan.
    if (std::holds_alternative<double>(row.want) && std::holds_alternative<double>(got)) {
        double want = std::get<double>(row.want), have = std::get<double>(got);
        if (std::isnan(want)) EXPECT_TRUE(std::isnan(have)) << Describe(got);
        else EXPECT_EQ(have, want) << Describe(got);
    } else {
        EXPECT_EQ(got, row.want) << Describe(got) << " wanted " << Describe(row.want);
    }
}

// Each row evaluated on its bytecode and on the program decoded from it.
void RunRows(const std::vector<Row>& rows)
{
    // One `want` serves both forms, so the decoded program must match the bytecode in errors and
    // partial results as well.
    for (const Row& row : rows)
        for (const bool decoded : {false, true}) RunRow(row, decoded);
}

struct ExprMachineTest : ::testing::Test {
    ScriptWorld world;
};

// The context decides how operands are read, not only the result: 2.9 - (-2.9) in integer context
// truncates first and gives 2 - (-2) = 4, where truncating 5.8 at the end would give 5. Likewise 7
// / 2 is 3.5 in floating context, but 3.0 when computed as an integer and then converted.
TEST_F(ExprMachineTest, ArithmeticInEachContext)
{
    // Cases that C++ leaves undefined have fixed results here: signed overflow wraps, a zero
    // divisor gives 0, and INT64_MIN / -1 as well as NaN read as an integer give INT64_MIN. In
    // floating context %, A, O and ^ drop the right operand and keep the left.
    RunRows({
        {"empty code reads 0", C(), INT, int64_t(0)},
        {"literal sizes sign-extend", C().Int8(-128).Int16(-300).Op('+').Int32(-70000).Op('+'), INT,
         int64_t(-70428)},
        {"64-bit literal", C().Int64(MIN64), INT, MIN64},
        {"64-bit literal in floating context", C().Int64(int64_t(1) << 53), FLOAT, double(int64_t(1) << 53)},
        {"byte literal in floating context", C().Int8(3), FLOAT, 3.0},
        {"floating literal truncates in integer context", C().Real(2.9).Real(-2.9).Op('-'), INT, int64_t(4)},
        {"NaN literal in integer context", C().Real(std::nan("")), INT, MIN64},
        {"sum wraps", C().Int64(MAX64).Int8(1).Op('+'), INT, MIN64},
        {"difference wraps", C().Int64(MIN64).Int8(1).Op('-'), INT, MAX64},
        {"product wraps", C().Int64(MAX64).Int8(2).Op('*'), INT, int64_t(-2)},
        {"7 / 0 gives 0", C().Num(7).Num(0).Op('/'), INT, int64_t(0)},
        {"7 % 0 gives 0", C().Num(7).Num(0).Op('%'), INT, int64_t(0)},
        {"-7 / 2 truncates", C().Num(-7).Num(2).Op('/'), INT, int64_t(-3)},
        {"-7 % 2 takes the dividend's sign", C().Num(-7).Num(2).Op('%'), INT, int64_t(-1)},
        {"INT64_MIN / -1", C().Int64(MIN64).Num(-1).Op('/'), INT, MIN64},
        {"INT64_MIN % -1", C().Int64(MIN64).Num(-1).Op('%'), INT, int64_t(0)},
        {"negate", C().Num(5).Op('R'), INT, int64_t(-5)},
        {"negate INT64_MIN wraps", C().Int64(MIN64).Op('R'), INT, MIN64},
        {"and", C().Num(12).Num(10).Op('A'), INT, int64_t(8)},
        {"or", C().Num(12).Num(10).Op('O'), INT, int64_t(14)},
        {"xor", C().Num(12).Num(10).Op('^'), INT, int64_t(6)},
        {"separator does nothing", C().Num(1).Op(',').Num(2).Op(',').Op('+'), INT, int64_t(3)},
        {"7.5 / 0.0 gives 0.0", C().Real(7.5).Real(0.0).Op('/'), FLOAT, 0.0},
        {"7.5 % 2 leaves 7.5", C().Real(7.5).Num(2).Op('%'), FLOAT, 7.5},
        {"floating and leaves the left", C().Num(12).Num(10).Op('A'), FLOAT, 12.0},
        {"floating or leaves the left", C().Num(12).Num(10).Op('O'), FLOAT, 12.0},
        {"floating xor leaves the left", C().Num(12).Num(10).Op('^'), FLOAT, 12.0},
        {"floating sum", C().Real(1.5).Real(2.25).Op('+'), FLOAT, 3.75},
        {"floating quotient", C().Num(7).Num(2).Op('/'), FLOAT, 3.5},
        {"floating negate", C().Real(1.5).Op('R'), FLOAT, -1.5},
        {"floating evaluated as integer", C().Real(-2.7), FLOAT_AS_INT, int64_t(-2)},
        {"floating NaN as integer", C().Real(0.0).Real(0.0).Op('*').Real(std::nan("")).Op('+'), FLOAT_AS_INT,
         MIN64},
        {"integer evaluated as floating", C().Num(7).Num(2).Op('/'), INT_AS_FLOAT, 3.0},
    });
}

// Operands are converted to the context before they are compared: 0.5 > 0.25 is 1.0 in floating
// context, but becomes 0 > 0, so 0, in integer context. In doubles 0.1 + 0.2 differs from 0.3 in
// the last bits, so the exact = gives 0.0.
TEST_F(ExprMachineTest, ComparisonsAndLogic)
{
    RunRows({
        {">", C().Num(3).Num(2).Op('>'), INT, int64_t(1)},
        {"> false", C().Num(2).Num(3).Op('>'), INT, int64_t(0)},
        {"< signed", C().Num(-1).Num(0).Op('<'), INT, int64_t(1)},
        {"Z equal", C().Num(3).Num(3).Op('Z'), INT, int64_t(1)},
        {"S false", C().Num(2).Num(1).Op('S'), INT, int64_t(0)},
        {"=", C().Num(3).Num(3).Op('='), INT, int64_t(1)},
        {"!", C().Num(3).Num(3).Op('!'), INT, int64_t(0)},
        {"& false", C().Num(2).Num(0).Op('&'), INT, int64_t(0)},
        {"& true", C().Num(2).Num(-1).Op('&'), INT, int64_t(1)},
        {"| true", C().Num(0).Num(2).Op('|'), INT, int64_t(1)},
        {"| false", C().Num(0).Num(0).Op('|'), INT, int64_t(0)},
        {"floating > gives 1.0", C().Real(0.5).Real(0.25).Op('>'), FLOAT, 1.0},
        {"floating = compares exactly", C().Real(0.1).Real(0.2).Op('+').Real(0.3).Op('='), FLOAT, 0.0},
        {"floating & on fractions", C().Real(0.5).Real(0.25).Op('&'), FLOAT, 1.0},
        {"integer context compares truncated", C().Real(0.5).Real(0.25).Op('>'), INT, int64_t(0)},
    });
}

// Mixing a text and a number is refused with 160010 and keeps the left operand: 'ab' + 1 gives
// 'ab', 1 + 'ab' gives 1. Comparing two texts leaves a number, so a text mode then does not write
// the buffer.
TEST_F(ExprMachineTest, Texts)
{
    // A double-byte character may have 0x5C, the backslash, as its second byte, as in Shift-JIS;
    // the n after such a character stays a letter, while a real backslash before n gives a line
    // feed. The first payload byte is the delimiter, and the text ends at its next occurrence,
    // even after a backslash, or else at the payload's end.
    RunRows({
        {"'ab' + 'cd'", C().Text("ab").Text("cd").Op('+'), TEXT_INT, std::string("abcd")},
        {"'ab' + 1", C().Text("ab").Num(1).Op('+'), TEXT_INT, std::string("ab"), 160010},
        {"1 + 'ab'", C().Num(1).Text("ab").Op('+'), INT, int64_t(1), 160010},
        {"text = text", C().Text("ab").Text("ab").Op('='), INT, int64_t(1)},
        {"text ! text", C().Text("ab").Text("ac").Op('!'), INT, int64_t(1)},
        {"text = text, floating context", C().Text("ab").Text("ab").Op('='), FLOAT, 1.0},
        {"text ! text, floating context", C().Text("ab").Text("ab").Op('!'), FLOAT, 0.0},
        {"text comparison result is a number", C().Text("a").Text("a").Op('='), TEXT_INT, UNTOUCHED},
        {"number = text", C().Num(1).Text("1").Op('='), INT, int64_t(1), 160010},
        {"number result leaves the buffer", C().Num(5), TEXT_INT, UNTOUCHED},
        {"s on -12 in integer context", C().Num(-12).Op('s'), TEXT_INT, std::string("-12")},
        {"s on INT64_MIN", C().Int64(MIN64).Op('s'), TEXT_INT, std::string("-9223372036854775808")},
        {"s on 2.5 in floating context", C().Real(2.5).Op('s'), TEXT_FLOAT, std::string("2.500000")},
        {"s on a text leaves it", C().Text("ab").Op('s'), TEXT_INT, std::string("ab")},
        // The text takes the number's entry: read as a number it is 0, not the number it was made from.
        {"s leaves no number in integer context", C().Num(5).Op('s'), INT, int64_t(0)},
        {"s leaves no number in floating context", C().Real(2.5).Op('s'), FLOAT, 0.0},
        {"s leaves no number, floating read as integer", C().Real(2.5).Op('s'), FLOAT_AS_INT, int64_t(0)},
        {"s then join", C().Num(3).Op('s').Text("x").Op('+'), TEXT_INT, std::string("3x")},
        {"escapes", C().Text("a\\\\b\\nc\\td"), TEXT_INT, std::string("a\\b\nc\td")},
        {"backslash before another character is dropped", C().Text("a\\qb\\r"), TEXT_INT, std::string("aqbr")},
        {"trail byte 0x5C is no escape", C().Text("\x95\x5Cn\x83\x5C\\n"), TEXT_INT,
         std::string("\x95\x5Cn\x83\x5C\n")},
        {"text ends at the next delimiter", C().Text("x'y", '\''), TEXT_INT, std::string("x")},
        {"delimiter after a backslash still ends the text", C().Item('M', {'"', 'a', '\\', '"', 'b', '"'}),
         TEXT_INT, std::string("a")},
        {"unterminated text takes the payload", C().Item('M', {'"', 'a', 'b'}), TEXT_INT, std::string("ab")},
        {"text in floating arithmetic mode", C().Text("p").Text("q").Op('+'), TEXT_FLOAT, std::string("pq")},
        {"i on a number leaves it", C().Num(5).Op('i'), INT, int64_t(5)},
    });
}

// In '12a' the letter makes the whole text fail with 108210 and give 0, while '1-2' holds only
// characters a number may have and gives its leading 1. Hex is looser: 0x1Fzz stops at the z and
// gives 31. Sixteen hex digits fill 64 bits, so sixteen F digits read as -1, and a seventeenth
// digit is refused.
TEST_F(ExprMachineTest, TextToNumber)
{
    auto I = [](const char* text) { return C().Text(text).Op('i'); };
    RunRows({
        {"'0x1F'", I("0x1F"), INT, int64_t(31)},
        {"'0x1f' lower case digits", I("0x1f"), INT, int64_t(31)},
        {"hex stops at other characters", I("0x1Fzz"), INT, int64_t(31)},
        {"16 hex digits read as signed", I("0xFFFFFFFFFFFFFFFF"), INT, int64_t(-1)},
        {"17 hex digits", I("0x1FFFFFFFFFFFFFFFF"), INT, int64_t(0), 108210},
        {"'0x'", I("0x"), INT, int64_t(0), 108210},
        {"'0X1' (upper-case X) is no hex", I("0X1"), INT, int64_t(0), 108210},
        {"hex in floating context", I("0x10"), FLOAT, 16.0},
        {"'12.9' in integer context", I("12.9"), INT, int64_t(12)},
        {"'-12.9' in integer context", I("-12.9"), INT, int64_t(-12)},
        {"'12.9' in floating context", I("12.9"), FLOAT, 12.9},
        {"'' gives 0", I(""), INT, int64_t(0)},
        {"'12a'", I("12a"), INT, int64_t(0), 108210},
        {"a double-byte character stops the scan", I("1\x95\x5C"), INT, int64_t(0), 108210},
        {"'1-2' reads the leading number", I("1-2"), INT, int64_t(1)},
        {"'-5'", I("-5"), INT, int64_t(-5)},
        {"'-5' in floating context", I("-5"), FLOAT, -5.0},
        {"' 5' (a blank) is refused", I(" 5"), INT, int64_t(0), 108210},
        {"converted then combined", I("40").Num(2).Op('+'), INT, int64_t(42)},
    });
}

// A failing item ends the evaluation with what the earlier items left: 1, Q, 9 gives 1, because
// the 9 is not run. With nothing on the stack the result is 0, or an untouched buffer in a text
// mode.
TEST_F(ExprMachineTest, DamagedBytecodeIsRefused)
{
    const int32_t REFUSED = ERR_EXPR_DAMAGED;
    // Lengths are tested at two levels: items that run past the end of the code, such as a
    // declared length of 5 with one byte present, and items that are complete but too short for
    // their opcode.
    RunRows({
        {"unknown opcode", C().Num(4).Op('Q'), INT, int64_t(4), 900030},
        {"opcode 0", C().Item(0, {}), INT, int64_t(0), 900030},
        {"operator without operands", C().Op('+'), INT, int64_t(0), REFUSED},
        {"operator with one operand", C().Num(2).Op('*'), INT, int64_t(2), REFUSED},
        {"negate an empty stack", C().Op('R'), INT, int64_t(0), REFUSED},
        {"s on an empty stack", C().Op('s'), TEXT_INT, UNTOUCHED, REFUSED},
        {"i on an empty stack", C().Op('i'), INT, int64_t(0), REFUSED},
        {"')' without an open reference", C().Num(1).Close(), INT, int64_t(1), REFUSED},
        {"header cut after the opcode", C().Num(1).Raw({'B', 1}), INT, int64_t(1), REFUSED},
        {"payload runs past the end", C().Num(1).ItemWithLength('B', 5, {1}), INT, int64_t(1), REFUSED},
        {"literal payload too short", C().Item('L', {1, 2, 3}), INT, int64_t(0), REFUSED},
        {"floating payload too short", C().Item('F', {}), FLOAT, 0.0, REFUSED},
        {"empty text payload", C().Item('M', {}), TEXT_INT, UNTOUCHED, REFUSED},
        {"variable payload too short", C().Item('H', {0, 1}), INT, int64_t(0), REFUSED},
        {"the failing item ends the evaluation", C().Num(1).Op('Q').Num(9), INT, int64_t(1), 900030},
    });
}

TEST_F(ExprMachineTest, StackAndTextLimits)
{
    ExprCode full;
    for (int n = 0; n < EXPR_STACK_ENTRIES; n++) full.Num(1);
    ExprCode sum = full;
    // N entries need N - 1 additions, so all 1024 ones are on the stack before the first '+' and
    // their sum is 1024.
    for (int n = 1; n < EXPR_STACK_ENTRIES; n++) sum.Op('+');
    ExprCode over = full;
    over.Num(1);

    ExprCode texts = C().Text("t");
    // Joining at once keeps the stack at two entries or fewer, so only the text slots run out:
    // 1023 literals fit, and the joins give none of their slots back.
    for (int n = 1; n < EXPR_TEXT_SLOTS - 1; n++) texts.Text("t").Op('+');
    ExprCode tooManyTexts = texts;
    tooManyTexts.Text("t");

    std::string half(3000, 'a'), other(3000, 'b');
    std::string longText(5000, 'z');
    std::string wide;
    for (int n = 0; n < 2100; n++) wide += "\x95\x5C";  // 4200 bytes of double-byte characters

    // A cut falls on a character boundary: two-byte characters alone stop at 4094 bytes, since one
    // more would need 4096, but with one 'a' in front they fill exactly 4095. An escape counts as
    // the one byte it produces, so a line feed leaves room for 4094 more. The rows with `false`
    // are reported but still give the shortened text.
    RunRows({
        {"1024 entries fit", sum, INT, int64_t(EXPR_STACK_ENTRIES)},
        {"the 1025th entry is refused", over, INT, int64_t(1), ERR_EXPR_DAMAGED},
        {"1023 texts fit", texts, TEXT_INT, std::string(EXPR_TEXT_SLOTS - 1, 't')},
        {"the 1024th text is refused", tooManyTexts, TEXT_INT, std::string(EXPR_TEXT_SLOTS - 1, 't'),
         ERR_EXPR_DAMAGED},
        {"a joined text is cut at 4095 bytes", C().Text(half).Text(other).Op('+'), TEXT_INT,
         half + std::string(1095, 'b'), ERR_EXPR_DAMAGED, false},
        {"a long literal is cut at 4095 bytes", C().Text(longText), TEXT_INT, std::string(4095, 'z'),
         ERR_EXPR_DAMAGED, false},
        {"a cut never splits a double-byte character", C().Text(wide), TEXT_INT, wide.substr(0, 4094),
         ERR_EXPR_DAMAGED, false},
        {"a joined cut never splits one", C().Text("a").Text(wide).Op('+'), TEXT_INT, "a" + wide.substr(0, 4094),
         ERR_EXPR_DAMAGED, false},
        {"a text of 4095 bytes is whole", C().Text(std::string(4000, 'c')).Text(std::string(95, 'd')).Op('+'),
         TEXT_INT, std::string(4000, 'c') + std::string(95, 'd')},
        {"a literal of 4095 bytes is whole", C().Text(std::string(4095, 'y')), TEXT_INT, std::string(4095, 'y')},
        {"a literal is cut inside the run after an escape", C().Text("\\n" + longText), TEXT_INT,
         "\n" + std::string(4094, 'z'), ERR_EXPR_DAMAGED, false},
        {"a double-byte character after 4094 bytes is cut whole", C().Text(std::string(4094, 'a') + "\x95\x5C"),
         TEXT_INT, std::string(4094, 'a'), ERR_EXPR_DAMAGED, false},
        {"an escape after 4095 bytes is cut", C().Text(std::string(4095, 'a') + "\\t"), TEXT_INT,
         std::string(4095, 'a'), ERR_EXPR_DAMAGED, false},
        {"a lead byte that ends the payload is one byte", C().Item('M', {'"', 'a', 0x95}), TEXT_INT,
         std::string("a\x95")},
    });
}

TEST_F(ExprMachineTest, TextCutIsReportedOncePerRun)
{
    const ExprCode joined = C().Text(std::string(3000, 'a')).Text(std::string(3000, 'b')).Op('+');
    const std::string cut = std::string(3000, 'a') + std::string(1095, 'b');
    // This also makes a cut report again, which the rows of the limits test rely on. Calling it
    // between the evaluations below would defeat this test.
    ScriptWorld::ClearErrors();
    EXPECT_EQ(Evaluate(joined, TEXT_INT), Value(cut));
    EXPECT_EQ(ScriptWorld::LastError(), ERR_EXPR_DAMAGED);
    EXPECT_EQ(g_quitRequested.load(), 0);
    EXPECT_EQ(g_exprLastResult, 0);
    // The message is forgotten, the run is the same: the next cuts report nothing.
    g_errorMessageText[0] = '\0';
    EXPECT_EQ(Evaluate(joined, TEXT_INT), Value(cut));
    EXPECT_EQ(Evaluate(C().Text(std::string(5000, 'z')), TEXT_INT), Value(std::string(4095, 'z')));
    EXPECT_EQ(ScriptWorld::LastError(), 0);
    EXPECT_EQ(g_quitRequested.load(), 0);
}

// Random damage to valid bytecode in every mode must end in a result or a report, never outside the
// machine's memory (the sanitizers watch).
TEST_F(ExprMachineTest, RandomDamageStaysInsideTheMachine)
{
    world.DeclareInt(1000, {3, 4}, 7);
    world.DeclareText(1001, {2}, "abc");
    world.DeclareFloat(1002, {}, 1.5);
    ExprCode base = C().Text("ab").Var(1001).Op('+').Then(ArrayElement(1000, {2, 1})).Op('s').Op('+');
    base.Text("0x1F").Op('i').Real(2.5).Op('*').Var(1002).Op('/').ArrayRef(1001).Num(1).Close().Op('=');
    base.Out(1000).Op(',').Num(7).Op('%');
    uint32_t seed = 12345;
    // The fixed seed gives the same damage in each run, so a failure can be repeated. The comma
    // steps the seed first and then returns 15 of its upper bits, 0 to 32767.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    const char opcodes[] = "MHVv)BWILFRsi+-*/%=!><ZSAO^&|,";
    for (int round = 0; round < 3000; round++) {
        std::vector<uint8_t> bytes = base.bytes;
        int changes = 1 + int(next() % 4);
        for (int c = 0; c < changes; c++) {
            size_t at = next() % bytes.size();
            // The damage is a random byte, a listed opcode in place of a byte, a cut tail, or an
            // inserted opcode that shifts everything after it and so misaligns headers and
            // lengths.
            switch (next() % 4) {
            case 0: bytes[at] = uint8_t(next()); break;
            case 1: bytes[at] = uint8_t(opcodes[next() % (sizeof opcodes - 1)]); break;
            case 2: bytes.resize(at); break;
            default: bytes.insert(bytes.begin() + long(at), uint8_t(opcodes[next() % (sizeof opcodes - 1)])); break;
            }
            // A cut at position 0 leaves no bytes, and the next change would then take a remainder
            // by size 0.
            if (bytes.empty()) break;
        }
        ExprCode damaged;
        damaged.bytes = bytes;
        // 7 and 6 share no factor, so within 42 rounds each of the six modes runs with this flag
        // both on and off.
        g_exprDimMode = uint8_t(round % 7 == 0);
        // The value is ignored, as damage may give any; in the text modes Evaluate still checks
        // the length against the buffer. The 6 must match the number of modes.
        Evaluate(damaged, Mode(round % 6));
        g_exprDimMode = 0;
        ASSERT_LE(g_exprTop, EXPR_STACK_ENTRIES);
    }
}

// With the constant-only set, an item that touches a variable sets g_exprUsedVariable and stops
// the evaluation without an error message, so a caller can tell that a text is not constant.
TEST_F(ExprMachineTest, ConstantOnlyModeRejectsVariablesUntilRestored)
{
    world.DeclareInt(1000, {}, 42);
    world.DeclareInt(1001, {3}, 5);
    const ExprCode items[] = {C().Var(1000), ArrayElement(1001, {1}), C().Out(1000)};
    RegisterExprOpcodes(0);
    for (const ExprCode& item : items) {
        ScriptWorld::ClearErrors();
        // The label comes first so that a result is left when the variable item stops the
        // evaluation: the buffer then holds 'label'.
        ExprCode code = C().Text("label").Op(',').Then(item);
        char buffer[EXPR_TEXT_BYTES] = "";
        EvalExprStringIntMath(buffer, code.data(), code.size());
        EXPECT_EQ(g_exprUsedVariable, 1);
        EXPECT_EQ(g_exprLastResult, -1);
        EXPECT_EQ(ScriptWorld::LastError(), 0) << "the linker's probe reports nothing";
        EXPECT_STREQ(buffer, "label");
    }
    // Has to follow the loop, which leaves the flag at 1; only then does a 0 show that the
    // evaluation cleared it.
    ExprCode constant = C().Text("lab").Text("el").Op('+');
    char buffer[EXPR_TEXT_BYTES] = "";
    EvalExprStringIntMath(buffer, constant.data(), constant.size());
    EXPECT_EQ(g_exprUsedVariable, 0) << "cleared by every evaluation";
    EXPECT_STREQ(buffer, "label");

    // The full set must be registered again before variables can be read: 42 + 5 = 47. With it,
    // reading a variable leaves g_exprUsedVariable at 0.
    RegisterExprOpcodes(1);
    ExprCode read = C().Var(1000).Then(ArrayElement(1001, {1})).Op('+');
    EXPECT_EQ(EvalExprInt(read.data(), read.size()), 47);
    EXPECT_EQ(g_exprUsedVariable, 0);
    EXPECT_EQ(g_exprLastResult, 0);
}

}  // namespace
