// Cost of reading system variables through the element getter that every script read takes: 1,000,000
// reads of a key counter (id 112 + k, through the scripts' key map) and of a start parameter of the
// current thread (id 58), against 1,000,000 reads of a user integer element through the same getter.
// Prints each as a row of make bench's table: the ratio to the user element, measured in this run.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/ratio_reporter.h"
#include "core/input_state.h"
#include "script/project.h"
#include "script/types.h"
#include "script/variables.h"

namespace {

constexpr int READS = 1000000;
constexpr int32_t KEY = 13, USER_VAR = 1000;

void SetUpVariables()
{
    static bool done = false;
    if (done) return;
    done = true;
    AllocVariableTable(1100);
    VarShape single;
    VarShape params;
    params.dimCount = 1;
    params.dims[0] = 11;
    AllocIntArrayVar(112 + KEY, single, 0);
    AllocIntArrayVar(58, params, 0);
    AllocIntArrayVar(USER_VAR, single, 7);
    g_keySlotMap[KEY] = 40;
    g_keyCounter[40] = 3;
    static auto thread = std::make_unique<ScriptThread>();
    thread->threadIntParam[0] = 5;
    g_currentThread = thread.get();
}

// READS reads of element `element` of variable `id`, which holds `want`.
void Reads(benchmark::State& state, int32_t id, int32_t element, int64_t want)
{
    SetUpVariables();
    if (GetVarElementInt(id, element) != want) {
        state.SkipWithError("the variable does not read its value");
        return;
    }
    for (auto _ : state) {
        int64_t sum = 0;
        for (int i = 0; i < READS; i++) {
            benchmark::DoNotOptimize(id);
            sum += GetVarElementInt(id, element);
        }
        benchmark::DoNotOptimize(sum);
    }
}

void BM_KeyCounterReads(benchmark::State& state) { Reads(state, 112 + KEY, 0, 3); }
void BM_StartParamReads(benchmark::State& state) { Reads(state, 58, 1, 5); }
void BM_UserElementReads(benchmark::State& state) { Reads(state, USER_VAR, 0, 7); }

}  // namespace

BENCHMARK(BM_KeyCounterReads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartParamReads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UserElementReads)->Unit(benchmark::kMillisecond);

namespace {

void PrintFigures(RatioReporter& reporter)
{
    reporter.Row("System reads: 1,000,000 key counters (id 112 + k) / user integers", "BM_KeyCounterReads",
                 "BM_UserElementReads", RatioReporter::CPU, 1e3, "ms", "-");
    reporter.Row("System reads: 1,000,000 start parameters (id 58) / user integers", "BM_StartParamReads",
                 "BM_UserElementReads", RatioReporter::CPU, 1e3, "ms", "-");
}

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, PrintFigures); }
