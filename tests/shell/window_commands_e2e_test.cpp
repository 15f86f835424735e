// The real program on a generated project whose script makes window 2 with a Japanese title and binds a
// layer folder holding a picture to it, moves it, changes its game and displayed sizes, retitles, hides,
// shows and raises it above all, shapes window 0 from a layer with a black hole, shows the tray icon with
// a layer, a tooltip and a menu path, queries each property and ends at once when all match (after a long
// wait otherwise). Headless, the run report's clock, window and tray lines and window 2's captured frames
// say what happened.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/text.h"
#include "tests/support/child_process.h"
#include "tests/support/config_writers.h"
#include "tests/support/error_text_writer.h"
#include "tests/support/game_folder.h"
#include "tests/support/image_writers.h"
#include "tests/support/ppm_frame.h"
#include "tests/support/project_writer.h"
#include "tests/support/run_report.h"
#include "tests/support/script_assembler.h"

namespace {

using C = ExprCode;
constexpr uint16_t PASSED = 1000, OUT = 1001, TEXT_OUT = 1002;
constexpr int FAIL_WAIT_FRAMES = 3000;
constexpr int MAIN_W = 320, MAIN_H = 240, PIC_W = 200, PIC_H = 150;
// The hole of window 0's shape: opaque black columns 100..219 of rows 80..159.
constexpr int HOLE_L = 100, HOLE_T = 80, HOLE_R = 220, HOLE_B = 160;
constexpr uint32_t BACKGROUND = 0x00C000;  // window 0's picture: green

uint32_t PictureAt(int x, int y) { return uint32_t(x) << 16 | uint32_t(y) << 8 | uint32_t((x * 3 + y) & 0xFF); }

Bytes Bmp(int w, int h, uint32_t (*at)(int, int))
{
    BmpImage image;
    image.width = w;
    image.height = h;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) image.pixels.push_back(0xFF000000u | at(x, y));
    return BuildBmp(image);
}

uint32_t ShapeAt(int x, int y)
{
    return x >= HOLE_L && x < HOLE_R && y >= HOLE_T && y < HOLE_B ? 0 : 0xFFFFFF;
}
uint32_t BackgroundAt(int, int) { return BACKGROUND; }
uint32_t IconAt(int x, int y) { return uint32_t(x * 16) << 16 | uint32_t(y * 16) << 8 | 0x40; }

int g_checks = 0;
// Each query's check sets its own bit of PASSED.
void Check(ScriptAssembler& s, const C& condition)
{
    s.Set(C().Var(PASSED), C(condition).Num(int64_t(1) << g_checks++).Op('*'), 1);
}

// Queries window n's property (the query's argument id) into OUT and checks it against `want`.
void Query(ScriptAssembler& s, int n, uint8_t id, int64_t want)
{
    s.Emit(90, {IntArg(0, n), ExprArg(1, C().Out(OUT)), IntArg(id, 1)});
    Check(s, C().Var(OUT).Num(want).Op('='));
}

// The game: it ends at once when every query matched, after a long wait otherwise.
ScriptAssembler Game()
{
    g_checks = 0;
    ScriptAssembler s;
    s.Label("SYSTEM_START");
    // Each window shows a folder of its own: window 0 "main/", window 2 "w2/".
    s.Emit(1, {TextArg(0, "main/"), IntArg(5, MAIN_W), IntArg(6, MAIN_H), IntArg(7, 1)});
    s.Emit(1, {TextArg(0, "main/bg"), TextArg(29, "bg.bmp"), IntArg(7, 1)});
    s.Emit(88, {IntArg(0, 0), TextArg(21, "main/")});
    s.Emit(1, {TextArg(0, "w2/"), IntArg(5, PIC_W), IntArg(6, PIC_H), IntArg(7, 2)});
    s.Emit(1, {TextArg(0, "w2/pic"), TextArg(29, "pic.bmp"), IntArg(7, 1)});
    s.Emit(1, {TextArg(0, "shape"), TextArg(29, "shape.bmp"), IntArg(7, 3), IntArg(1, 0)});
    s.Emit(1, {TextArg(0, "icon"), TextArg(29, "icon.bmp"), IntArg(7, 4), IntArg(1, 0)});
    s.Emit(88, {IntArg(0, 2), TextArg(1, "窓二"), IntArg(7, 160), IntArg(8, 120)});
    s.Emit(88, {IntArg(0, 2), IntArg(7, PIC_W), IntArg(8, PIC_H)});
    s.Emit(88, {IntArg(0, 2), IntArg(9, 2 * PIC_W)});
    s.Emit(88, {IntArg(0, 2), IntArg(10, PIC_H)});
    s.Emit(88, {IntArg(0, 2), TextArg(21, "w2/")});
    s.Emit(88, {IntArg(0, 2), IntArg(4, 300), IntArg(5, 200)});
    s.Emit(88, {IntArg(0, 2), TextArg(1, "二番目"), IntArg(3, 0)});
    s.Wait(1);
    s.Emit(88, {IntArg(0, 2), IntArg(3, 1), IntArg(6, 1)});
    s.Emit(88, {IntArg(0, 0), TextArg(23, "shape")});
    s.Emit(82, {IntArg(0, 1), TextArg(1, "ヒント"), TextArg(2, "icon"), TextArg(3, "traymenu")});
    s.Wait(3);
    Query(s, 2, 2, 1);             // exists
    Query(s, 2, 4, 1);             // visible
    Query(s, 2, 7, 300);           // left edge
    Query(s, 2, 8, 200);           // top edge
    Query(s, 2, 10, PIC_W);        // game size
    Query(s, 2, 11, PIC_H);
    Query(s, 2, 12, PIC_W);        // client size
    Query(s, 2, 13, PIC_H);
    Query(s, 2, 17, 0);            // not minimised
    Query(s, 0, 15, 0);            // not full screen
    Query(s, 3, 2, 0);             // window 3 does not exist
    s.Emit(90, {IntArg(0, 2), ExprArg(1, C().Out(TEXT_OUT)), IntArg(6, 1)});
    Check(s, C().Var(TEXT_OUT).Text("二番目").Op('='));
    s.If(C().Var(PASSED).Num((int64_t(1) << g_checks) - 1).Op('=')).Exit().EndIf();
    s.Wait(FAIL_WAIT_FRAMES).Exit();
    return s;
}

