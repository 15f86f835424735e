// The variable edit command: number and text conversion, cut and remove, width and case forms, and the
// array operations.
#include <cmath>
#include <cstring>
#include <limits>

#include "tests/script/var_commands_fixture.h"

namespace {

// Drives the edit command through tables of inputs and checks the return value, the error code,
// and the variables afterwards. Parameter 0 names the subject and parameter 1 an optional
// destination; the other parameters choose operations or supply their numbers, and several
// operations can share one instruction. Without a destination the text operations work in place.
// Much of the checking concerns refusals, where the old contents must survive, so loops set the
// variables and clear the errors again before each run.
constexpr int64_t I64_MAX = std::numeric_limits<int64_t>::max();
constexpr int64_t I64_MIN = std::numeric_limits<int64_t>::min();

using VarEditTest = VarCommandsTest;

TEST_F(VarEditTest, NumbersBecomeTexts)
{
    // One double carries the value for both source types. A null text means the expected string is
    // too long to write out and is taken from snprintf instead.
    struct Case {
        int32_t from;
        double value;
        const char* text;
    };
    // -2.5e-7 rounds to zero at six decimals but keeps its minus sign, as does -0.0. The 1e308 row
    // has to stay last, because the size check after the loop reads the text it leaves behind.
    const Case cases[] = {
        {INT, -5, "-5"}, {INT, 0, "0"}, {REAL, 1.5, "1.500000"}, {REAL, -0.0, "-0.000000"},
        {REAL, -2.5e-7, "-0.000000"}, {REAL, 0.0000005, "0.000000"}, {REAL, 1e308, nullptr},
    };
    for (const Case& c : cases) {
        if (c.from == INT) SetVarElementInt(INT, 0, int64_t(c.value));
        else SetVarElementFloat(REAL, 0, c.value);
        EXPECT_EQ(Edit({Var(0, c.from), Var(1, TEXT), Int(6, 1)}), 0);
        char expected[400];
        std::snprintf(expected, sizeof expected, c.from == INT ? "%.0f" : "%f", c.value);
        EXPECT_EQ(Text(TEXT), c.text ? c.text : expected) << c.value;
    }
    // 309 digits, the point and six decimals make 316 characters.
    EXPECT_EQ(Text(TEXT).size(), 316u) << "1e308 whole";
    SetVarElementInt(INT, 0, I64_MIN);
    EXPECT_EQ(Edit({Var(0, INT), Var(1, TEXT), Int(6, 1)}), 0);
    EXPECT_EQ(Text(TEXT), "-9223372036854775808");
    ExpectNoReport();
}

TEST_F(VarEditTest, TextsBecomeNumbers)
{
    // code and result are separate because a conversion can fail without an error: "0x" alone and
    // a hex number of 17 digits return -1 and report nothing.
    struct Case {
        std::string text;
        int32_t code;  // the error, or 0
        int result;
        int64_t asInt;  // into the integer variable
        double asReal;  // into the floating variable
    };
    // 400 digits exceed the range of a double, so with a point added the text reads as infinity.
    const std::string many(400, '9');
    const double inf = std::numeric_limits<double>::infinity();
    // A text without a point goes through a 64-bit integer that stops at its limits, so
    // "99999999999999999999" gives 2^63 even in a double, not 1e20. With a point it is read as a
    // double, and infinity then becomes I64_MIN in an integer. Hex needs a lower-case "0x" and
    // stops at the first other character, so "0x1fzz" is 31, whereas a decimal text with letters,
    // such as "12ab", is refused. A second point or a later minus ends the number: "1.2.3" is 1.2
    // and "1-2" is 1.
    const Case cases[] = {
        {"0x1F", 0, 0, 31, 31.0},
        {"0xFFFFFFFFFFFFFFFF", 0, 0, -1, -1.0},
        {"0x1fzz", 0, 0, 31, 31.0},
        {"12.5", 0, 0, 12, 12.5},
        {"", 0, 0, 0, 0.0},
        {"1-2", 0, 0, 1, 1.0},
        {"-5", 0, 0, -5, -5.0},
        {"-", 0, 0, 0, 0.0},
        {".", 0, 0, 0, 0.0},
        {"1.2.3", 0, 0, 1, 1.2},
        {"-0.0", 0, 0, 0, -0.0},
        {"99999999999999999999", 0, 0, I64_MAX, 9223372036854775807.0},
        {"-99999999999999999999", 0, 0, I64_MIN, -9223372036854775808.0},
        {many + ".5", 0, 0, I64_MIN, inf},
        {"0." + std::string(400, '0') + "1", 0, 0, 0, 0.0},
        {"12ab", 108210, -1, 7, 7.0},
        {"0X1F", 108210, -1, 7, 7.0},
        {"1 2", 108210, -1, 7, 7.0},
        {"\x82\xA0", 108210, -1, 7, 7.0},
        {"1\x82", 108210, -1, 7, 7.0},
        {"0x", 0, -1, 7, 7.0},
        {"0x" + std::string(17, '1'), 0, -1, 7, 7.0},
    };
    for (const Case& c : cases) {
        for (int32_t to : {INT, REAL}) {
            SCOPED_TRACE(c.text.substr(0, 24) + (to == INT ? " into an integer" : " into a double"));
            // The 7 is what a refused conversion must leave in place, as the failing rows expect
            // for both types.
            SetVarElementInt(to, 0, 7);
            SetVarElementString(TEXT, 0, c.text.c_str());
            ScriptWorld::ClearErrors();
            EXPECT_EQ(Edit({Var(0, TEXT), Var(1, to), Int(6, 1)}), c.result);
            EXPECT_EQ(ScriptWorld::LastError(), c.code);
            if (to == INT) {
                EXPECT_EQ(GetVarElementInt(INT, 0), c.asInt);
            } else {
                const double got = GetVarElementFloat(REAL, 0);
                // Compared byte for byte, since == would accept 0.0 for the -0.0 that "-0.0" must
                // give.
                EXPECT_EQ(std::memcmp(&got, &c.asReal, sizeof got), 0) << got << " " << c.asReal;
            }
        }
    }
}

TEST_F(VarEditTest, ConvertNeedsOneTextSide)
{
    struct Case {
        int32_t from, to;
        // When false, parameter 1 is left out and `to` plays no part: converting needs a
        // destination, even for a subject that is a text.
        bool second;
    };
    // Exactly one side has to be a text. An undeclared destination counts as not being one, so a
    // number into it is refused too.
    const Case bad[] = {{TEXT, DEST, true}, {INT, REAL, true}, {INT, INT, true}, {INT, UNDECLARED, true},
                        {TEXT, TEXT, false}, {INT, TEXT, false}};
    for (const Case& c : bad) {
        ScriptWorld::ClearErrors();
        SetVarElementString(DEST, 0, "kept");
        std::vector<ArgDef> args = {Var(0, c.from), Int(6, 1)};
        if (c.second) args.push_back(Var(1, c.to));
        EXPECT_EQ(Edit(args), -1);
        EXPECT_EQ(ScriptWorld::LastError(), 108200);
        EXPECT_EQ(g_quitRequested.load(), 1);
        EXPECT_EQ(Text(DEST), "kept");
    }
    // An undeclared subject into a text: nothing happens.
    ScriptWorld::ClearErrors();
    EXPECT_EQ(Edit({Var(0, UNDECLARED), Var(1, DEST), Int(6, 1)}), 0);
    EXPECT_EQ(Text(DEST), "kept");
    ExpectNoReport();
}

// Positions count characters from 1, not bytes: in "aあb" the character at 3 is "b". A start below
// 1 is taken as 1, and a count of zero or less takes nothing. A span that runs past the end is
// refused, not shortened: start 4 with count 3 in "abcde" needs a sixth character. The start is
// checked first, so start 2 with count 0 in an empty text fails on the start, while start 1 is
// allowed there.
struct SpanCase {
    std::string text;
    int64_t start, count;  // -99: not given
    // Cut and remove share their rules but report them under codes of their own.
    int32_t cutError, removeError;
    std::string cut, removed;
};

// 'abcde', 'a', 'あ' and a lone lead byte (which is a character of its own before the terminator).
const SpanCase SPAN_CASES[] = {
    {"abcde", 2, 3, 0, 0, "bcd", "ae"},
    {"abcde", 0, 2, 0, 0, "ab", "cde"},
    {"abcde", 1, 2, 0, 0, "ab", "cde"},
    {"abcde", -5, 1, 0, 0, "a", "bcde"},
    {"abcde", 2, 0, 0, 0, "", "abcde"},
    {"abcde", 2, -3, 0, 0, "", "abcde"},
    {"abcde", -99, -99, 0, 0, "", "abcde"},
    {"abcde", 5, 1, 0, 0, "e", "abcd"},
    {"abcde", 6, 1, 120010, 120110, "", ""},
    {"abcde", I64_MAX, 1, 120010, 120110, "", ""},
    {"abcde", 4, 3, 120020, 120120, "", ""},
    {"abcde", 1, I64_MAX, 120020, 120120, "", ""},
    {"abcde", 1, 5, 0, 0, "abcde", ""},
    {"a", 1, 1, 0, 0, "a", ""},
    {"a", 2, 1, 120010, 120110, "", ""},
    {"a", 1, 2, 120020, 120120, "", ""},
    {"", 1, 1, 120020, 120120, "", ""},
    {"", 2, 0, 120010, 120110, "", ""},
    {"", 1, 0, 0, 0, "", ""},
    {"あ", 1, 1, 0, 0, "あ", ""},
    {"aあb", 2, 1, 0, 0, "あ", "ab"},
    {"aあb", 3, 1, 0, 0, "b", "aあ"},
    {"aあb", 4, 1, 120010, 120110, "", ""},
    {"あ", 2, 1, 120010, 120110, "", ""},
    {"\x82", 1, 1, 0, 0, "\x82", ""},
    {"\x82", 1, 2, 120020, 120120, "", ""},
    {"\x82", 2, 1, 120010, 120110, "", ""},
    {"a\x82", 2, 1, 0, 0, "\x82", "a"},
};

TEST_F(VarEditTest, CutAndRemoveTable)
{
    for (const SpanCase& c : SPAN_CASES) {
        // 3 cuts, leaving the span itself, and 2 removes, leaving the text around it, so one row
        // serves both.
        for (int op : {3, 2}) {
            for (bool second : {true, false}) {
                SCOPED_TRACE(c.text + (op == 3 ? " cut " : " remove ") + std::to_string(c.start) + " " +
                             std::to_string(c.count) + (second ? " into parameter 1" : " in place"));
                const int32_t error = op == 3 ? c.cutError : c.removeError;
                const std::string& want = op == 3 ? c.cut : c.removed;
                SetVarElementString(TEXT, 0, c.text.c_str());
                SetVarElementString(DEST, 0, "old");
                ScriptWorld::ClearErrors();
                std::vector<ArgDef> args = {Var(0, TEXT), Int(uint8_t(op), 1)};
                if (second) args.push_back(Var(1, DEST));
                // An omitted start or count differs from a zero passed in the instruction, so the
                // argument is not added at all.
                if (c.start != -99) args.push_back(Int(4, c.start));
                if (c.count != -99) args.push_back(Int(5, c.count));
                EXPECT_EQ(Edit(args), error ? -1 : 0);
                EXPECT_EQ(ScriptWorld::LastError(), error);
                // After a refusal nothing may have been written: the destination still reads
                // "old", or in place the subject still has its text.
                const std::string& target = error ? (second ? std::string("old") : c.text) : want;
                EXPECT_EQ(Text(second ? DEST : TEXT), target);
                if (second) {
                    EXPECT_EQ(Text(TEXT), c.text) << "the subject stays";
                }
            }
        }
    }
}

TEST_F(VarEditTest, TextOperationsNeedTexts)
{
    // Conversion is missing here because it wants exactly one text side, and 13 to 15 because they
    // work on arrays.
    for (int op : {2, 3, 7, 8, 9, 10, 11, 12}) {
        // Either side being a number or undeclared is enough for a refusal. The undeclared subject
        // differs from conversion, which passes over it without an error.
        for (auto sides : {std::pair{INT, DEST}, std::pair{TEXT, INT}, std::pair{UNDECLARED, DEST},
                           std::pair{TEXT, REAL}}) {
            SCOPED_TRACE("operation " + std::to_string(op));
            ScriptWorld::ClearErrors();
            SetVarElementString(DEST, 0, "old");
            SetVarElementString(TEXT, 0, "abc");
            // The count of 1 gives cut and remove something to do; without it they would take an
            // empty span.
            EXPECT_EQ(Edit({Var(0, sides.first), Var(1, sides.second), Int(uint8_t(op), 1), Int(5, 1)}), -1);
            EXPECT_EQ(ScriptWorld::LastError(), 108220);
            EXPECT_EQ(Text(DEST), "old");
            EXPECT_EQ(Text(TEXT), "abc");
        }
    }
}

TEST_F(VarEditTest, CaseAndWidthIntoParameterOneOrInPlace)
{
    struct Case {
        int op;
        std::string text, result;
    };
    // 7 and 9 change only single-byte letters, 8 and 10 only double-byte ones, Greek, Cyrillic and
    // Roman numerals included. The bytes 0x61 and 0x41 after 0x83 are second halves of characters
    // and must stay, although they look like 'a' and 'A'. A lone lead byte at the end is kept as
    // it is. Widening leaves the voiced mark a character of its own, so "ｶﾞ" becomes "カ゛" and not
    // "ガ", and narrowing leaves "ガ" alone.
    const Case cases[] = {
        {7, "abXyz\x83\x61\x83\x41ｚ", "ABXYZ\x83\x61\x83\x41ｚ"},
        {9, "ABxYZ\x83\x61\x83\x41Ｚ", "abxyz\x83\x61\x83\x41Ｚ"},
        {8, "abｚαжⅰ\x82", "ABＺΑЖⅠ\x82"},
        {10, "ABＺΑЖⅠ", "abｚαжⅰ"},
        {7, "a\x82", "A\x82"},
        {11, "A1", "\x82\x60\x82\x50"},
        {12, "\x82\x60\x82\x50", "A1"},
        {11, "ｶﾞ", "カ゛"},
        {12, "カ゛ガ￥", "ｶﾞガ￥"},
        {11, "a\x82", "ａ\x82"},
        {12, "\x82", "\x82"},
    };
    for (const Case& c : cases) {
        for (bool second : {true, false}) {
            SCOPED_TRACE("operation " + std::to_string(c.op) + (second ? " into parameter 1" : " in place"));
            // Set again for each run, because the in-place run overwrites the subject.
            SetVarElementString(TEXT, 0, c.text.c_str());
            SetVarElementString(DEST, 0, "old");
            std::vector<ArgDef> args = {Var(0, TEXT), Int(uint8_t(c.op), 1)};
            if (second) args.push_back(Var(1, DEST));
            EXPECT_EQ(Edit(args), 0);
            EXPECT_EQ(Text(second ? DEST : TEXT), c.result);
            if (second) {
                EXPECT_EQ(Text(TEXT), c.text);
            }
        }
    }
    ExpectNoReport();
}

TEST_F(VarEditTest, WidthOfLongTexts)
{
    std::string half;
    // Cycles through 0x21 to 0x7E, the printable ASCII characters without the space.
    for (int k = 0; k < 5000; k++) half.push_back(char(0x21 + k % 94));
    SetVarElementString(TEXT, 0, half.c_str());
    EXPECT_EQ(Edit({Var(0, TEXT), Var(1, DEST), Int(11, 1)}), 0);
    // Each single-byte character becomes a double-byte one, so 5000 bytes become 10000. Narrowing
    // them again must give back the same text, which also shows that these 94 characters map one
    // to one.
    EXPECT_EQ(Text(DEST).size(), 10000u);
    EXPECT_EQ(Edit({Var(0, DEST), Var(1, OTHER), Int(12, 1)}), 0);
    EXPECT_EQ(Text(OTHER), half);
    ExpectNoReport();
}

TEST_F(VarEditTest, OperationsOfOneInstructionRunInOrder)
{
    // 11 then 12 then 7: each reads the subject afresh and writes parameter 1.
    SetVarElementString(TEXT, 0, "ab");
    // Operation 11 puts "ａｂ" into DEST, then 7 starts from the untouched "ab" and replaces that
    // with "AB"; the widening is lost. In the in-place run below, 8 finds the "ａｂ" left by 11 and
    // makes it "ＡＢ".
    EXPECT_EQ(Edit({Var(0, TEXT), Var(1, DEST), Int(11, 1), Int(7, 1)}), 0);
    EXPECT_EQ(Text(DEST), "AB");
    // In place, each works on the result of the one before.
    EXPECT_EQ(Edit({Var(0, TEXT), Int(11, 1), Int(8, 1)}), 0);
    EXPECT_EQ(Text(TEXT), "ＡＢ");
}

TEST_F(VarEditTest, ArrayRows)
{
    struct Case {
        std::vector<int64_t> before;
        std::vector<ArgDef> ops;
        std::vector<int64_t> after;
    };
    // Inserting keeps the size: a zero goes in at the index and the last element drops out. An
    // index past the end is taken as the last one, so 7 acts like 2, and a negative one does
    // nothing. Deleting moves the rest down and fills the end with zero, but ignores an index past
    // the end. Its index is cut to 32 bits, so 2^32 + 1 deletes element 1; inserting at I64_MIN
    // does nothing, though its low 32 bits are zero. Resizing before inserting leaves room, so no
    // element is lost.
    const Case cases[] = {
        {{10, 20, 30}, {Int(14, 1)}, {10, 0, 20}},
        {{10, 20, 30}, {Int(14, 7)}, {10, 20, 0}},
        {{10, 20, 30}, {Int(14, 2)}, {10, 20, 0}},
        {{10, 20, 30}, {Int(14, 0)}, {0, 10, 20}},
        {{10, 20, 30}, {Int(14, -1)}, {10, 20, 30}},
        {{10, 20, 30}, {Int(14, I64_MIN)}, {10, 20, 30}},
        {{10, 20, 30}, {Int(15, 0)}, {20, 30, 0}},
        {{10, 20, 30}, {Int(15, 2)}, {10, 20, 0}},
        {{10, 20, 30}, {Int(15, 3)}, {10, 20, 30}},
        {{10, 20, 30}, {Int(15, -1)}, {10, 20, 30}},
        {{10, 20, 30}, {Int(15, (int64_t(1) << 32) + 1)}, {10, 30, 0}},
        {{10, 20, 30}, {Int(13, 3, 1)}, {10, 20, 30, 0, 0, 0}},
        {{10, 20, 30}, {Int(13, 2)}, {10, 20}},
        {{10, 20, 30}, {Int(13, 3)}, {10, 20, 30}},
        {{10, 20, 30}, {Int(13, 1, 1), Int(14, 1)}, {10, 0, 20, 30}},
        {{10, 20, 30}, {Int(14, 0), Int(15, 0)}, {10, 20, 0}},
    };
    for (const Case& c : cases) {
        // Earlier rows leave INTS at other lengths, and SetInts does not change the size.
        ResizeVarDim1(INTS, int32_t(c.before.size()));
        SetInts(INTS, c.before);
        std::vector<ArgDef> args = {Var(0, INTS)};
        args.insert(args.end(), c.ops.begin(), c.ops.end());
        EXPECT_EQ(Edit(args), 0);
        EXPECT_EQ(Ints(INTS), c.after);
    }
    ExpectNoReport();
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(VarEditTest, ArrayOperationsOnTextsAndDoubles)
{
    for (int k = 0; k < 3; k++) {
        SetVarElementString(TEXTS, k, std::string(1, char('a' + k)).c_str());
        SetVarElementFloat(REALS, k, 1.5 * (k + 1));
    }
    EXPECT_EQ(Edit({Var(0, TEXTS), Int(14, 0)}), 0);
    // The row is now "", "a", "b": the new element is an empty text and "c" has dropped out.
    EXPECT_EQ(Text(TEXTS, 0) + Text(TEXTS, 1) + Text(TEXTS, 2), "ab");
    EXPECT_EQ(Edit({Var(0, TEXTS), Int(15, 0)}), 0);
    EXPECT_EQ(Text(TEXTS, 0) + "|" + Text(TEXTS, 1) + "|" + Text(TEXTS, 2), "a|b|");
    // Deleting element 1 of 1.5, 3.0, 4.5 gives 1.5, 4.5, 0.0, and adding one to the size appends
    // another 0.0.
    EXPECT_EQ(Edit({Var(0, REALS), Int(15, 1), Int(13, 1, 1)}), 0);
    EXPECT_EQ(GetVarElementFloat(REALS, 0), 1.5);
    EXPECT_EQ(GetVarElementFloat(REALS, 1), 4.5);
    EXPECT_EQ(GetVarElementFloat(REALS, 2), 0.0);
    EXPECT_EQ(GetVarElementFloat(REALS, 3), 0.0);
    EXPECT_EQ(g_variables[REALS].elementCount, 4);
}

TEST_F(VarEditTest, ArrayBoxesAndLimits)
{
    // In the order of operations 13, 14 and 15, so that op - 13 picks the text.
    const char* NOT_1D[] = {
        "配列サイズを変更しようとしましたが、この変数は１次元配列ではありません。",
        "配列挿入処理をしようとしましたが、この変数は１次元配列ではありません。",
        "配列削除処理をしようとしましたが、この変数は１次元配列ではありません。",
    };
    // Two dimensions, none at all and no variable: each is refused with a box, but without an
    // error code or a request to quit.
    for (int32_t var : {GRID, INT, UNDECLARED}) {
        for (int op : {13, 14, 15}) {
            EXPECT_EQ(Edit({Var(0, var), Int(uint8_t(op), 1)}), -1);
            const std::vector<std::string> boxes = Boxes();
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0], NOT_1D[op - 13]);
            ExpectNoReport();
        }
    }
    EXPECT_EQ(Ints(GRID), std::vector<int64_t>(6, 0));
    SetInts(INTS, {1, 2, 3});
    // Size 0 and below: the box; above the limit: 101100 with it.
    for (int64_t size : {int64_t(0), int64_t(-4)}) {
        // A refused size ends the instruction, so the insertion that follows must not run. The
        // check for {1, 2, 3} further down would show a zero in front if it did.
        EXPECT_EQ(Edit({Var(0, INTS), Int(13, size), Int(14, 0)}), -1);
        EXPECT_EQ(Boxes(), std::vector<std::string>{"変更後の配列サイズが不正です。"});
        ExpectNoReport();
    }
    // Operator 2 takes the three away from the current three, which leaves size 0 and brings the
    // same kind of box.
    EXPECT_EQ(Edit({Var(0, INTS), Int(13, 3, 2)}), -1);
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Edit({Var(0, INTS), Int(13, 4000001), Int(14, 0)}), -1);
    EXPECT_EQ(ScriptWorld::LastError(), 101100);
    // The limit itself is filled into the error text. Unlike a size of zero or below, going over
    // it is a reported error that also requests quitting.
    EXPECT_NE(std::strstr(g_errorMessageText, "#101100 4000000"), nullptr);
    EXPECT_EQ(g_quitRequested.load(), 1);
    EXPECT_EQ(Ints(INTS), (std::vector<int64_t>{1, 2, 3}));
    ScriptWorld::ClearErrors();
    // Exactly 4000000 is still allowed, and growing keeps the existing elements.
    EXPECT_EQ(Edit({Var(0, INTS), Int(13, 4000000)}), 0);
    EXPECT_EQ(g_variables[INTS].elementCount, 4000000);
    EXPECT_EQ(GetVarElementInt(INTS, 2), 3);
    ExpectNoReport();
}

}  // namespace
