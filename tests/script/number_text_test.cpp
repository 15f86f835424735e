// Number texts keep to the C locale whatever the process locale: the edit command's conversion and the
// expression machine's 's' and 'i', with LC_NUMERIC set to a locale with a decimal comma.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "script/expr.h"
#include "script/number_text.h"
#include "tests/script/var_commands_fixture.h"
#include "tests/support/decimal_comma_locale.h"

namespace {

// Sends numbers to text and back, through the edit command and through the expression machine,
// while the process locale writes a decimal comma, and expects the decimal point throughout. SetUp
// changes the locale only after the base fixture is ready, then prints 1.5 to prove that the comma
// is in force, since without it the tests would pass without showing anything. The locale belongs
// to the whole process, so TearDown sets LC_NUMERIC back to "C" for the tests that follow.
struct NumberTextTest : VarCommandsTest {
    void SetUp() override
    {
        VarCommandsTest::SetUp();
        ASSERT_TRUE(UseDecimalCommaLocale()) << DECIMAL_COMMA_LOCALE << " is missing: tools/setup.sh installs "
                                                "Debian's locales, from which the build compiles it";
        char probe[16];
        std::snprintf(probe, sizeof probe, "%.1f", 1.5);
        ASSERT_STREQ(probe, "1,5") << "the locale writes a decimal comma";
    }
    void TearDown() override { std::setlocale(LC_NUMERIC, "C"); }
};

struct TextRow {
    std::string text;
    bool number;  // false: 108210
    double value;
};

TEST_F(NumberTextTest, TextsReadByTheCLocale)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Reading stops at the second point of "1.2.3", a lone sign or point counts as 0, hexadecimal
    // is accepted, and 400 nines overflow to infinity. An exponent or a comma makes the text no
    // number at all.
    const TextRow rows[] = {
        {"12.5", true, 12.5},    {"1.5", true, 1.5},   {"-0.25", true, -0.25},   {"1.2.3", true, 1.2},
        {std::string(400, '9') + ".", true, inf},    {"1e5", false, 0},         {"1,5", false, 0},
        {"0x1F", true, 31},      {"42", true, 42},     {"-", true, 0},           {".", true, 0},
    };
    for (const TextRow& r : rows) {
        SCOPED_TRACE(r.text.substr(0, 20));
        SetVarElementString(TEXT, 0, r.text.c_str());
        // A refused text must leave the target alone, so those rows expect this 7 back.
        SetVarElementFloat(REAL, 0, 7);
        ScriptWorld::ClearErrors();
        EXPECT_EQ(Edit({Var(0, TEXT), Var(1, REAL), Int(6, 1)}), r.number ? 0 : -1);
        EXPECT_EQ(GetVarElementFloat(REAL, 0), r.number ? r.value : 7.0);
        // 'i' in floating and in integer arithmetic.
        ScriptWorld::ClearErrors();
        const ExprCode code = ExprCode().Text(r.text).Op('i');
        const double asReal = EvalExprFloat(code.data(), code.size());
        if (r.number) {
            EXPECT_EQ(asReal, r.value);
        }
        EXPECT_EQ(ScriptWorld::LastError(), r.number ? 0 : 108210);
        ScriptWorld::ClearErrors();
        const int64_t asInt = EvalExprInt(code.data(), code.size());
        if (r.number) {
            // Infinity has no integer value and reads as INT64_MIN; the others lose their
            // fraction, so 12.5 gives 12 and -0.25 gives 0.
            const int64_t want = std::isinf(r.value) ? std::numeric_limits<int64_t>::min() : int64_t(r.value);
            EXPECT_EQ(asInt, want);
        }
    }
}

TEST_F(NumberTextTest, NumbersWrittenByTheCLocale)
{
    const struct {
        double value;
        const char* text;
    } rows[] = {{1.5, "1.500000"}, {-0.0, "-0.000000"}, {12345.678901234, "12345.678901"},
                {std::numeric_limits<double>::infinity(), "inf"}, {-std::nan(""), "-nan"}};
    for (const auto& r : rows) {
        SetVarElementFloat(REAL, 0, r.value);
        EXPECT_EQ(Edit({Var(0, REAL), Var(1, TEXT), Int(6, 1)}), 0);
        EXPECT_EQ(Text(TEXT), r.text);
        char buffer[EXPR_TEXT_BYTES] = {};
        const ExprCode code = ExprCode().Real(r.value).Op('s');
        // The evaluator returns the length of the text it wrote, without the terminator.
        EXPECT_EQ(EvalExprStringFloatMath(buffer, code.data(), code.size()), int32_t(std::strlen(r.text)));
        EXPECT_STREQ(buffer, r.text);
    }
    // 1e308 whole, in the command and in the machine.
    SetVarElementFloat(REAL, 0, 1e308);
    EXPECT_EQ(Edit({Var(0, REAL), Var(1, TEXT), Int(6, 1)}), 0);
    // 1e308 has 309 digits before the point; the point and six decimals make 316. The negative
    // value below adds its sign for 317.
    EXPECT_EQ(Text(TEXT).size(), 316u);
    EXPECT_EQ(Text(TEXT).substr(0, 4), "1000");
    EXPECT_EQ(Text(TEXT).substr(309), ".000000");
    char buffer[EXPR_TEXT_BYTES] = {};
    const ExprCode big = ExprCode().Real(-1e308).Op('s');
    EXPECT_EQ(EvalExprStringFloatMath(buffer, big.data(), big.size()), 317);
    // Integers, in integer arithmetic.
    const ExprCode whole = ExprCode().Int64(std::numeric_limits<int64_t>::min()).Op('s');
    EvalExprStringIntMath(buffer, whole.data(), whole.size());
    // The smallest integer has no positive counterpart in 64 bits, so it shows that the digits are
    // not made by negating the value first.
    EXPECT_STREQ(buffer, "-9223372036854775808");
    ExpectNoReport();
}

}  // namespace