InitialValue Declared(uint16_t id, uint8_t type)
{
    InitialValue v;
    v.id = id;
    v.type = type;
    return v;
}

// The project in a fresh folder with a copy of the program; answers the program's path.
std::string WriteGame(GameFolder& folder)
{
    const ScriptAssembler s = Game();
    CompiledProject project;
    project.scripts.push_back(s.Build());
    for (LabelDef l : s.labels) project.labels.labels.push_back(l);
    project.list.entries.push_back({0, "start.txt"});
    project.initialValues = {Declared(PASSED, 1), Declared(OUT, 1), Declared(TEXT_OUT, 3)};
    WriteProject(folder, project);
    ProjectConfigFile config;
    config.width = MAIN_W;
    config.height = MAIN_H;
    config.sound = 0;
    config.title = "main";
    WriteProjectConfig(folder, config);
    // Error texts that name their codes, so that a dialog says which error it was.
    ErrorTextFile texts;
    for (int32_t code = 100000; code < 160020; code += 10) texts.records.push_back({code, "#" + std::to_string(code)});
    WriteErrorTextFile(folder, texts);
    folder.Write("pic.bmp", Bmp(PIC_W, PIC_H, PictureAt));
    folder.Write("bg.bmp", Bmp(MAIN_W, MAIN_H, BackgroundAt));
    folder.Write("shape.bmp", Bmp(MAIN_W, MAIN_H, ShapeAt));
    folder.Write("icon.bmp", Bmp(16, 16, IconAt));
    return CopyProgramInto(folder, ORVANE_BINARY);
}

bool Has(const std::vector<std::string>& lines, const std::string& text)
{
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

TEST(WindowCommandsRun, WindowTwoTheShapeTheTrayAndTheQueries)
{
    GameFolder folder{false};
    const std::string program = WriteGame(folder);
    const std::string reportPath = folder.native + "run_report.txt";
    const std::string capture = folder.native + "frame";
    setenv("ORVANE_HEADLESS_REPORT", reportPath.c_str(), 1);
    setenv("ORVANE_HEADLESS_CAPTURE", capture.c_str(), 1);
    // Window 0 never reaches its last number, so the script ends the run.
    setenv("ORVANE_HEADLESS_CAPTURE_AT", "1,2,3,4,5,6,7,8,100000", 1);
    UseOwnInstanceNamespace("window-commands-run");
    const int pid = StartChild({program});
    unsetenv("ORVANE_HEADLESS_REPORT");
    unsetenv("ORVANE_HEADLESS_CAPTURE");
    unsetenv("ORVANE_HEADLESS_CAPTURE_AT");
    ASSERT_GT(pid, 0);
    const int status = WaitChild(pid, 120000);
    if (status == -1) KillChild(pid);
    ASSERT_EQ(status, 0);
    const RunReport report = ReadRunReport(reportPath);
    ASSERT_TRUE(report.complete);
    EXPECT_TRUE(report.dialogs.empty()) << report.dialogs.front().text;
    EXPECT_LT(report.clock, 5000) << "a query did not match: the run waited";
    const std::vector<std::string>& ops = report.windowOps;
    EXPECT_TRUE(Has(ops, "_sub_2 create 160x120"));
    EXPECT_TRUE(Has(ops, "_sub_2 title \"" + TextCp932ToUtf8("窓二") + "\""));
    EXPECT_TRUE(Has(ops, "_sub_2 title \"" + TextCp932ToUtf8("二番目") + "\""));
    EXPECT_TRUE(Has(ops, "_sub_2 rect 300 200 "));
    EXPECT_TRUE(Has(ops, " 406 329")) << "the displayed width 400 with the frame";
    EXPECT_TRUE(Has(ops, "_sub_2 show 0"));
    EXPECT_TRUE(Has(ops, "_sub_2 show 1"));
    EXPECT_TRUE(Has(ops, "_sub_2 topmost 1"));
    EXPECT_TRUE(Has(ops, " shape 320")) << "window 0: one run a row, two beside the hole";
    EXPECT_TRUE(Has(ops, "tray add icon layer tip \"" + TextCp932ToUtf8("ヒント") + "\""));
    EXPECT_TRUE(Has(ops, "tray remove")) << "window 0 going takes the icon away";
    // Window 2's frames are captured at its size.
    PpmFrame frame, next;
    int last = 0;
    for (int n = 1; n <= 8; n++)
        if (ReadPpm(capture + "_sub_2_" + std::to_string(n) + ".ppm", &next)) frame = next, last = n;
    ASSERT_GT(last, 0) << "no frame of window 2 was captured";
    ASSERT_EQ(frame.width, PIC_W);
    ASSERT_EQ(frame.height, PIC_H);
}

}  // namespace
