// The real program, many copies at once: the headless backend's virtual clock must make a run's timing
// depend on the game only. Each case starts the same project in several child processes side by side
// (each in its own game folder, so the machine is loaded while they run) and expects the same "clock"
// line in every run report, with no grace of real time used.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/config_writers.h"
#include "tests/support/game_folder.h"
#include "tests/support/project_writer.h"
#include "tests/support/run_report.h"
#include "tests/support/script_assembler.h"

namespace {

constexpr int RUNS = 20;
constexpr int RUN_LIMIT_MS = 60000;

struct ClockCase {
    const char* name;
    void (*script)(ScriptAssembler& s);
    uint32_t engineThread;
    uint32_t sound;
    bool bootError;  // the run ends on an error dialog
    long atLeastMs;  // the clock at exit reaches at least this
};

void ExitAtOnce(ScriptAssembler& s) { s.Label("SYSTEM_START").Exit(); }
void NoStartLabel(ScriptAssembler& s) { s.Label("ELSEWHERE").Exit(); }
void UnknownCommand(ScriptAssembler& s) { s.Label("SYSTEM_START").Emit(24).Exit(); }
void WaitFiveSeconds(ScriptAssembler& s) { s.Label("SYSTEM_START").WaitMs(5000).Exit(); }

const ClockCase CASES[] = {
    {"ExitInTheFirstFrame", ExitAtOnce, 0, 1, false, 0},
    {"ExitInTheFirstFrameWithoutSound", ExitAtOnce, 0, 0, false, 0},
    {"ExitInTheFirstFrameOnTheEngineThread", ExitAtOnce, 1, 1, false, 0},
    {"BootErrorNoStartLabel", NoStartLabel, 0, 1, true, 0},
    {"BootErrorUnknownCommand", UnknownCommand, 0, 1, true, 0},
    {"BootErrorUnknownCommandOnTheEngineThread", UnknownCommand, 1, 1, true, 0},
    {"WaitFiveSeconds", WaitFiveSeconds, 0, 1, false, 5000},
    {"WaitFiveSecondsWithoutSound", WaitFiveSeconds, 0, 0, false, 5000},
    {"WaitFiveSecondsOnTheEngineThread", WaitFiveSeconds, 1, 1, false, 5000},
    {"WaitFiveSecondsOnTheEngineThreadWithoutSound", WaitFiveSeconds, 1, 0, false, 5000},
};

// One run's folder: the project, the program copy and where its report goes.
struct PreparedRun {
    GameFolder folder{false};
    std::string program, reportPath;
    int pid = -1, status = -2;
};

void Prepare(PreparedRun& run, const ClockCase& c)
{
    ScriptAssembler s;
    c.script(s);
    CompiledProject project;
    project.scripts.push_back(s.Build());
    for (LabelDef l : s.labels) project.labels.labels.push_back(l);
    project.list.entries.push_back({0, "start.txt"});
    WriteProject(run.folder, project);
    ProjectConfigFile config;
    config.engineThread = c.engineThread;
    config.sound = c.sound;
    WriteProjectConfig(run.folder, config);
    run.program = CopyProgramInto(run.folder, ORVANE_BINARY);
    run.reportPath = run.folder.native + "run_report.txt";
}

class HeadlessClockRuns : public ::testing::TestWithParam<ClockCase> {};

TEST_P(HeadlessClockRuns, EveryRunReportsTheSameClock)
{
    const ClockCase& c = GetParam();
    std::vector<std::unique_ptr<PreparedRun>> runs;
    for (int i = 0; i < RUNS; i++) {
        runs.push_back(std::make_unique<PreparedRun>());
        Prepare(*runs.back(), c);
    }
    // All started before any is awaited, so they compete for the processors. The single-instance lock
    // follows the project, so each run has a namespace of its own.
    for (size_t i = 0; i < runs.size(); i++) {
        setenv("ORVANE_HEADLESS_REPORT", runs[i]->reportPath.c_str(), 1);
        UseOwnInstanceNamespace(std::string("clock-") + c.name + "-" + std::to_string(i));
        runs[i]->pid = StartChild({runs[i]->program});
    }
    unsetenv("ORVANE_HEADLESS_REPORT");
    for (auto& run : runs) {
        if (run->pid > 0) run->status = WaitChild(run->pid, RUN_LIMIT_MS);
        if (run->status == -1) KillChild(run->pid);
    }

    std::vector<long> clocks;
    for (size_t i = 0; i < runs.size(); i++) {
        SCOPED_TRACE("run " + std::to_string(i));
        ASSERT_EQ(runs[i]->status, 0) << "the run ended by itself";
        const RunReport report = ReadRunReport(runs[i]->reportPath);
        ASSERT_TRUE(report.complete) << "the run wrote its whole report";
        EXPECT_EQ(report.grace, 0) << "no grace of real time moved the clock";
        EXPECT_EQ(report.dialogs.size(), c.bootError ? 1u : 0u);
        EXPECT_GE(report.clock, c.atLeastMs);
        clocks.push_back(report.clock);
    }
    const std::vector<long> same(clocks.size(), clocks[0]);
    EXPECT_EQ(clocks, same) << "the clock at exit of each run";
    std::printf("%s: clock %ld at the first run's exit\n", c.name, clocks[0]);
}

INSTANTIATE_TEST_SUITE_P(Cases, HeadlessClockRuns, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<ClockCase>& info) { return std::string(info.param.name); });

}  // namespace
