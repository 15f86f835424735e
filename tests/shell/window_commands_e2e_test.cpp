// The real program headless on a generated project whose script makes window 2 with a Japanese title,
// moves it, sizes it, retitles, hides, shows and raises it above all, and shows the tray icon: the run
// report's window and tray lines say what the platform was asked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/text.h"
#include "tests/support/child_process.h"
#include "tests/support/config_writers.h"
#include "tests/support/game_folder.h"
#include "tests/support/project_writer.h"
#include "tests/support/run_report.h"
#include "tests/support/script_assembler.h"

namespace {

bool Has(const std::vector<std::string>& lines, const std::string& text)
{
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

TEST(WindowCommandsRun, WindowTwoAndTheTrayIcon)
{
    ScriptAssembler s;
    s.Label("SYSTEM_START")
        .Emit(88, {IntArg(0, 2), TextArg(1, "窓二"), IntArg(7, 160), IntArg(8, 120)})
        .Emit(88, {IntArg(0, 2), IntArg(4, 300), IntArg(5, 200)})
        .Emit(88, {IntArg(0, 2), TextArg(1, "二番目"), IntArg(3, 0)})
        .Emit(88, {IntArg(0, 2), IntArg(3, 1), IntArg(6, 1), IntArg(19, 2), IntArg(20, 100)})
        .Emit(82, {IntArg(0, 1), TextArg(1, "ヒント")})
        .Wait(2)
        .Exit();
    CompiledProject project;
    project.scripts.push_back(s.Build());
    for (LabelDef l : s.labels) project.labels.labels.push_back(l);
    project.list.entries.push_back({0, "start.txt"});
    GameFolder folder{false};
    WriteProject(folder, project);
    WriteProjectConfig(folder, ProjectConfigFile{});
    const std::string program = CopyProgramInto(folder, ORVANE_BINARY);
    const std::string reportPath = folder.native + "run_report.txt";
    setenv("ORVANE_HEADLESS_REPORT", reportPath.c_str(), 1);
    UseOwnInstanceNamespace("window-commands-run");
    int pid = StartChild({program});
    unsetenv("ORVANE_HEADLESS_REPORT");
    ASSERT_GT(pid, 0);
    int status = WaitChild(pid, 60000);
    if (status == -1) KillChild(pid);
    ASSERT_EQ(status, 0);
    const RunReport report = ReadRunReport(reportPath);
    ASSERT_TRUE(report.complete);
    EXPECT_TRUE(report.dialogs.empty());
    EXPECT_GE(report.clock, 0);
    const std::vector<std::string>& ops = report.windowOps;
    EXPECT_TRUE(Has(ops, "_sub_2 create 160x120"));
    EXPECT_TRUE(Has(ops, "_sub_2 title \"" + TextCp932ToUtf8("窓二") + "\""));
    EXPECT_TRUE(Has(ops, "_sub_2 rect 300 200 "));
    EXPECT_TRUE(Has(ops, "_sub_2 title \"" + TextCp932ToUtf8("二番目") + "\""));
    EXPECT_TRUE(Has(ops, "_sub_2 show 0"));
    EXPECT_TRUE(Has(ops, "_sub_2 topmost 1"));
    EXPECT_TRUE(Has(ops, "_sub_2 flash 2 100"));
    EXPECT_TRUE(Has(ops, "tray add icon program tip \"" + TextCp932ToUtf8("ヒント") + "\""));
    EXPECT_TRUE(Has(ops, "tray remove")) << "window 0 going takes the icon away";
}

}  // namespace
