// Two runs of the real program on one generated game. The first shows a picture on a layer, saves an
// integer, a text array and that layer into "save01" and ends when the window closes after the captured
// frame. The second starts without the picture: it makes a 1 x 1 layer of that name, loads the three
// slots and reads the values and the layer's size and pixels back; when all match it only waits for the
// captured frame, else it first waits a long time on the virtual clock. The run report's clock tells the
// two apart, and the captured frames show the same picture where the layer lies.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "graphics/image_decode.h"
#include "graphics/layer.h"
#include "tests/support/config_writers.h"
#include "tests/support/game_folder.h"
#include "tests/support/game_pictures.h"
#include "tests/support/image_writers.h"
#include "tests/support/program_run.h"
#include "tests/support/project_writer.h"
#include "tests/support/script_assembler.h"

namespace {

constexpr int64_t MISMATCH_WAIT_MS = 20000;
constexpr int PIC_W = 8, PIC_H = 6;
constexpr uint16_t NUMBER = 1000, TEXTS = 1001, WIDTH = 1002, HEIGHT = 1003, PIXEL_A = 1004, PIXEL_B = 1005,
                   MATCHED = 1006;
const std::string TEXT_VALUE = "ソフト save";

InitialValue Declared(uint16_t id, uint8_t type, std::vector<uint32_t> dims = {}, const std::string& text = "")
{
    InitialValue v;
    v.id = id;
    v.type = type;
    v.dims = std::move(dims);
    v.intValue = -2;
    if (type == 3) v.text = ExprCode().Text(text);
    return v;
}

struct GameRun : ProgramResult {
    explicit GameRun(ProgramResult run) : ProgramResult(std::move(run)) {}
    PpmFrame frame;
};

// A run of the game in the folder, with present 2 captured, read and removed again (an earlier run's
// report is removed before the run).
GameRun RunGame(GameFolder& folder, const ScriptAssembler& s, std::vector<InitialValue> values)
{
    CompiledProject project = OneScriptProject(s);
    for (InitialValue& v : values) project.initialValues.push_back(std::move(v));
    WriteProject(folder, project);
    WriteProjectConfig(folder, ProjectConfigFile{});
    std::filesystem::remove(folder.native + "run_report.txt");
    ProgramRun run;
    run.program = ORVANE_BINARY;
    run.tag = "savedata";
    run.limitMs = 60000;
    run.capture = "frame";
    run.captureAt = "2";
    GameRun result(RunProgram(folder, run));
    EXPECT_TRUE(result.Frame(2, &result.frame));
    std::filesystem::remove(folder.native + "frame2.ppm");
    return result;
}

// The texts of the run's error dialogs (the window's close confirmation is no error).
std::string ErrorDialogs(const GameRun& run)
{
    std::string texts;
    for (const ReportedDialog& d : run.report.dialogs)
        if (d.kind == "error") texts += d.text + "\n";
    return texts;
}

void WaitForever(ScriptAssembler& s)
{
    s.Loop(-1).Wait(1).EndLoop();
}

int64_t ColourAt(const LayerRecord& layer, int x, int y)
{
    const uint8_t* p = PictureBytes(layer, x, y);
    return p[0] + p[1] * 256 + p[2] * 65536;
}

TEST(SaveDataEndToEndTest, ASecondRunLoadsWhatTheFirstSaved)
{
    GameFolder folder(false);
    PngImage png;
    png.width = PIC_W;
    png.height = PIC_H;
    for (int i = 0; i < PIC_W * PIC_H; i++) png.data.insert(png.data.end(), {uint8_t(30 * i), uint8_t(250 - i), 90});
    folder.Write("p.png", BuildPng(png));
    PngImage small;
    small.width = small.height = 1;
    small.data = {1, 2, 3};
    folder.Write("small.png", BuildPng(small));
    LayerRecord picture;
    ASSERT_EQ(LoadGamePicture(folder, "p.png", &picture), 0);

    ScriptAssembler first;
    first.Label("SYSTEM_START");
    first.Emit(1, {TextArg(0, "pic"), TextArg(29, "p.png"), IntArg(7, 1)});
    first.Emit(69, {IntArg(1, 1), ExprArg(2, ExprCode().Var(NUMBER))});
    first.Emit(69, {IntArg(1, 2), ExprArg(2, ExprCode().Out(TEXTS))});
    first.Emit(69, {IntArg(1, 3), TextArg(3, "pic"), TextArg(0, "save01")});
    WaitForever(first);
    InitialValue number = Declared(NUMBER, 1);
    number.intValue = 4242;
    const GameRun saved = RunGame(folder, first, {number, Declared(TEXTS, 3, {3}, TEXT_VALUE)});
    EXPECT_EQ(saved.status, 0);
    EXPECT_EQ(ErrorDialogs(saved), "");
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder.native + "save")) names.push_back(e.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"save01.sd"});

    ScriptAssembler second;
    second.Label("SYSTEM_START");
    second.Emit(1, {TextArg(0, "pic"), TextArg(29, "small.png"), IntArg(7, 5)});
    second.Emit(40, {TextArg(0, "save01"), IntArg(1, 1), ExprArg(2, ExprCode().Var(NUMBER))});
    second.Emit(40, {TextArg(0, "save01"), IntArg(1, 2), ExprArg(2, ExprCode().Out(TEXTS))});
    second.Emit(40, {TextArg(0, "save01"), IntArg(1, 3), TextArg(3, "pic")});
    second.Emit(4, {TextArg(0, "pic"), ExprArg(19, ExprCode().Out(WIDTH)), IntArg(12, 1)});
    second.Emit(4, {TextArg(0, "pic"), ExprArg(19, ExprCode().Out(HEIGHT)), IntArg(13, 1)});
    second.Emit(4, {TextArg(0, "pic"), ExprArg(19, ExprCode().Out(PIXEL_A)), IntArg(17, 1), IntArg(20, 1), IntArg(21, 2)});
    second.Emit(4, {TextArg(0, "pic"), ExprArg(19, ExprCode().Out(PIXEL_B)), IntArg(17, 1), IntArg(20, PIC_W - 1),
                    IntArg(21, PIC_H - 1)});
    const std::vector<ExprCode> conditions = {
        ExprCode().Var(NUMBER).Num(4242).Op('='),
        ExprCode().Then(ArrayElement(TEXTS, {0})).Text(TEXT_VALUE).Op('='),
        ExprCode().Then(ArrayElement(TEXTS, {2})).Text(TEXT_VALUE).Op('='),
        ExprCode().Var(WIDTH).Num(PIC_W).Op('='),
        ExprCode().Var(HEIGHT).Num(PIC_H).Op('='),
        ExprCode().Var(PIXEL_A).Num(ColourAt(picture, 1, 2)).Op('='),
        ExprCode().Var(PIXEL_B).Num(ColourAt(picture, PIC_W - 1, PIC_H - 1)).Op('='),
    };
    for (const ExprCode& c : conditions) second.If(c);
    second.Set(MATCHED, 1);
    for (size_t n = 0; n < conditions.size(); n++) second.EndIf();
    second.If(ExprCode().Var(MATCHED).Num(0).Op('='));
    second.WaitMs(MISMATCH_WAIT_MS);
    second.EndIf();
    WaitForever(second);
    InitialValue matched = Declared(MATCHED, 1);
    matched.intValue = 0;
    const GameRun loaded = RunGame(folder, second,
                               {Declared(NUMBER, 1), Declared(TEXTS, 3, {3}), Declared(WIDTH, 1), Declared(HEIGHT, 1),
                                Declared(PIXEL_A, 1), Declared(PIXEL_B, 1), matched});
    EXPECT_EQ(loaded.status, 0);
    ASSERT_GE(loaded.report.clock, 0) << "the run wrote its report";
    EXPECT_LT(loaded.report.clock, MISMATCH_WAIT_MS) << "a value or pixel loaded differs";
    EXPECT_EQ(ErrorDialogs(loaded), "");
    names.clear();
    for (const auto& e : std::filesystem::directory_iterator(folder.native + "save")) names.push_back(e.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"save01.sd"});

    // The frames: the picture where the layer lies, in both runs alike.
    ASSERT_GE(saved.frame.width, PIC_W);
    ASSERT_EQ(loaded.frame.width, saved.frame.width);
    ASSERT_EQ(loaded.frame.height, saved.frame.height);
    for (int y = 0; y < PIC_H; y++)
        for (int x = 0; x < PIC_W; x++) {
            const size_t at = (size_t(y) * size_t(saved.frame.width) + size_t(x)) * 3;
            const uint8_t* s = saved.frame.rgb.data() + at;
            const uint8_t* l = loaded.frame.rgb.data() + at;
            const uint8_t* p = PictureBytes(picture, x, y);
            EXPECT_TRUE(s[0] == p[2] && s[1] == p[1] && s[2] == p[0]) << "the first frame shows the picture at " << x << ", " << y;
            EXPECT_TRUE(l[0] == s[0] && l[1] == s[1] && l[2] == s[2]) << "the frames differ at " << x << ", " << y;
        }
    FreeGifFrames(&picture);
}

}  // namespace
