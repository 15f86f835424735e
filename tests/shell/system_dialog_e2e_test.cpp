// The real program, headless, on a generated game whose script shows a Yes/No/Cancel box (answered No
// from the scripted-input file) and a text-input dialog with a limit of 8 bytes ("テスト太郎" typed,
// "テスト太" stored), and ends at once when both results hold, after a long wait otherwise. The exit
// status and the run report's dialog lines say what happened.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/config_writers.h"
#include "tests/support/error_text_writer.h"
#include "tests/support/game_folder.h"
#include "tests/support/project_writer.h"
#include "tests/support/run_report.h"
#include "tests/support/script_assembler.h"

namespace {

using C = ExprCode;
constexpr uint16_t PASSED = 1000, BUTTON = 1001, TYPED = 1002, OK = 1003;
constexpr int FAIL_WAIT_FRAMES = 3000;
constexpr uint8_t SLOT_DIALOG = 10;

// Plain literals here are CP932; u8 ones UTF-8.
std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

ScriptAssembler Game()
{
    ScriptAssembler s;
    s.Label("SYSTEM_START");
    s.Wait(1);
    s.Emit(SLOT_DIALOG, {TextArg(0, "確認"), TextArg(1, "セーブしますか？"), IntArg(15, 1),
                         IntArg(18, 2), IntArg(19, 2), ExprArg(11, C().Out(BUTTON))});
    s.Emit(SLOT_DIALOG, {IntArg(16, 1), TextArg(0, "名前"), TextArg(1, "名前を入力してください"),
                         IntArg(17, 8), ExprArg(10, C().Out(TYPED)), ExprArg(11, C().Out(OK))});
    // Each check adds its own bit to PASSED.
    s.Set(C().Var(PASSED), C().Var(BUTTON).Num(2).Op('=').Num(1).Op('*'), 1);
    s.Set(C().Var(PASSED), C().Var(OK).Num(1).Op('=').Num(2).Op('*'), 1);
    s.Set(C().Var(PASSED), C().Var(TYPED).Text("テスト太").Op('=').Num(4).Op('*'), 1);
    s.If(C().Var(PASSED).Num(7).Op('=')).Exit().EndIf();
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

std::string WriteGame(GameFolder& folder)
{
    const ScriptAssembler s = Game();
    CompiledProject project;
    project.scripts.push_back(s.Build());
    for (LabelDef l : s.labels) project.labels.labels.push_back(l);
    project.list.entries.push_back({0, "start.txt"});
    project.initialValues = {Declared(PASSED, 1), Declared(BUTTON, 1), Declared(TYPED, 3), Declared(OK, 1)};
    WriteProject(folder, project);
    ProjectConfigFile config;
    config.width = 320;
    config.height = 240;
    config.sound = 0;
    config.title = "dialogs";
    WriteProjectConfig(folder, config);
    ErrorTextFile texts;
    for (int32_t code = 100000; code < 160020; code += 10) texts.records.push_back({code, "#" + std::to_string(code)});
    WriteErrorTextFile(folder, texts);
    return CopyProgramInto(folder, ORVANE_BINARY);
}

TEST(SystemDialogRun, AYesNoCancelBoxAnsweredNoAndTypedTextCutToTheLimit)
{
    GameFolder folder{false};
    const std::string program = WriteGame(folder);
    const std::string reportPath = folder.native + "run_report.txt";
    const std::string inputPath = folder.native + "input.txt";
    {
        std::ofstream input(inputPath);
        // The far line keeps the window open: after the last line the window would be asked to close.
        input << "answer 7\ntype " << U8(u8"テスト太郎") << "\nat 600000 move 1 1\n";
    }
    setenv("ORVANE_HEADLESS_REPORT", reportPath.c_str(), 1);
    setenv("ORVANE_HEADLESS_INPUT", inputPath.c_str(), 1);
    UseOwnInstanceNamespace("system-dialog-run");
    const int pid = StartChild({program});
    unsetenv("ORVANE_HEADLESS_REPORT");
    unsetenv("ORVANE_HEADLESS_INPUT");
    ASSERT_GT(pid, 0);
    const int status = WaitChild(pid, 120000);
    if (status == -1) KillChild(pid);
    ASSERT_EQ(status, 0);
    const RunReport report = ReadRunReport(reportPath);
    ASSERT_TRUE(report.complete);
    EXPECT_LT(report.clock, 5000) << "a result did not hold: the run waited";
    ASSERT_EQ(report.dialogs.size(), 2u);
    const ReportedDialog& box = report.dialogs[0];
    EXPECT_EQ(box.kind, "message-box");
    EXPECT_EQ(box.answer, "7");
    EXPECT_TRUE(box.scripted);
    EXPECT_EQ(box.caption, U8(u8"確認"));
    EXPECT_EQ(box.text, U8(u8"セーブしますか？"));
    EXPECT_EQ(box.buttons, "yes-no-cancel");
    EXPECT_EQ(box.defaultButton, 2);
    EXPECT_EQ(box.icon, 2);
    const ReportedDialog& input = report.dialogs[1];
    EXPECT_EQ(input.kind, "input");
    EXPECT_EQ(input.answer, "1");
    EXPECT_TRUE(input.scripted);
    EXPECT_EQ(input.caption, U8(u8"名前"));
    EXPECT_EQ(input.text, U8(u8"名前を入力してください"));
    EXPECT_EQ(input.defaultText, "");
    EXPECT_EQ(input.limit, 8);
    EXPECT_EQ(input.typed, U8(u8"テスト太"));
}

}  // namespace
