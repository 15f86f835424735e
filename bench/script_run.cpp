// Cost of running compiled script instructions: a 1,000,000-iteration loop of an assignment and the
// loop end, linked and run by the scheduler in one slice, beside the same loop in plain C++. Prints
// nanoseconds per instruction and the ratio script / plain C++, measured in this run.
#include <benchmark/benchmark.h>

#include "bench/ratio_reporter.h"
#include "core/errors.h"
#include "core/startup.h"
#include "shell/process_shell.h"
#include "script/project.h"
#include "script/variables.h"
#include "tests/support/project_world.h"

namespace {

constexpr int64_t ITERATIONS = 1000000;
constexpr uint16_t COUNTER = 1000;
// The loop command, the body's assignment and the loop end for every pass, then the end command.
constexpr double INSTRUCTIONS = 1.0 + 2.0 * ITERATIONS + 1.0;

ProjectWorld* World()
{
    static ProjectWorld* world = [] {
        auto* w = new ProjectWorld;
        ScriptAssembler s;
        s.Label("SYSTEM_START")
            .Loop(ITERATIONS)
            .Set(ExprCode().Var(COUNTER), ExprCode().Var(COUNTER).Num(1).Op('+'))
            .EndLoop()
            .Exit();
        w->AddScript(s);
        w->DeclareInt(COUNTER);
        if (w->Boot() != 0) std::fprintf(stderr, "the benchmark project did not boot\n");
        return w;
    }();
    return world;
}

void BM_ScriptLoop(benchmark::State& state)
{
    ProjectWorld* w = World();
    ScriptThread* main = w->Main();
    for (auto _ : state) {
        main->ip = int32_t(g_labelTable[0].ip);
        main->loopDepth = 0;
        g_quitRequested = 0;
        w->Pass();
    }
    if (GetVarElementInt(COUNTER, 0) < ITERATIONS) state.SkipWithError("the loop did not run");
    state.counters["ns_per_instruction"] =
        benchmark::Counter(INSTRUCTIONS * double(state.iterations()), benchmark::Counter::kIsRate |
                                                                       benchmark::Counter::kInvert);
}

void BM_PlainLoop(benchmark::State& state)
{
    for (auto _ : state) {
        int64_t counter = 0;
        for (int64_t i = 1; i <= ITERATIONS; i++) {
            counter = counter + 1;
            benchmark::DoNotOptimize(counter);
        }
    }
}

}  // namespace

BENCHMARK(BM_ScriptLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond);

namespace {

void PrintFigures(RatioReporter& reporter)
{
    std::printf("\n");
    if (reporter.seconds.count("BM_ScriptLoop"))
        std::printf("%-52s %8.2f\n", "assign and loop end, ns per instruction",
                    reporter.seconds["BM_ScriptLoop"] * 1e9 / INSTRUCTIONS);
    if (reporter.seconds.count("BM_PlainLoop"))
        std::printf("%-52s %8.2f\n", "plain C++ loop, ns per iteration",
                    reporter.seconds["BM_PlainLoop"] * 1e9 / double(ITERATIONS));
    reporter.PrintRatio("ratio script / plain C++ (same loop)", "BM_ScriptLoop", "BM_PlainLoop");
}

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, PrintFigures); }
