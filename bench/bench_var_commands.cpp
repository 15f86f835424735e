// The scripts' generator and the array work of the variable commands, each against the standard library
// doing the same work in the same process: 1,000,000 draws of GenerateRandom32 beside std::mt19937, the
// information command's search for the last of 1,000,000 integers beside std::find, and the edit
// command's insert at 0 into those 1,000,000 beside std::move_backward. Printed as ratios engine /
// standard library, measured in this run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "bench/ratio_reporter.h"
#include "script/random_numbers.h"
#include "script/var_commands.h"
#include "script/variables.h"
#include "tests/support/command_table.h"
#include "tests/support/script_world.h"

namespace {

constexpr int DRAWS = 1000000;
constexpr int32_t ELEMENTS = 1000000;
constexpr int32_t ARRAY = 1000, OUT = 1001;

// Built on the first call and shared by the search, find and insert benchmarks, so whichever of
// them runs first pays for the setup before its timed loop.
ScriptWorld& World()
{
    static std::unique_ptr<ScriptWorld> world;
    if (!world) {
        world = std::make_unique<ScriptWorld>();
        for (uint8_t slot : {SLOT_VAR_EDIT, SLOT_VAR_QUERY}) {
            const CommandDef& def = CanonicalCommandTable()[slot];
            world->DefineCommand(slot, def.name, def.params);
        }
        world->DeclareInt(ARRAY, {ELEMENTS});
        world->DeclareInt(OUT);
        // Each element holds its own index, so the value ELEMENTS - 1 occurs once, at the very
        // end. The insert benchmark changes this array, which is why it is registered after the
        // two searches.
        for (int32_t k = 0; k < ELEMENTS; k++) g_variables[ARRAY].ints[size_t(k)] = k;
    }
    return *world;
}

ArgDef Int(uint8_t id, int64_t v) { return {id, 1, 0, ExprCode().Num(v)}; }
ArgDef Var(uint8_t id, int32_t var) { return {id, 1, 0, ExprCode().Var(uint16_t(var))}; }

void BM_GenerateRandom32(benchmark::State& state)
{
    // Both generators get the same seed, and this one is reset here so that earlier draws do not
    // matter.
    SeedMersenneTwister(5489);
    for (auto _ : state) {
        uint32_t sum = 0;
        // The sum may wrap, which is harmless for an unsigned type; it only keeps the draws from
        // being optimized away.
        for (int k = 0; k < DRAWS; k++) sum += GenerateRandom32();
        benchmark::DoNotOptimize(sum);
    }
}

void BM_StdMt19937(benchmark::State& state)
{
    std::mt19937 generator(5489);
    for (auto _ : state) {
        uint32_t sum = 0;
        for (int k = 0; k < DRAWS; k++) sum += uint32_t(generator());
        benchmark::DoNotOptimize(sum);
    }
}

void BM_QuerySearchLast(benchmark::State& state)
{
    ScriptWorld& world = World();
    // The instruction is set once, outside the timed loop, and the command runs on it again in
    // every round. Argument 15 carries the value to look for, 999,999.
    world.SetInstruction({Var(0, ARRAY), Var(1, OUT), Int(14, 1), Int(15, ELEMENTS - 1)});
    for (auto _ : state) benchmark::DoNotOptimize(CmdVarQuery());
    // Checked after the loop so that the test costs no measured time; a search that stopped early
    // or found nothing would otherwise look fast.
    if (GetVarElementInt(OUT, 0) != ELEMENTS - 1) state.SkipWithError("the search missed the last element");
}

void BM_StdFindLast(benchmark::State& state)
{
    // Called for its side effect: the array must exist even when a filter selects this benchmark
    // alone.
    World();
    const std::vector<int64_t>& values = g_variables[ARRAY].ints;
    for (auto _ : state) {
        auto at = std::find(values.begin(), values.end(), int64_t(ELEMENTS - 1));
        benchmark::DoNotOptimize(at);
    }
}

void BM_EditInsertAtZero(benchmark::State& state)
{
    ScriptWorld& world = World();
    world.SetInstruction({Var(0, ARRAY), Int(14, 0)});
    for (auto _ : state) benchmark::DoNotOptimize(CmdVarEdit());
}

// Works on its own vector, so the shared array keeps its contents.
void BM_StdMoveBackward(benchmark::State& state)
{
    std::vector<int64_t> values(ELEMENTS);
    for (auto _ : state) {
        // Source and destination overlap by one place, so the move has to go from the back. The
        // size stays the same and the last value drops out: 1, 2, 3 becomes 1, 1, 2, and the store
        // below makes it 0, 1, 2.
        std::move_backward(values.begin(), values.end() - 1, values.end());
        values[0] = 0;
        benchmark::DoNotOptimize(values.data());
    }
}

}  // namespace

BENCHMARK(BM_GenerateRandom32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdMt19937)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuerySearchLast)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StdFindLast)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EditInsertAtZero)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StdMoveBackward)->Unit(benchmark::kMicrosecond);

namespace {

void PrintFigures(RatioReporter& reporter)
{
    // The names must match the registered benchmarks. Times are kept in seconds, so 1e3 gives
    // milliseconds here and 1e6 microseconds in the rows below.
    reporter.Row("1,000,000 script random numbers vs std::mt19937", "BM_GenerateRandom32", "BM_StdMt19937",
                 RatioReporter::CPU, 1e3, "ms", "-");
    reporter.Row("search for the last of 1,000,000 integers vs std::find", "BM_QuerySearchLast", "BM_StdFindLast",
                 RatioReporter::CPU, 1e6, "us", "-");
    reporter.Row("insert at 0 into 1,000,000 integers vs std::move_backward", "BM_EditInsertAtZero",
                 "BM_StdMoveBackward", RatioReporter::CPU, 1e6, "us", "-");
}

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, PrintFigures); }
