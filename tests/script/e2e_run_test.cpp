// The real program on a generated game: the script counts frames in a loop with one-frame waits and
// ends the run with the end command; the headless backend's run report says how many frames were
// presented, how far the virtual clock went and what would have been started.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/support/child_process.h"
#include "tests/support/config_writers.h"
#include "tests/support/game_folder.h"
#include "tests/support/project_writer.h"
#include "tests/support/script_assembler.h"

namespace {

constexpr int LOOPS = 30;

struct RunReport {
    long clock = -1, presents = -1, spawns = -1;
    std::vector<std::string> spawned;
};

RunReport ReadReport(const std::string& path)
{
    RunReport r;
    std::ifstream in(path);
    std::string key;
    in >> key >> r.clock >> key >> r.presents >> key >> r.spawns;
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) r.spawned.push_back(line);
    return r;
}

// Runs the program on a project whose script waits LOOPS single frames, then ends (with the restart
// parameter when given). The exit status, and the report.
int RunCountingGame(int restart, RunReport* report)
{
    GameFolder folder(false);
    CompiledProject project;
    ScriptAssembler s;
    s.Label("SYSTEM_START").Loop(LOOPS).Add(1000, 1).Wait(1).EndLoop();
    if (restart < 0) s.Exit();
    else s.Exit(restart);
    project.scripts.push_back(s.Build());
    for (LabelDef l : s.labels) project.labels.labels.push_back(l);
    project.list.entries.push_back({0, "start.txt"});
    InitialValue counter;
    counter.id = 1000;
    project.initialValues.push_back(counter);
    WriteProject(folder, project);
    WriteProjectConfig(folder, ProjectConfigFile{});
    const std::string program = CopyProgramInto(folder, ORVANE_BINARY);
    const std::string reportPath = folder.native + "run_report.txt";
    setenv("ORVANE_HEADLESS_REPORT", reportPath.c_str(), 1);
    UseOwnInstanceNamespace("e2e" + std::to_string(restart));
    const int pid = StartChild({program});
    const int status = pid > 0 ? WaitChild(pid, 60000) : -2;
    if (status == -1) KillChild(pid);
    unsetenv("ORVANE_HEADLESS_REPORT");
    *report = ReadReport(reportPath);
    return status;
}

TEST(EndToEndTest, CountingScriptEndsTheRunWithoutRestart)
{
    RunReport report;
    EXPECT_EQ(RunCountingGame(-1, &report), 0);
    ASSERT_GE(report.clock, 0) << "the run wrote its report";
    EXPECT_EQ(report.spawns, 0) << "no restart";
    // Only frames with changes are presented; the window showed at least its first.
    EXPECT_GE(report.presents, 1);
    std::printf("frames presented %ld, virtual clock at exit %ld ms\n", report.presents, report.clock);
}

TEST(EndToEndTest, EndWithRestartAsksForARestart)
{
    RunReport report;
    EXPECT_EQ(RunCountingGame(1, &report), 0);
    ASSERT_EQ(report.spawns, 1);
    ASSERT_EQ(report.spawned.size(), 1u);
    EXPECT_NE(report.spawned[0].find("orvane"), std::string::npos) << report.spawned[0];
}

}  // namespace
