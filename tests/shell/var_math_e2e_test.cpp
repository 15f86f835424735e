// The real program on a generated game, headless, in a locale with a decimal comma: the script runs rows
// of the variable edit and information commands, the math command (three draws of 1..6 and one of
// 0..2^32 - 1) and the projection, compares each result with the value computed here, and ends at once
// when all match, else after a long wait on the virtual clock; the run report's clock tells the two
// apart. A second run captures a frame that shows a sprite at the projection's (F[31], F[32]).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

#include "tests/support/config_writers.h"
#include "tests/support/decimal_comma_locale.h"
#include "tests/support/game_folder.h"
#include "tests/support/image_writers.h"
#include "tests/support/program_run.h"
#include "tests/support/projection_reference.h"
#include "tests/support/project_writer.h"
#include "tests/support/script_assembler.h"

namespace {

// This wait is what separates the outcomes: a run whose checks all hold exits after a few frames,
// far below it, and any other run goes past it.
constexpr int64_t MISMATCH_WAIT_MS = 20000;
constexpr uint8_t VAR_EDIT = 84, VAR_QUERY = 85, MATH = 46, PROJECTION = 47, LAYER = 1;
// The seed start-up gives the generator: the headless clock when the engine tables are made.
constexpr uint32_t START_SEED = 0;
constexpr int SPRITE_SIDE = 4;

// The prefix follows the declared type: I_ is type 1 (integer), R_ type 2 (real), T_ type 3
// (text). The ids run on from 1000 in this order.
enum : uint16_t {
    T_NUMBER = 1000, R_NUMBER, R_HALF, T_HALF, T_HEX, I_HEX, T_ABC, T_CUT, T_REMOVED, T_A1, T_FULL, T_LETTERS,
    T_UPPER, I_ARRAY, T_MIXED, I_COUNT, I_FIVES, I_FOUND, R_ROOT, R_SINE, I_CRC, I_DRAW1, I_DRAW2, I_DRAW3,
    I_WIDE, I_A, R_F, LAST_VAR
};

AsmArg Ref(uint8_t param, uint16_t var) { return ExprArg(param, ExprCode().Var(var)); }

// One comparison for the script. The kind is handed to the script's If: 2 where reals are
// compared, 1 for integers and texts.
struct Check {
    ExprCode condition;
    uint8_t kind;
};

// The same inputs feed the reference computed here and the script's arrays, so both sides start
// from equal numbers. Each F value is a multiple of 0.25, which a double holds exactly.
ProjectionInputs Projection()
{
    ProjectionInputs in;
    const int64_t a[8] = {0, 1, 0, 0, 1, 640, 480, 0};
    const double f[28] = {0,    0,     0,     10.5,  -4.25, 12.5, 30.25, -20.5, 3.75,  7.5,
                          -2.25, 5.5,  6.5,   40.75, -30.5, 1.25, 80.5,  60.25, 12.5,  -8.75,
                          110.5, 95.25, 3.5,  -1.5,  2.25,  4.75, -3.25, -6.5};
    for (int k = 0; k < 8; k++) in.A[k] = a[k];
    for (int k = 0; k < 28; k++) in.F[k] = f[k];
    return in;
}

// WriteGame fills both: the folder with the project and its picture, and `projected` with the
// reference's four results, which the sprite test needs for its position.
struct Game {
    GameFolder folder{false};
    double projected[4] = {};
};

void Declare(CompiledProject& project, uint16_t id, uint8_t type, std::vector<uint32_t> dims = {},
             const std::string& text = "", double real = 0)
{
    InitialValue v;
    v.id = id;
    v.type = type;
    v.dims = std::move(dims);
    v.realValue = real;
    // Only a text variable gets a start expression; `real` is stored whatever the type and stays 0
    // unless given.
    if (type == 3) v.text = ExprCode().Text(text);
    project.initialValues.push_back(v);
}

// Builds one script in three parts: it sets the arrays, runs the commands, then tests the results
// in nested Ifs. The expected values are computed here and written into the script as constants,
// so the program itself decides whether they match.
void WriteGame(Game& game)
{
    CompiledProject project;
    for (uint16_t id : {R_NUMBER, R_ROOT, R_SINE}) Declare(project, id, 2);
    Declare(project, R_HALF, 2, {}, "", 1.5);
    for (uint16_t id : {I_HEX, I_COUNT, I_FOUND, I_CRC, I_DRAW1, I_DRAW2, I_DRAW3, I_WIDE}) Declare(project, id, 1);
    Declare(project, I_ARRAY, 1, {3});
    Declare(project, I_FIVES, 1, {3});
    Declare(project, I_A, 1, {8});
    // The inputs fill elements 0 to 27 and the results are read from 31 to 34, so 40 elements
    // cover both.
    Declare(project, R_F, 2, {40});
    const std::pair<uint16_t, const char*> texts[] = {
        {T_NUMBER, "12.5"}, {T_HEX, "0x1F"}, {T_ABC, "abcde"}, {T_A1, "A1"}, {T_LETTERS, "abｚ"},
        {T_MIXED, "aあ"},   {T_HALF, ""},    {T_CUT, ""},      {T_REMOVED, ""}, {T_FULL, ""}, {T_UPPER, ""},
    };
    for (const auto& t : texts) Declare(project, t.first, 3, {}, t.second);

    const ProjectionInputs in = Projection();
    ProjectionReference(in, game.projected);
    ScriptAssembler s;
    s.Label("SYSTEM_START");
    for (int k = 0; k < 3; k++) s.Set(ArrayElement(I_ARRAY, {k}), ExprCode().Num(10 * (k + 1)));
    for (int k = 0; k < 3; k++) s.Set(ArrayElement(I_FIVES, {k}), ExprCode().Num(k == 1 ? 7 : 5));
    for (int k = 0; k < 8; k++) s.Set(ArrayElement(I_A, {k}), ExprCode().Num(in.A[k]));
    for (int k = 0; k < 28; k++) s.Set(ArrayElement(R_F, {k}), ExprCode().Real(in.F[k]));
    // The text has a decimal point while the locale uses a comma; a conversion that followed the
    // locale would stop at 12.
    s.Emit(VAR_EDIT, {Ref(0, T_NUMBER), Ref(1, R_NUMBER), IntArg(6, 1)});
    // The way back: 1.5 must become "1.500000" with a point, not a comma.
    s.Emit(VAR_EDIT, {Ref(0, R_HALF), Ref(1, T_HALF), IntArg(6, 1)});
    s.Emit(VAR_EDIT, {Ref(0, T_HEX), Ref(1, I_HEX), IntArg(6, 1)});
    // Start 2 and length 3 in "abcde" give "bcd", so positions count from 1. The next command
    // removes the same stretch and leaves "ae".
    s.Emit(VAR_EDIT, {Ref(0, T_ABC), Ref(1, T_CUT), IntArg(3, 1), IntArg(4, 2), IntArg(5, 3)});
    s.Emit(VAR_EDIT, {Ref(0, T_ABC), Ref(1, T_REMOVED), IntArg(2, 1), IntArg(4, 2), IntArg(5, 3)});
    s.Emit(VAR_EDIT, {Ref(0, T_A1), Ref(1, T_FULL), IntArg(11, 1)});
    s.Emit(VAR_EDIT, {Ref(0, T_LETTERS), Ref(1, T_UPPER), IntArg(8, 1)});
    // Turns {10, 20, 30} into {10, 0, 20}: a zero goes in at index 1, the rest moves up and the
    // last value drops out.
    s.Emit(VAR_EDIT, {Ref(0, I_ARRAY), IntArg(14, 1)});
    // "aあ" is one single-byte and one double-byte character; the expected 2 counts characters, not
    // bytes.
    s.Emit(VAR_QUERY, {Ref(0, T_MIXED), Ref(1, I_COUNT), IntArg(13, 1)});
    s.Emit(VAR_QUERY, {Ref(0, I_FIVES), Ref(1, I_FOUND), IntArg(14, 1), IntArg(15, 5), IntArg(18, 1)});
    s.Emit(MATH, {Ref(0, R_ROOT), IntArg(14, 1), RealArg(1, 2.0)});
    s.Emit(MATH, {Ref(0, R_SINE), IntArg(4, 1), RealArg(1, 1.0)});
    // "123456789" is the customary check input of CRC-32; its result 3421780262 does not fit a
    // signed 32-bit integer, hence the Int64 constant below.
    s.Emit(MATH, {Ref(0, I_CRC), IntArg(21, 1), TextArg(3, "123456789")});
    for (uint16_t draw : {I_DRAW1, I_DRAW2, I_DRAW3})
        s.Emit(MATH, {Ref(0, draw), IntArg(20, 1), IntArg(1, 1), IntArg(2, 6)});
    // This draw comes after the three dice draws, and the expected values below take the
    // generator's numbers in the same order.
    s.Emit(MATH, {Ref(0, I_WIDE), IntArg(20, 1), IntArg(1, 0), IntArg(2, 4294967295)});
    s.Emit(PROJECTION, {Ref(0, I_A), Ref(1, R_F)});

    // Runs the same generator from the same seed in step with the script. Each command uses up one
    // number, so a draw added or moved in the script needs the same change here.
    std::mt19937 draws(START_SEED);
    // The volatile operands keep the compiler from working out the root and the sine at build
    // time; they come from the maths library at run time.
    volatile double two = 2.0, one = 1.0;
    const double root = std::sqrt(two), sine = std::sin(one);
    std::vector<Check> checks = {
        {ExprCode().Var(R_NUMBER).Real(12.5).Op('='), 2},
        {ExprCode().Var(T_HALF).Text("1.500000").Op('='), 1},
        {ExprCode().Var(I_HEX).Num(31).Op('='), 1},
        {ExprCode().Var(T_CUT).Text("bcd").Op('='), 1},
        {ExprCode().Var(T_REMOVED).Text("ae").Op('='), 1},
        {ExprCode().Var(T_FULL).Text("Ａ１").Op('='), 1},
        {ExprCode().Var(T_UPPER).Text("ABＺ").Op('='), 1},
        {ArrayElement(I_ARRAY, {0}).Num(10).Op('='), 1},
        {ArrayElement(I_ARRAY, {1}).Num(0).Op('='), 1},
        {ArrayElement(I_ARRAY, {2}).Num(20).Op('='), 1},
        {ExprCode().Var(I_COUNT).Num(2).Op('='), 1},
        {ExprCode().Var(I_FOUND).Num(2).Op('='), 1},
        {ExprCode().Var(R_ROOT).Real(root).Op('='), 2},
        {ExprCode().Var(R_SINE).Real(sine).Op('='), 2},
        {ExprCode().Var(I_CRC).Int64(3421780262).Op('='), 1},
    };
    // The range 1..6 maps a number to 1 + number % 6, so a raw 13 gives 2.
    for (uint16_t draw : {I_DRAW1, I_DRAW2, I_DRAW3})
        checks.push_back({ExprCode().Var(draw).Num(1 + int64_t(draws() % 6)).Op('='), 1});
    // The range 0..2^32 - 1 has 2^32 values, as many as the generator's output, so the number is
    // expected unchanged.
    checks.push_back({ExprCode().Var(I_WIDE).Int64(int64_t(draws())).Op('='), 1});
    for (int k = 0; k < 4; k++) checks.push_back({ArrayElement(R_F, {31 + k}).Real(game.projected[k]).Op('='), 2});

    // Every value matches: the sprite at the projected point, a few frames, the end.
    for (const Check& c : checks) s.If(c.condition, c.kind);
    AsmArg x = ExprArg(3, ArrayElement(R_F, {31})), y = ExprArg(4, ArrayElement(R_F, {32}));
    // The elements are reals, so the arguments take kind 2, like the real comparisons above.
    x.kind = y.kind = 2;
    s.Emit(LAYER, {TextArg(0, "sprite"), TextArg(29, "sprite.png"), IntArg(7, 1), x, y});
    // Keeps the program presenting for a few frames; the sprite test captures number 3.
    s.Wait(5);
    s.Exit();
    // Closes one level per check; the count must equal the number of Ifs opened above.
    for (size_t k = 0; k < checks.size(); k++) s.EndIf();
    // Reached only when some check failed, since the matching path has already exited.
    s.WaitMs(MISMATCH_WAIT_MS);
    s.Exit();
    project.scripts.push_back(s.Build());
    for (LabelDef l : s.labels) project.labels.labels.push_back(l);
    project.list.entries.push_back({0, "start.txt"});
    WriteProject(game.folder, project);
    WriteProjectConfig(game.folder, ProjectConfigFile{});
    PngImage sprite;
    sprite.width = sprite.height = SPRITE_SIDE;
    for (int i = 0; i < SPRITE_SIDE * SPRITE_SIDE; i++) sprite.data.insert(sprite.data.end(), {250, 20, 30});
    game.folder.Write("sprite.png", BuildPng(sprite));
}

// A run in the locale with a decimal comma, with the presents of the numbers `captureAt` captured as
// "frameN.ppm" when given.
ProgramResult RunGame(Game& game, const std::string& tag, const std::string& captureAt = "")
{
    ProgramRun run;
    run.program = ORVANE_BINARY;
    run.tag = "varmath" + tag;
    run.limitMs = 60000;
    // LC_ALL names the locale and LOCPATH says where its files are.
    run.environment = {{"LC_ALL", DECIMAL_COMMA_LOCALE}, {"LOCPATH", ORVANE_TEST_LOCPATH}};
    // With LOCPATH set, glibc's newlocale keeps the path list it splits (__argz_add_sep) when a library's
    // initialiser (p11-kit's, loaded with the system libraries) asks for a locale; the leak checker is
    // told so.
    run.leakRules = "leak:__argz_add_sep\n";
    // Without a list of presents nothing is captured, as in the run that only compares values.
    if (!captureAt.empty()) {
        run.capture = "frame";
        run.captureAt = captureAt;
    }
    ProgramResult result = RunProgram(game.folder, run);
    EXPECT_EQ(result.status, 0);
    return result;
}

TEST(VarMathEndToEndTest, TablesMatchInTheRealProgram)
{
    Game game;
    WriteGame(game);
    const RunReport run = RunGame(game, "check").report;
    // Must come before the next check: a negative clock would also be below the wait and look like
    // a match.
    ASSERT_GE(run.clock, 0) << "the run wrote its report";
    EXPECT_LT(run.clock, MISMATCH_WAIT_MS) << "some result differs from the test's value";
    // The streamed text is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(run.dialogs.empty()) << run.dialogs.front().text;
}

TEST(VarMathEndToEndTest, SpriteStandsWhereTheProjectionPutsIt)
{
    Game game;
    WriteGame(game);
    // The projection gives fractions and the sprite stands on whole pixels, with the fraction
    // dropped towards zero: 12.75 would give 12.
    const int x = int(std::trunc(game.projected[0])), y = int(std::trunc(game.projected[1]));
    // The strict bounds keep one pixel free on each side within 800 x 600, because the checks at
    // the end read the neighbours of the sprite.
    ASSERT_TRUE(x > 0 && y > 0 && x + SPRITE_SIDE < 800 && y + SPRITE_SIDE < 600) << x << ", " << y;
    const ProgramResult run = RunGame(game, "sprite", "3");
    EXPECT_LT(run.report.clock, MISMATCH_WAIT_MS);
    PpmFrame frame;
    ASSERT_TRUE(run.Frame(3, &frame));
    auto red = [&](int px, int py) { return frame.At(px, py)[0] == 250 && frame.At(px, py)[1] == 20; };
    for (int dy = 0; dy < SPRITE_SIDE; dy++)
        for (int dx = 0; dx < SPRITE_SIDE; dx++) EXPECT_TRUE(red(x + dx, y + dy)) << dx << ", " << dy;
    // With the full square red, the four pixels just outside it pin the position: a sprite one
    // pixel off or larger would colour one of them.
    EXPECT_FALSE(red(x - 1, y));
    EXPECT_FALSE(red(x + SPRITE_SIDE, y));
    EXPECT_FALSE(red(x, y - 1));
    EXPECT_FALSE(red(x, y + SPRITE_SIDE));
}

}  // namespace
