// The real program, many copies at once: the headless backend's virtual clock must make a run's timing
// depend on the game only. Each case starts the same project in several child processes side by side
// (each in its own game folder, so the machine is loaded while they run) and expects the same "clock"
// line in every run report, with no grace of real time used.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/config_writers.h"
#include "tests/support/game_folder.h"
#include "tests/support/program_run.h"
#include "tests/support/project_writer.h"
#include "tests/support/script_assembler.h"

namespace {

constexpr int RUNS = 20;
constexpr int RUN_LIMIT_MS = 60000;

struct ClockCase {
    const char* name;
    void (*script)(ScriptAssembler& s);
    uint32_t engineThread;
    uint32_t sound;
    bool bootError;  // the run ends on a fatal error dialog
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

// One run's folder with its project, and the run.
struct PreparedRun {
    GameFolder folder{false};
    ProgramRun run;
    int pid = -1;
};

void Prepare(PreparedRun& run, const ClockCase& c, const std::string& tag)
{
    ScriptAssembler s;
    c.script(s);
    WriteProject(run.folder, OneScriptProject(s));
    ProjectConfigFile config;
    config.engineThread = c.engineThread;
    config.sound = c.sound;
    WriteProjectConfig(run.folder, config);
    run.run.program = CopyProgramInto(run.folder, ORVANE_BINARY);
    run.run.tag = tag;
    run.run.limitMs = RUN_LIMIT_MS;
}

class HeadlessClockRuns : public ::testing::TestWithParam<ClockCase> {};

TEST_P(HeadlessClockRuns, EveryRunReportsTheSameClock)
{
    const ClockCase& c = GetParam();
    std::vector<std::unique_ptr<PreparedRun>> runs;
    // The single-instance lock follows the project, so each run has a namespace of its own.
    for (int i = 0; i < RUNS; i++) {
        runs.push_back(std::make_unique<PreparedRun>());
        Prepare(*runs.back(), c, std::string("clock-") + c.name + "-" + std::to_string(i));
    }
    // All started before any is awaited, so they compete for the processors.
    for (auto& run : runs) run->pid = StartProgram(run->folder, run->run);
    std::vector<ProgramResult> results;
    for (auto& run : runs) results.push_back(WaitProgram(run->folder, run->run, run->pid));

    std::vector<long> clocks;
    for (size_t i = 0; i < runs.size(); i++) {
        SCOPED_TRACE("run " + std::to_string(i));
        // A boot error is fatal: the run ends by itself with status 1.
        ASSERT_EQ(results[i].status, c.bootError ? 1 : 0) << "the run ended by itself";
        const RunReport& report = results[i].report;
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
