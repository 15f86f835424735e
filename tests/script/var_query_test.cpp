// The variable information command: every question into integer, floating and text outputs, and the
// search.
#include <limits>

#include "tests/script/var_commands_fixture.h"

namespace {

using VarQueryTest = VarCommandsTest;

// Each case asks the same question three times, with an integer, a floating and a text output in
// turn. The two numeric outputs receive the same answer. The text output is refused with error
// 101140, yet the command still returns 0 and the old text stays.
TEST_F(VarQueryTest, EveryQuestionIntoEveryOutput)
{
    // Eight different sizes tell the size questions apart: question 5 reads the first (2),
    // question 11 the seventh (8) and question 12 the eighth (1). Question 4 gives the number of
    // dimensions, here 8.
    world.DeclareInt(OTHER + 1, {2, 3, 4, 5, 6, 7, 8, 1});
    SetVarElementString(TEXT, 0, "aあ");
    struct Case {
        int32_t subject;
        int question;
        int64_t answer;
    };
    const Case cases[] = {
        {TEXT, 2, 3},   {INT, 2, 1},         {REAL, 2, 2},       {UNDECLARED, 2, 0},  {TEXT, 3, 1},
        {TEXT, 4, 0},   {GRID, 4, 2},        {OTHER + 1, 4, 8},  {GRID, 5, 2},        {GRID, 6, 3},
        {GRID, 7, 0},   {OTHER + 1, 12, 1},  {OTHER + 1, 11, 8}, {OTHER + 1, 5, 2},   {INTS, 5, 3},
        {TEXT, 13, 2},  {UNDECLARED, 5, 0},  {UNDECLARED, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("question " + std::to_string(c.question) + " of " + std::to_string(c.subject));
        // No case has -7 as its answer, so an output left unwritten fails the check, also where
        // the answer is 0.
        SetVarElementInt(INT, 0, -7);
        SetVarElementFloat(REAL, 0, -7);
        // A later question given as well is ignored.
        EXPECT_EQ(Query({Var(0, c.subject), Var(1, INT), Int(uint8_t(c.question), 1), Int(14, 1)}), 0);
        EXPECT_EQ(GetVarElementInt(INT, 0), c.answer);
        EXPECT_EQ(Query({Var(0, c.subject), Var(1, REAL), Int(uint8_t(c.question), 1)}), 0);
        EXPECT_EQ(GetVarElementFloat(REAL, 0), double(c.answer));
        ExpectNoReport();
        SetVarElementString(DEST, 0, "old");
        EXPECT_EQ(Query({Var(0, c.subject), Var(1, DEST), Int(uint8_t(c.question), 1)}), 0);
        EXPECT_EQ(ScriptWorld::LastError(), 101140);
        EXPECT_EQ(Text(DEST), "old");
        // The refused text output above recorded an error, which has to go before the next case
        // checks that nothing was reported.
        ScriptWorld::ClearErrors();
    }
}

// Question 3 gives the width in bytes of the first character and question 13 the length in
// characters. A lone lead byte "\x82" counts as a two-byte character, so it has width 2 and length
// 1, and "a\x82" has length 2.
TEST_F(VarQueryTest, TextQuestions)
{
    struct Case {
        std::string text;
        int64_t width, length;
    };
    const Case cases[] = {
        {"aあ", 1, 2}, {"あa", 2, 2}, {"abc", 1, 3}, {"\x82", 2, 1}, {"a\x82", 1, 2}, {"ｱｲ", 1, 2},
    };
    for (const Case& c : cases) {
        SetVarElementString(TEXT, 0, c.text.c_str());
        EXPECT_EQ(Query({Var(0, TEXT), Var(1, INT), Int(3, 1)}), 0);
        EXPECT_EQ(GetVarElementInt(INT, 0), c.width) << c.text;
        EXPECT_EQ(Query({Var(0, TEXT), Var(1, INT), Int(13, 1)}), 0);
        EXPECT_EQ(GetVarElementInt(INT, 0), c.length) << c.text;
    }
    ExpectNoReport();
    // An empty text has no first character: 101450 with the command's and the parameter's names.
    SetVarElementString(TEXT, 0, "");
    // The 9 must survive the refused question, which shows that the output is not touched on
    // failure.
    SetVarElementInt(INT, 0, 9);
    EXPECT_EQ(Query({Var(0, TEXT), Var(1, INT), Int(3, 1)}), -1);
    EXPECT_EQ(LastReportText().find("#101450 varinfo charwidth") != std::string::npos, true) << LastReportText();
    EXPECT_EQ(g_quitRequested.load(), 1);
    EXPECT_EQ(GetVarElementInt(INT, 0), 9);
    ScriptWorld::ClearErrors();
    EXPECT_EQ(Query({Var(0, TEXT), Var(1, INT), Int(13, 1)}), 0);
    EXPECT_EQ(GetVarElementInt(INT, 0), 0);
    // Both questions on a subject that is not text: 108220.
    for (int q : {3, 13}) {
        // INT already holds 0 from the length question on the empty text, and it must still read 0
        // after each refusal.
        for (int32_t subject : {INT, REAL, UNDECLARED}) {
            ScriptWorld::ClearErrors();
            EXPECT_EQ(Query({Var(0, subject), Var(1, INT), Int(uint8_t(q), 1)}), -1);
            EXPECT_EQ(ScriptWorld::LastError(), 108220);
            EXPECT_EQ(GetVarElementInt(INT, 0), 0);
        }
    }
}

TEST_F(VarQueryTest, NothingAskedOrNoOutput)
{
    SetVarElementInt(INT, 0, 5);
    // Parameters 15 and 18 only describe a search. Without question 14 they ask nothing, so the
    // output keeps its 5.
    EXPECT_EQ(Query({Var(0, TEXT), Var(1, INT), Int(15, 1), Int(18, 1)}), 0);
    EXPECT_EQ(GetVarElementInt(INT, 0), 5);
    // Without parameter 1 nothing is stored, variable 0 included.
    world.DeclareInt(0);
    EXPECT_EQ(Query({Var(0, GRID), Int(4, 1)}), 0);
    EXPECT_EQ(g_variables[0].ints[0], 0);
    ExpectNoReport();
}

TEST_F(VarQueryTest, SearchTable)
{
    SetInts(INTS, {5, 7, 5});
    // The elements become 2.5, 2.0, 2.5 and "ab", "Ab", "". The 5 that occurs twice in INTS shows
    // where a search starts, and the two spellings show that letter case counts.
    for (int k = 0; k < 3; k++) {
        SetVarElementFloat(REALS, k, k == 1 ? 2.0 : 2.5);
        SetVarElementString(TEXTS, k, k == 1 ? "Ab" : k == 2 ? "" : "ab");
    }
    struct Case {
        int32_t subject;
        std::vector<ArgDef> key;  // 15..18
        int64_t answer;
    };
    // The low 32 bits of this start index are 1, and the search begins there: looking for 5 in {5,
    // 7, 5} gives 2, not 0.
    const int64_t big = (int64_t(1) << 32) + 1;
    // Parameter 15 is the integer key, 16 the floating one, 17 the text and 18 the start index. A
    // key of another type than the subject's is not used, so 15 = 2 does not find the 2.0 in
    // REALS. A start below 0 or past the end finds nothing. GRID is 2 x 3, but a start of 2
    // already gives -1, because only the first dimension is searched.
    const Case cases[] = {
        {INTS, {Int(15, 5)}, 0},
        {INTS, {Int(15, 5), Int(18, 1)}, 2},
        {INTS, {Int(15, 5), Int(18, 3)}, -1},
        {INTS, {Int(15, 9)}, -1},
        {INTS, {Int(15, 7), Int(18, -1)}, -1},
        {INTS, {Int(15, 7), Int(18, big)}, 1},
        {INTS, {Int(15, 5), Int(18, big)}, 2},
        {INTS, {}, -1},
        {INTS, {Int(16, 5)}, -1},
        {REALS, {Int(16, 2)}, 1},
        {REALS, {Int(15, 2)}, -1},
        {REALS, {}, -1},
        {TEXTS, {Str(17, "ab")}, 0},
        {TEXTS, {Str(17, "Ab")}, 1},
        {TEXTS, {Str(17, "AB")}, -1},
        {TEXTS, {}, 2},
        {TEXTS, {Str(17, "ab"), Int(18, 1)}, -1},
        {UNDECLARED, {Int(15, 0)}, 0},
        {INT, {Int(15, 0)}, -1},
        {GRID, {Int(15, 0), Int(18, 1)}, 1},
        {GRID, {Int(15, 0), Int(18, 2)}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("search of " + std::to_string(c.subject) + " row " + std::to_string(&c - cases));
        std::vector<ArgDef> args = {Var(0, c.subject), Var(1, INT), Int(14, 1)};
        args.insert(args.end(), c.key.begin(), c.key.end());
        // The output is filled before the search runs. In the row where INT is also the subject,
        // the search therefore sees 99 and does not find 0.
        SetVarElementInt(INT, 0, 99);
        EXPECT_EQ(Query(args), 0);
        EXPECT_EQ(GetVarElementInt(INT, 0), c.answer);
    }
    ExpectNoReport();
}

// Subjects whose element lies outside their variable, and ids past the table: they read as undeclared,
// in every operation of both commands.
TEST(VarCommandsOutsideTest, SubjectsOutsideTheTable)
{
    // With a table of 990 variables, id 995 lies past its end, while 901 lies inside it but is
    // never declared.
    ScriptWorld world(990);
    for (uint8_t slot : {SLOT_VAR_EDIT, SLOT_VAR_QUERY}) {
        const CommandDef& def = CanonicalCommandTable()[slot];
        world.DefineCommand(slot, def.name, def.params);
    }
    UseErrorTexts({{108200, "#108200"}, {108220, "#108220"}, {101450, "#101450"}});
    world.DeclareInt(900);
    constexpr uint16_t PAST = 995, UNUSED = 901;
    // Puts the subject and output variable 900 in front of the given parameters, and clears errors
    // and dialogs so that what is checked afterwards comes from this one call.
    auto run = [&](int (*command)(), uint16_t subject, std::vector<ArgDef> more) {
        more.insert(more.begin(), {ArgDef{0, 1, 0, ExprCode().Var(subject)}, ArgDef{1, 1, 0, ExprCode().Var(900)}});
        world.SetInstruction(more);
        ScriptWorld::ClearErrors();
        HeadlessClearDialogs();
        return command();
    };
    for (uint16_t subject : {PAST, UNUSED}) {
        for (int op : {2, 3, 7, 8, 9, 10, 11, 12}) {
            EXPECT_EQ(run(CmdVarEdit, subject, {{uint8_t(op), 1, 0, ExprCode().Num(1)}}), -1);
            EXPECT_EQ(ScriptWorld::LastError(), 108220);
        }
        EXPECT_EQ(run(CmdVarEdit, subject, {{6, 1, 0, ExprCode().Num(1)}}), -1);
        EXPECT_EQ(ScriptWorld::LastError(), 108200);
        // For these operations only the result and the single dialog are checked, not the error
        // number.
        for (int op : {13, 14, 15}) {
            EXPECT_EQ(run(CmdVarEdit, subject, {{uint8_t(op), 1, 0, ExprCode().Num(1)}}), -1);
            EXPECT_EQ(HeadlessDialogs().size(), 1u);
        }
        for (int q = 2; q <= 14; q++) {
            // The 77 shows that the 0 expected below was really stored. For question 14 that 0 is
            // an index, the same answer the search table has for an undeclared subject.
            g_variables[900].ints[0] = 77;
            const int result = run(CmdVarQuery, subject, {{uint8_t(q), 1, 0, ExprCode().Num(1)}});
            if (q == 3 || q == 13) {
                EXPECT_EQ(result, -1);
                EXPECT_EQ(ScriptWorld::LastError(), 108220);
            } else {
                EXPECT_EQ(result, 0);
                EXPECT_EQ(g_variables[900].ints[0], 0) << "question " << q;
            }
        }
    }
}

}  // namespace
