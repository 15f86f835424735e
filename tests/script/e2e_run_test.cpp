// The real program on a generated game: the script counts frames in a loop with one-frame waits and
// ends the run with the end command; the headless backend's run report says how many frames were
// presented, how far the virtual clock went and what would have been started.
#include <gtest/gtest.h>

#include <cstdio>
#include <utility>

#include "tests/support/config_writers.h"
#include "tests/support/game_folder.h"
#include "tests/support/program_run.h"
#include "tests/support/project_writer.h"
#include "tests/support/script_assembler.h"

namespace {

constexpr int LOOPS = 30;

// Runs the program on the project's script (one file, "start.txt"). The exit status, and the report
// (and the program's standard error when `errors` is given).
int RunScript(ScriptAssembler& s, const std::string& tag, RunReport* report, std::string* errors = nullptr)
{
    GameFolder folder(false);
    CompiledProject project = OneScriptProject(s);
    project.initialValues.push_back(DeclaredVariable(1000, 1));
    WriteProject(folder, project);
    WriteProjectConfig(folder, ProjectConfigFile{});
    ProgramRun run;
    run.program = ORVANE_BINARY;
    run.tag = "e2e" + tag;
    run.limitMs = 60000;
    run.keepErrors = errors != nullptr;
    ProgramResult result = RunProgram(folder, run);
    *report = std::move(result.report);
    if (errors) *errors = result.errors;
    return result.status;
}

// A script that waits LOOPS single frames, then ends (with the restart parameter when given).
int RunCountingGame(int restart, RunReport* report)
{
    ScriptAssembler s;
    s.Label("SYSTEM_START").Loop(LOOPS).Add(1000, 1).Wait(1).EndLoop();
    if (restart < 0) s.Exit();
    else s.Exit(restart);
    return RunScript(s, std::to_string(restart), report);
}

TEST(EndToEndTest, CountingScriptEndsTheRunWithoutRestart)
{
    RunReport report;
    EXPECT_EQ(RunCountingGame(-1, &report), 0);
    ASSERT_GE(report.clock, 0) << "the run wrote its report";
    EXPECT_TRUE(report.complete);
    EXPECT_TRUE(report.spawned.empty()) << "no restart";
    EXPECT_TRUE(report.dialogs.empty()) << "a clean run shows no dialog";
    // Only frames with changes are presented; the window showed at least its first.
    EXPECT_GE(report.presents, 1);
    std::printf("frames presented %ld, virtual clock at exit %ld ms\n", report.presents, report.clock);
}

TEST(EndToEndTest, EndWithRestartAsksForARestart)
{
    RunReport report;
    EXPECT_EQ(RunCountingGame(1, &report), 0);
    ASSERT_EQ(report.spawned.size(), 1u);
    EXPECT_NE(report.spawned[0].find("orvane"), std::string::npos) << report.spawned[0];
}

// A run that ends on a fatal error fails (exit status 1), lists the dialog in the report and writes the
// error on standard error as one line with the script's location.
TEST(EndToEndTest, AFatalErrorFailsTheRunAndIsWrittenOnStandardError)
{
    ScriptAssembler s;
    s.Label("SYSTEM_START").Emit(24).Exit();
    RunReport report;
    std::string errors;
    EXPECT_EQ(RunScript(s, "error", &report, &errors), 1);
    EXPECT_EQ(errors.rfind("orvane: start.txt:", 0), 0u) << errors;
    const size_t code = errors.find(": error 900050: ");
    ASSERT_NE(code, std::string::npos) << errors;
    EXPECT_EQ(errors.find('\n'), errors.size() - 1) << "one line: " << errors;
    EXPECT_EQ(errors.find("[場所]"), std::string::npos) << "no location prefix: " << errors;
    EXPECT_GT(errors.size(), code + 17) << "the code's text follows: " << errors;
    ASSERT_TRUE(report.complete);
    ASSERT_EQ(report.dialogs.size(), 1u);
    const ReportedDialog& d = report.dialogs[0];
    EXPECT_EQ(d.kind, "error");
    EXPECT_EQ(d.answer, "quit");
    EXPECT_FALSE(d.scripted);
    EXPECT_EQ(d.caption, "ORVANE Debug Info.");
    EXPECT_NE(d.text.find("start.txt"), std::string::npos) << d.text;
    EXPECT_NE(d.text.find("900050"), std::string::npos) << d.text;
}

}  // namespace
