// Cost of running compiled script instructions through the scheduler, beside the same loops in Lua 5.4
// and in C.
//
// - A 1,000,000-iteration loop of an assignment and the loop end, beside the same loop in plain C++
//   (Google Benchmark's table, then ns per instruction and the ratio).
// - Two loops of N passes, each run by the engine, by Lua and by a C function on the same N, in turns,
//   timed in per-thread processor time; every run must compute the same value as the C function. The
//   while loop: x = (x*3 + i) % 1000003; if x > 500000 then x = x - 7 end; i = i + 1, while i < N. The
//   sum loop: s = s + i for i = 1..N (the engine's counted loop and its loop counter). Each row prints
//   the fastest turn of each as ns per pass and the engine's time over Lua's.
#include <benchmark/benchmark.h>

#include <lua.hpp>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

#include "bench/ratio_reporter.h"
#include "core/errors.h"
#include "core/startup.h"
#include "script/project.h"
#include "script/variables.h"
#include "tests/support/project_world.h"

namespace {

constexpr int64_t ITERATIONS = 1000000;
constexpr uint16_t COUNTER = 1000;
// The loop command, the body's assignment and the loop end for every pass, then the end command.
constexpr double INSTRUCTIONS = 1.0 + 2.0 * ITERATIONS + 1.0;

constexpr int64_t PASSES = 1000000;  // N of the two table loops
constexpr int TURNS = 9;
constexpr uint16_t X = 1001, I = 1002, S = 1003;
constexpr uint16_t LOOP_COUNTER = 48;  // the system integer: the innermost loop's counter, from 1

using C = ExprCode;

void WhileLoop(ScriptAssembler& s)
{
    s.Label("WHILE_LOOP").Set(X, 0).Set(I, 0);
    s.If(C().Var(I).Num(PASSES).Op('<'));
    s.Set(C().Var(X), C().Var(X).Num(3).Op('*').Var(I).Op('+').Num(1000003).Op('%'));
    s.If(C().Var(X).Num(500000).Op('>')).Set(C().Var(X), C().Var(X).Num(7).Op('-')).EndIf();
    s.Set(C().Var(I), C().Var(I).Num(1).Op('+'));
    s.IfRepeat().EndIf().Exit();
}

void SumLoop(ScriptAssembler& s)
{
    s.Label("SUM_LOOP").Set(S, 0);
    s.Loop(PASSES).Set(C().Var(S), C().Var(S).Var(LOOP_COUNTER).Op('+')).EndLoop();
    s.Exit();
}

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
        WhileLoop(s);
        SumLoop(s);
        w->AddScript(s);
        for (uint16_t id : {COUNTER, X, I, S}) w->DeclareInt(id);
        if (w->Boot() != 0) std::fprintf(stderr, "the benchmark project did not boot\n");
        return w;
    }();
    return world;
}

// Runs the main thread from the label to its end command in one pass.
void RunFromLabel(const char* label)
{
    ProjectWorld* w = World();
    ScriptThread* main = w->Main();
    main->ip = int32_t(g_labelTable[size_t(FindLabel(label, std::strlen(label)))].ip);
    main->loopDepth = 0;
    main->ifDepth = 0;
    g_quitRequested = 0;
    w->Pass();
}

void BM_ScriptLoop(benchmark::State& state)
{
    for (auto _ : state) RunFromLabel("SYSTEM_START");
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

// The two table loops in C: the value each computes.
int64_t CWhileLoop(int64_t n)
{
    int64_t x = 0, i = 0;
    while (i < n) {
        x = (x * 3 + i) % 1000003;
        if (x > 500000) x = x - 7;
        i = i + 1;
        benchmark::DoNotOptimize(x);
    }
    return x;
}

int64_t CSumLoop(int64_t n)
{
    int64_t s = 0;
    for (int64_t i = 1; i <= n; i++) {
        s = s + i;
        benchmark::DoNotOptimize(s);
    }
    return s;
}

constexpr char LUA_WHILE[] =
    "local n = ... local x, i = 0, 0 "
    "while i < n do x = (x * 3 + i) % 1000003 if x > 500000 then x = x - 7 end i = i + 1 end return x";
constexpr char LUA_SUM[] = "local n = ... local s = 0 for i = 1, n do s = s + i end return s";

// A Lua chunk run with n: the integer it returns, -1 when it failed.
int64_t RunLua(lua_State* lua, int chunk, int64_t n)
{
    lua_rawgeti(lua, LUA_REGISTRYINDEX, chunk);
    lua_pushinteger(lua, lua_Integer(n));
    if (lua_pcall(lua, 1, 1, 0) != LUA_OK) return -1;
    const int64_t value = int64_t(lua_tointeger(lua, -1));
    lua_pop(lua, 1);
    return value;
}

double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The fastest of the turns of one contestant, in ns per pass; every turn's value must be `expected`.
struct Contestant {
    std::function<int64_t()> run;
    double best = 1e30;
    bool agreed = true;
};

void Turn(Contestant& c, int64_t expected)
{
    const double start = ThreadSeconds();
    const int64_t value = c.run();
    const double seconds = ThreadSeconds() - start;
    c.best = std::min(c.best, seconds * 1e9 / double(PASSES));
    if (value != expected) c.agreed = false;
}

void PrintTableLoop(const char* measure, const char* label, uint16_t result, lua_State* lua, const char* source,
                    int64_t (*inC)(int64_t))
{
    if (luaL_loadstring(lua, source) != LUA_OK) {
        std::printf("%-24s the Lua chunk did not load\n", measure);
        return;
    }
    const int chunk = luaL_ref(lua, LUA_REGISTRYINDEX);
    Contestant engine{[&] {
        RunFromLabel(label);
        return GetVarElementInt(result, 0);
    }};
    Contestant lua54{[&] { return RunLua(lua, chunk, PASSES); }};
    Contestant plain{[&] { return inC(PASSES); }};
    const int64_t expected = inC(PASSES);
    for (int turn = 0; turn < TURNS; turn++)
        for (Contestant* c : {&engine, &lua54, &plain}) Turn(*c, expected);
    if (!engine.agreed || !lua54.agreed || !plain.agreed) {
        std::printf("%-24s the three runs computed different values (engine %s, Lua %s)\n", measure,
                    engine.agreed ? "agrees" : "differs", lua54.agreed ? "agrees" : "differs");
        return;
    }
    std::printf("%-24s %14.2f %14.2f %14.2f %10.2f\n", measure, engine.best, lua54.best, plain.best,
                engine.best / lua54.best);
    RatioReporter::PrintRow(std::string(measure) + " vs Lua 5.4 (CPU)", engine.best, lua54.best, "ns/pass",
                            "at most the anchor's (goal half)");
}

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

    std::printf("\n%-24s %14s %14s %14s %10s\n", "measure", "engine ns/pass", "Lua ns/pass", "C ns/pass",
                "engine/Lua");
    lua_State* lua = luaL_newstate();
    if (!lua) return;
    luaL_openlibs(lua);
    PrintTableLoop("script while loop", "WHILE_LOOP", X, lua, LUA_WHILE, CWhileLoop);
    PrintTableLoop("script sum loop", "SUM_LOOP", S, lua, LUA_SUM, CSumLoop);
    lua_close(lua);
    std::printf("(per-thread processor time, fastest of %d turns of %lld passes, taken in turns)\n", TURNS,
                static_cast<long long>(PASSES));
}

}  // namespace

BENCHMARK(BM_ScriptLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, PrintFigures); }
