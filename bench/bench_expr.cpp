// Cost of the expression machine. Typical argument expressions are evaluated through the machine and
// the same expressions computed in plain C++ from the same variables; the body of an integer loop (add,
// multiply, modulo, compare) is evaluated 1,000,000 times through the machine, the loop itself driven from
// C++, beside the same loop in plain C++. This times expression calls, not a script loop (script_run has
// those).
// After the table the program prints nanoseconds per bytecode item and each figure as the ratio
// machine / plain C++, measured in this run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/ratio_reporter.h"
#include "common/le_load.h"
#include "script/expr.h"
#include "script/variables.h"
#include "tests/support/expr_builder.h"

namespace {

enum : uint16_t { VAR_X = 1000, VAR_Y = 1001, VAR_A = 1002, VAR_I = 1003, VAR_N = 1004, VAR_ACC = 1005 };

void SetUpVariables()
{
    static bool done = false;
    if (done) return;
    done = true;
    AllocVariableTable(1100);
    RegisterExprOpcodes(1);
    VarShape single;
    VarShape row;
    row.dimCount = 1;
    row.dims[0] = 16;
    AllocIntArrayVar(VAR_X, single, 37);
    AllocIntArrayVar(VAR_Y, single, 5);
    AllocIntArrayVar(VAR_A, row, 11);
    AllocIntArrayVar(VAR_I, single, 3);
    AllocIntArrayVar(VAR_N, single, 12);
    AllocIntArrayVar(VAR_ACC, single, 0);
}

int ItemCount(const ExprCode& code)
{
    int items = 0;
    for (size_t at = 0; at + 3 <= code.bytes.size(); items++)
        at += 3 + size_t(LoadU16Le(code.bytes.data() + at + 1));
    return items;
}

struct Sample {
    const char* name;
    ExprCode code;
    bool text;
};

// The expressions of ordinary commands: a position with an offset, a scaled sum, an array element, a
// file name built from a number, and a condition.
std::vector<Sample> Samples()
{
    ExprCode offset = ExprCode().Var(VAR_X).Num(10).Op('+');
    ExprCode scaled = ExprCode().Var(VAR_X).Num(2).Op('*').Var(VAR_Y).Op('+').Num(3).Op('/');
    ExprCode element = ExprCode().ArrayRef(VAR_A).Var(VAR_I).Close().Num(1).Op('+');
    ExprCode name = ExprCode().Text("pic").Var(VAR_N).Op('s').Op('+');
    ExprCode condition = ExprCode().Var(VAR_X).Num(5).Op('>').Var(VAR_Y).Num(3).Op('<').Op('&');
    return {{"offset", offset, false},
            {"scaled", scaled, false},
            {"element", element, false},
            {"name", name, true},
            {"condition", condition, false}};
}

int g_totalItems = 0;

void BM_MachineArguments(benchmark::State& state)
{
    SetUpVariables();
    const std::vector<Sample> samples = Samples();
    g_totalItems = 0;
    for (const Sample& s : samples) g_totalItems += ItemCount(s.code);
    char buffer[EXPR_TEXT_BYTES];
    for (auto _ : state) {
        for (const Sample& s : samples) {
            if (s.text) benchmark::DoNotOptimize(EvalExprStringIntMath(buffer, s.code.data(), s.code.size()));
            else benchmark::DoNotOptimize(EvalExprInt(s.code.data(), s.code.size()));
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * g_totalItems);
}

void BM_PlainArguments(benchmark::State& state)
{
    SetUpVariables();
    char buffer[EXPR_TEXT_BYTES];
    for (auto _ : state) {
        int64_t x = GetVarElementInt(VAR_X, 0), y = GetVarElementInt(VAR_Y, 0);
        benchmark::DoNotOptimize(x + 10);
        benchmark::DoNotOptimize((x * 2 + y) / 3);
        benchmark::DoNotOptimize(GetVarElementInt(VAR_A, int32_t(GetVarElementInt(VAR_I, 0))) + 1);
        benchmark::DoNotOptimize(std::snprintf(buffer, sizeof buffer, "pic%lld", (long long)GetVarElementInt(VAR_N, 0)));
        benchmark::DoNotOptimize((x > 5) && (y < 3));
    }
}

constexpr int LOOP_ITERATIONS = 1000000;
constexpr int64_t LOOP_MODULUS = 1000003;

// acc = (acc + i * 7) % 1000003; then acc > 500000 is counted.
void BM_MachineLoop(benchmark::State& state)
{
    SetUpVariables();
    ExprCode step = ExprCode().Var(VAR_ACC).Var(VAR_I).Num(7).Op('*').Op('+').Num(LOOP_MODULUS).Op('%');
    ExprCode test = ExprCode().Var(VAR_ACC).Num(500000).Op('>');
    for (auto _ : state) {
        int64_t hits = 0;
        SetVarElementInt(VAR_ACC, 0, 0);
        for (int i = 0; i < LOOP_ITERATIONS; i++) {
            SetVarElementInt(VAR_I, 0, i);
            SetVarElementInt(VAR_ACC, 0, EvalExprInt(step.data(), step.size()));
            hits += EvalExprInt(test.data(), test.size());
        }
        benchmark::DoNotOptimize(hits);
    }
}

void BM_PlainLoop(benchmark::State& state)
{
    for (auto _ : state) {
        int64_t hits = 0, acc = 0;
        for (int i = 0; i < LOOP_ITERATIONS; i++) {
            benchmark::DoNotOptimize(i);
            acc = (acc + int64_t(i) * 7) % LOOP_MODULUS;
            hits += acc > 500000;
        }
        benchmark::DoNotOptimize(hits);
    }
}


}  // namespace

BENCHMARK(BM_MachineArguments);
BENCHMARK(BM_PlainArguments);
BENCHMARK(BM_MachineLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond);

namespace {

void PrintFigures(RatioReporter& reporter)
{
    std::printf("\n");
    if (reporter.seconds.count("BM_MachineArguments") && g_totalItems > 0)
        std::printf("%-44s %8.2f\n", "argument expressions, ns per bytecode item",
                    reporter.seconds["BM_MachineArguments"] * 1e9 / g_totalItems);
    std::printf("ratios, machine / plain C++ (above 1: the machine is slower)\n");
    reporter.PrintRatio("argument expressions", "BM_MachineArguments", "BM_PlainArguments");
    reporter.PrintRatio("integer loop body, 1,000,000 expression calls", "BM_MachineLoop", "BM_PlainLoop");
}

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, PrintFigures); }
