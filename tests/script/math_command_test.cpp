// The math command: the library's functions bit for bit, the precedence of the operations, the absolute
// value by operand kind, random integers against std::mt19937, and the CRC-32.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "core/errors.h"
#include "core/startup.h"
#include "script/math_commands.h"
#include "script/random_numbers.h"
#include "script/variables.h"
#include "tests/support/command_table.h"
#include "tests/support/error_checks.h"
#include "tests/support/script_world.h"

namespace {

// Drives the math command through its own handler and reads the answer back from a script
// variable. Each test builds argument records by parameter id: 0 names the output variable, 1 and
// 2 are the operands, 3 is the text for the CRC, and an id from 4 to 21 selects the operation. Run
// lays the records down as the current instruction and calls CmdMath, whose result is 0 or -1.
// Variables, reports and the random generator are shared global state, so tests preset outputs,
// clear reports and seed before they compare.
constexpr int64_t I64_MIN = std::numeric_limits<int64_t>::min();
constexpr int64_t I64_MAX = std::numeric_limits<int64_t>::max();

struct MathCommandTest : ::testing::Test {
    ScriptWorld world;
    static constexpr int32_t REAL = 1000, INT = 1001, TEXT = 1002;

    void SetUp() override
    {
        // Names and parameter lists come from the canonical table, so the ids used by the tests
        // are the ones that table defines.
        for (uint8_t slot : {SLOT_MATH, SLOT_PROJECTION}) {
            const CommandDef& def = CanonicalCommandTable()[slot];
            world.DefineCommand(slot, def.name, def.params);
        }
        UseErrorTexts({{900030, "#900030"}, {900340, "#900340"}, {101140, "#101140"}});
        world.DeclareFloat(REAL);
        world.DeclareInt(INT);
        world.DeclareText(TEXT);
        // Clears last, so that a report made during the set-up cannot be taken for one made by the
        // command.
        ScriptWorld::ClearErrors();
    }
    static ArgDef Out(int32_t var) { return {0, 1, 0, ExprCode().Out(uint16_t(var))}; }
    // The operation is picked by which parameter is present, not by a value, so one instruction
    // can name several at once.
    static ArgDef Op(int id) { return {uint8_t(id), 1, 0, ExprCode().Num(1)}; }
    // An operand (id 1 or 2) of kind 2 (floating mode) or kind 1 (integer mode).
    static ArgDef Real(int id, double v) { return {uint8_t(id), 2, 0, ExprCode().Real(v)}; }
    static ArgDef Whole(int id, int64_t v) { return {uint8_t(id), 1, 0, ExprCode().Int64(v)}; }
    int Run(const std::vector<ArgDef>& args)
    {
        world.SetInstruction(args);
        return CmdMath();
    }
    // Shares its name with the operand builder above: with no arguments it reads the floating
    // output back.
    static double Real() { return GetVarElementFloat(REAL, 0); }
    // Compares bytes because == would call two NaNs different and -0.0 equal to 0.0.
    static bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
    // What an integer variable holds of a floating result: truncated, NaN and out of range INT64_MIN.
    static int64_t Truncated(double v)
    {
        // The upper bound is 2^63, which a double holds exactly while INT64_MAX does not, so it is
        // excluded and -2^63 is included. The range is tested before the cast, which is undefined
        // outside it. 2.9 gives 2; the infinity of sinh(1000) gives INT64_MIN.
        return std::isfinite(v) && v < 9223372036854775808.0 && v >= -9223372036854775808.0 ? int64_t(v) : I64_MIN;
    }
};

// These wrappers give every function the same two-operand signature, so one pointer type in the
// table can hold them all; functions of one operand ignore the second.
double CallSin(double x, double) { return std::sin(x); }
double CallAsin(double x, double) { return std::asin(x); }
double CallSinh(double x, double) { return std::sinh(x); }
double CallCos(double x, double) { return std::cos(x); }
double CallAcos(double x, double) { return std::acos(x); }
double CallCosh(double x, double) { return std::cosh(x); }
double CallTan(double x, double) { return std::tan(x); }
double CallAtan(double x, double) { return std::atan(x); }
// Operand 1 is y and operand 2 is x, the order of std::atan2.
double CallAtan2(double y, double x) { return std::atan2(y, x); }
double CallTanh(double x, double) { return std::tanh(x); }
double CallSqrt(double x, double) { return std::sqrt(x); }
double CallFabs(double x, double) { return std::fabs(x); }
double CallExp(double x, double) { return std::exp(x); }
double CallLog(double x, double) { return std::log(x); }
double CallLog10(double x, double) { return std::log10(x); }
double CallPow(double x, double y) { return std::pow(x, y); }

TEST_F(MathCommandTest, FunctionsBitForBit)
{
    struct Row {
        int op;
        double x, y;
        double (*call)(double, double);
    };
    // Besides ordinary values, the rows hold arguments outside a function's domain (asin 2, acos
    // -3, sqrt -1, log -1, -8 to the power 1/3), results that overflow (sinh 1000, exp 710), poles
    // (log 0, 0 to the power -1), 1e22 for the reduction of large angles, and -0.0, whose sign
    // decides between -pi and pi in atan2.
    const Row rows[] = {
        {4, 1, 0, CallSin},        {4, 1e22, 0, CallSin},     {5, 0.5, 0, CallAsin},    {5, 2, 0, CallAsin},
        {6, 1, 0, CallSinh},       {6, 1000, 0, CallSinh},    {7, 1, 0, CallCos},       {8, 0.5, 0, CallAcos},
        {8, -3, 0, CallAcos},      {9, 1, 0, CallCosh},       {10, 1, 0, CallTan},      {10, 1e22, 0, CallTan},
        {11, 1, 0, CallAtan},      {12, 1, -1, CallAtan2},    {12, -0.0, -1, CallAtan2}, {13, 0.5, 0, CallTanh},
        {14, 2, 0, CallSqrt},      {14, -1, 0, CallSqrt},     {15, -2.5, 0, CallFabs},  {16, 1, 0, CallExp},
        {16, 710, 0, CallExp},     {17, 0, 0, CallLog},       {17, 2, 0, CallLog},      {17, -1, 0, CallLog},
        {18, 1000, 0, CallLog10},  {19, -8, 1.0 / 3, CallPow}, {19, 2, 0.5, CallPow},   {19, 0, -1, CallPow},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("operation " + std::to_string(r.op) + " of " + std::to_string(r.x));
        volatile double x = r.x, y = r.y;  // the library's own call, not one folded by the compiler
        const double want = r.call(x, y);
        for (int32_t out : {REAL, INT}) {
            // A 7 is put there first, so that a command that stored nothing would not pass on the
            // result of the row before.
            SetVarElementFloat(out, 0, 7);
            EXPECT_EQ(Run({Out(out), Op(r.op), Real(1, r.x), Real(2, r.y)}), 0);
            if (out == REAL) {
                EXPECT_TRUE(SameBits(Real(), want)) << Real() << " " << want;
            } else {
                EXPECT_EQ(GetVarElementInt(INT, 0), Truncated(want));
            }
        }
        // Integer-mode operands that are whole numbers give the same.
        if (r.x == std::trunc(r.x) && r.y == std::trunc(r.y) && std::fabs(r.x) < 1e15 && !std::signbit(r.x) &&
            r.op != 15) {
            // The condition keeps out what an integer operand cannot carry: fractions, 1e22 and
            // the sign of -0.0. It also drops every other negative first operand, and the absolute
            // value, which has its own test by kind.
            EXPECT_EQ(Run({Out(REAL), Op(r.op), Whole(1, int64_t(r.x)), Whole(2, int64_t(r.y))}), 0);
            EXPECT_TRUE(SameBits(Real(), want)) << Real() << " " << want;
        }
    }
    ExpectNoReport();
    // The published values of a few.
    EXPECT_EQ(Run({Out(REAL), Op(10), Real(1, 1e22)}), 0);
    EXPECT_EQ(Real(), -1.6287782256068988);
    EXPECT_EQ(Run({Out(REAL), Op(14), Real(1, 2)}), 0);
    uint64_t bits = 0;
    const double root = Real();
    std::memcpy(&bits, &root, sizeof bits);
    EXPECT_EQ(bits, 0x3FF6A09E667F3BCDu);
    // The logarithm must come out as exactly 3.0: anything just below would be truncated to 2 in
    // the integer variable.
    EXPECT_EQ(Run({Out(INT), Op(18), Real(1, 1000)}), 0);
    EXPECT_EQ(GetVarElementInt(INT, 0), 3);
}

TEST_F(MathCommandTest, PrecedenceAndAbsentOperands)
{
    // The cosine is given first and the sine still wins, so the lower id decides and not the order
    // of the arguments.
    EXPECT_EQ(Run({Out(REAL), Op(7), Op(4), Real(1, 1)}), 0);
    EXPECT_TRUE(SameBits(Real(), std::sin(1.0)));
    EXPECT_EQ(Run({Out(REAL), Op(15), Op(14), Real(1, -4)}), 0);
    EXPECT_TRUE(std::isnan(Real())) << "the square root, not the absolute value";
    SetVarElementFloat(REAL, 0, 7);
    // With operands but no operation the command succeeds and leaves the output at 7.
    EXPECT_EQ(Run({Out(REAL), Real(1, 1)}), 0);
    EXPECT_EQ(Real(), 7.0);
    // Operands not given are 0.
    EXPECT_EQ(Run({Out(REAL), Op(7)}), 0);
    EXPECT_EQ(Real(), 1.0);
    EXPECT_EQ(Run({Out(REAL), Op(19), Real(1, 5)}), 0);
    EXPECT_EQ(Real(), 1.0);
    EXPECT_EQ(Run({Out(REAL), Op(12), Real(2, -1)}), 0);
    EXPECT_TRUE(SameBits(Real(), std::atan2(0.0, -1.0)));
    // Sine and cosine take floating arithmetic whatever the kind; the tangent an integer-mode 1 / 2 of 0.
    const ArgDef half = {1, 1, 0, ExprCode().Num(1).Num(2).Op('/')};
    EXPECT_EQ(Run({Out(REAL), Op(4), half}), 0);
    EXPECT_TRUE(SameBits(Real(), std::sin(0.5)));
    EXPECT_EQ(Run({Out(REAL), Op(10), half}), 0);
    EXPECT_EQ(Real(), 0.0);
    ExpectNoReport();
}

TEST_F(MathCommandTest, AbsoluteValueByKind)
{
    struct Case {
        uint8_t kind;
        ExprCode code;
        int32_t out;
        double want;  // -99: nothing stored
    };
    const Case cases[] = {
        {0, ExprCode().Num(-5), INT, 5},        {0, ExprCode().Num(-5), REAL, 5},
        {1, ExprCode().Num(-5), REAL, 5},       {1, ExprCode().Num(-5), INT, 5},
        {2, ExprCode().Real(-2.5), REAL, 2.5},  {2, ExprCode().Real(-2.5), INT, 2},
        {3, ExprCode().Num(-5), INT, -99},      {4, ExprCode().Real(-2.5), REAL, -99},
    };
    for (const Case& c : cases) {
        // No expected result is negative, so -99 read back can only mean that nothing was stored.
        // Kinds 3 and 4 do that and still return 0.
        SetVarElementFloat(c.out, 0, -99);
        EXPECT_EQ(Run({Out(c.out), Op(15), {1, c.kind, 0, c.code}}), 0);
        EXPECT_EQ(GetVarElementFloat(c.out, 0), c.want) << int(c.kind);
    }
    // The positive counterpart, 2^63, does not fit in 64 bits, so the smallest integer comes back
    // as itself.
    EXPECT_EQ(Run({Out(INT), Op(15), {1, 0, 0, ExprCode().Int64(I64_MIN)}}), 0);
    EXPECT_EQ(GetVarElementInt(INT, 0), I64_MIN);
    // The variable still holds INT64_MIN from the check above, so reading 0 shows that a missing
    // operand stores a 0.
    EXPECT_EQ(Run({Out(INT), Op(15)}), 0);
    EXPECT_EQ(GetVarElementInt(INT, 0), 0);
    ExpectNoReport();
}

TEST_F(MathCommandTest, BadOperands)
{
    // A kind without an evaluator: 900030.
    for (int op : {10, 20}) {
        // Cleared on each pass, so that the code left by one operation cannot satisfy the check of
        // the next.
        ScriptWorld::ClearErrors();
        EXPECT_EQ(Run({Out(REAL), Op(op), {1, 10, 0, ExprCode().Num(1)}}), -1);
        EXPECT_EQ(ScriptWorld::LastError(), 900030);
    }
    // Expression bytes outside the argument data: 900340.
    for (int op : {4, 15, 20}) {
        ScriptWorld::ClearErrors();
        world.SetInstruction({Out(REAL), Op(op), Real(1, 1), Real(2, 2)});
        // Record 2 is the first operand, after the output and the operation. Its length is spoilt
        // after SetInstruction has written the records, which is why CmdMath is called directly:
        // Run would write them afresh.
        world.records[2].exprLength = 1000;
        EXPECT_EQ(CmdMath(), -1);
        EXPECT_EQ(ScriptWorld::LastError(), 900340);
    }
}

TEST_F(MathCommandTest, RandomIntegersFollowTheGenerator)
{
    // The bounds a and b may come in either order; lo is the smaller and width the count of
    // integers from lo to the larger, both included. From -3 to INT64_MAX that is 2^63 + 3, too
    // wide for int64_t.
    struct Range {
        int64_t a, b, lo;
        __int128 width;  // 0: the full 64-bit range
    };
    const Range ranges[] = {
        {1, 6, 1, 6},           {10, 1, 1, 10},          {5, 5, 5, 1},
        {0, 4294967295, 0, __int128(1) << 32}, {I64_MIN, I64_MAX, I64_MIN, 0},
        {-3, I64_MAX, -3, (__int128(1) << 63) + 3}, {I64_MAX, I64_MAX - 2, I64_MAX - 2, 3},
    };
    // Both generators start from one seed and must then advance together through all the ranges.
    SeedMersenneTwister(20261216);
    std::mt19937 reference(20261216);
    for (const Range& r : ranges) {
        for (int draw = 0; draw < 50; draw++) {
            // Each command takes exactly one 32-bit output, even for 5..5 where the result is
            // fixed; otherwise the ranges that follow would fall out of step.
            const uint32_t next = reference();
            // For 1..6 an output of 8 gives 8 % 6 = 2 and so 3. A width of 2^32 or more leaves the
            // output unchanged, so wide ranges only yield their first 2^32 values.
            const __int128 offset = r.width == 0 ? __int128(next) : __int128(next) % r.width;
            const __int128 sum = __int128(r.lo) + offset;
            const int64_t want = int64_t(uint64_t(sum));  // the wrapped sum
            EXPECT_EQ(Run({Out(INT), Op(20), Whole(1, r.a), Whole(2, r.b)}), 0);
            ASSERT_EQ(GetVarElementInt(INT, 0), want) << r.a << ".." << r.b << " draw " << draw;
        }
    }
    // Into a floating variable, converted.
    const uint32_t next = reference();
    EXPECT_EQ(Run({Out(REAL), Op(20), Whole(1, 0), Whole(2, 4294967295)}), 0);
    // From 0 to 2^32 - 1 the result is the raw output, which a double holds exactly.
    EXPECT_EQ(Real(), double(next));
    ExpectNoReport();
}

TEST_F(MathCommandTest, Crc32)
{
    const ArgDef crc = Op(21);
    EXPECT_EQ(Run({Out(INT), crc, {3, 1, 0, ExprCode().Text("123456789")}}), 0);
    // This is the well-known CRC-32 check value for these nine digits. It lies above 2^31, so it
    // must be stored as an unsigned number and not sign-extended.
    EXPECT_EQ(GetVarElementInt(INT, 0), 3421780262);
    EXPECT_EQ(Run({Out(INT), crc, {3, 1, 0, ExprCode().Text("")}}), 0);
    EXPECT_EQ(GetVarElementInt(INT, 0), 0);
    // The 9 makes the 0 below visible as a stored result for an absent text.
    SetVarElementInt(INT, 0, 9);
    EXPECT_EQ(Run({Out(INT), crc}), 0);
    EXPECT_EQ(GetVarElementInt(INT, 0), 0);
    ExpectNoReport();
    // A text output is reported by 101140 and requests a quit, yet the command itself returns 0.
    EXPECT_EQ(Run({Out(TEXT), crc, {3, 1, 0, ExprCode().Text("x")}}), 0);
    EXPECT_EQ(ScriptWorld::LastError(), 101140);
    EXPECT_EQ(g_quitRequested.load(), 1);
}

}  // namespace
