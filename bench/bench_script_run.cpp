// Cost of running compiled script instructions through the scheduler, beside the same loops in Lua 5.4
// and in C.
//
// - A 1,000,000-iteration loop of an assignment and the loop end, beside the same loop in plain C++
//   (Google Benchmark's table, then ns per instruction and the ratio).
// - Loops of N passes, each run by the engine, by Lua and by a C function on the same N, in turns, timed
//   in per-thread processor time; every run must compute the same value as the C function. Each row
//   prints the fastest turn of each as ns per pass and the engine's time over Lua's. The shapes (i is the
//   pass, from 1 unless said otherwise):
//   while loop      x = (x*3 + i) % 1000003; if x > 500000 then x = x - 7 end; i = i + 1, while i < N
//                   (i from 0; the engine's re-tested block)
//   sum loop        s = s + i (the engine's counted loop and its loop counter)
//   two assignments a = a + i; b = b + a
//   four assignments a = a + i; b = b + a; c = b - a; d = d ^ c
//   if/else         if i % 2 == 0 then a = a + i else b = b + i end
//   if/elseif/else  if i % 3 == 0 then a = a + i elseif i % 3 == 1 then b = b + i else c = c + i end
//   gosub/return    a = add(i, a), a subroutine of two parameters returning their sum
//   array element   t[i % 10] = t[i % 10] + i (Lua's table indexed from 1: t[i % 10 + 1])
//   text concat     s = "item" .. (i % 10)
//   wait each pass  a = a + i, then a one-frame wait: the engine runs one scheduler pass per pass;
//                   Lua runs a coroutine that yields to a C loop, which resumes it, each pass
#include <benchmark/benchmark.h>

#include <lua.hpp>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "bench/ratio_reporter.h"
#include "core/errors.h"
#include "core/startup.h"
#include "script/command_slots.h"
#include "script/project.h"
#include "script/variables.h"
#include "tests/support/project_world.h"

namespace {

constexpr int64_t ITERATIONS = 1000000;
constexpr uint16_t COUNTER = 1000;
// The loop command, the body's assignment and the loop end for every pass, then the end command.
constexpr double INSTRUCTIONS = 1.0 + 2.0 * ITERATIONS + 1.0;

constexpr int64_t PASSES = 1000000;  // N of the table loops
constexpr int TURNS = 9;
constexpr uint16_t X = 1001, I = 1002, S = 1003, A = 1004, B = 1005, CV = 1006, D = 1007, T = 1008, TEXT = 1009;
constexpr uint16_t LOOP_COUNTER = 48;  // the system integer: the innermost loop's counter, from 1
constexpr uint16_t CALL_INT = 50, RETURN_INT = 54;  // a gosub's integer parameters, a return's values
constexpr uint32_t ELEMENTS = 10;

using C = ExprCode;

C PassNumber() { return C().Var(LOOP_COUNTER); }
C PassMod(int64_t m) { return PassNumber().Num(m).Op('%'); }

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

void ClearShapeVariables(ScriptAssembler& s)
{
    for (uint16_t id : {A, B, CV, D}) s.Set(id, 0);
}

void TwoAssignments(ScriptAssembler& s)
{
    s.Label("TWO_ASSIGNMENTS");
    ClearShapeVariables(s);
    s.Loop(PASSES).Set(C().Var(A), C().Var(A).Then(PassNumber()).Op('+')).Set(C().Var(B), C().Var(B).Var(A).Op('+'));
    s.EndLoop().Exit();
}

void FourAssignments(ScriptAssembler& s)
{
    s.Label("FOUR_ASSIGNMENTS");
    ClearShapeVariables(s);
    s.Loop(PASSES).Set(C().Var(A), C().Var(A).Then(PassNumber()).Op('+')).Set(C().Var(B), C().Var(B).Var(A).Op('+'));
    s.Set(C().Var(CV), C().Var(B).Var(A).Op('-')).Set(C().Var(D), C().Var(D).Var(CV).Op('^'));
    s.EndLoop().Exit();
}

void IfElse(ScriptAssembler& s)
{
    s.Label("IF_ELSE");
    ClearShapeVariables(s);
    s.Loop(PASSES).If(PassMod(2).Num(0).Op('=')).Set(C().Var(A), C().Var(A).Then(PassNumber()).Op('+'));
    s.Else().Set(C().Var(B), C().Var(B).Then(PassNumber()).Op('+')).EndIf();
    s.EndLoop().Exit();
}

void IfElseIfElse(ScriptAssembler& s)
{
    s.Label("IF_ELSEIF_ELSE");
    ClearShapeVariables(s);
    s.Loop(PASSES).If(PassMod(3).Num(0).Op('=')).Set(C().Var(A), C().Var(A).Then(PassNumber()).Op('+'));
    s.ElseIf(PassMod(3).Num(1).Op('=')).Set(C().Var(B), C().Var(B).Then(PassNumber()).Op('+'));
    s.Else().Set(C().Var(CV), C().Var(CV).Then(PassNumber()).Op('+')).EndIf();
    s.EndLoop().Exit();
}

C CallInt(int64_t slot) { return C().ArrayRef(CALL_INT).Num(slot).Close(); }

void GosubReturn(ScriptAssembler& s)
{
    s.Label("GOSUB_RETURN");
    ClearShapeVariables(s);
    s.Loop(PASSES).Gosub("ADD", {ExprArg(GOSUB_INT_PARAM, PassNumber()), ExprArg(GOSUB_INT_PARAM + 1, C().Var(A))});
    s.Set(C().Var(A), C().ArrayRef(RETURN_INT).Num(1).Close());
    s.EndLoop().Exit();
    s.Label("ADD").Return({ExprArg(RETURN_INT_PARAM, CallInt(1).Then(CallInt(2)).Op('+'))});
}

C ArrayAtPass() { return C().ArrayRef(T).Then(PassMod(ELEMENTS)).Close(); }

void ArrayElementLoop(ScriptAssembler& s)
{
    s.Label("ARRAY_ELEMENT");
    for (uint32_t k = 0; k < ELEMENTS; k++) s.Set(ArrayElement(T, {k}), C().Num(0));
    s.Loop(PASSES).Set(ArrayAtPass(), ArrayAtPass().Then(PassNumber()).Op('+')).EndLoop().Exit();
}

void TextConcatenation(ScriptAssembler& s)
{
    s.Label("TEXT_CONCAT");
    s.Loop(PASSES).Set(C().Var(TEXT), C().Text("item").Then(PassMod(10)).Op('s').Op('+')).EndLoop().Exit();
}

void WaitEachPass(ScriptAssembler& s)
{
    s.Label("WAIT_EACH_PASS");
    ClearShapeVariables(s);
    s.Loop(PASSES).Set(C().Var(A), C().Var(A).Then(PassNumber()).Op('+')).Wait(1).EndLoop().Exit();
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
        for (void (*shape)(ScriptAssembler&) : {WhileLoop, SumLoop, TwoAssignments, FourAssignments, IfElse,
                                                IfElseIfElse, GosubReturn, ArrayElementLoop, TextConcatenation,
                                                WaitEachPass})
            shape(s);
        w->AddScript(s);
        for (uint16_t id : {COUNTER, X, I, S, A, B, CV, D}) w->DeclareInt(id);
        w->DeclareInt(T, 0, {ELEMENTS});
        w->DeclareText(TEXT);
        if (w->Boot() != 0) std::fprintf(stderr, "the benchmark project did not boot\n");
        return w;
    }();
    return world;
}

// Runs the main thread from the label to its end command: in one pass, or pass after pass.
void RunFromLabel(const char* label, bool passAfterPass = false)
{
    ProjectWorld* w = World();
    ScriptThread* main = w->Main();
    main->ip = int32_t(g_labelTable[size_t(FindLabel(label, std::strlen(label)))].ip);
    main->loopDepth = 0;
    main->ifDepth = 0;
    main->callDepth = 0;
    main->waitFrames = 0;
    g_quitRequested = 0;
    do w->Pass();
    while (passAfterPass && !g_quitRequested);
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

// The table loops in C: the value each computes.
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

int64_t CTwoAssignments(int64_t n)
{
    int64_t a = 0, b = 0;
    for (int64_t i = 1; i <= n; i++) {
        a = a + i;
        b = b + a;
        benchmark::DoNotOptimize(b);
    }
    return b;
}

int64_t CFourAssignments(int64_t n)
{
    int64_t a = 0, b = 0, c = 0, d = 0;
    for (int64_t i = 1; i <= n; i++) {
        a = a + i;
        b = b + a;
        c = b - a;
        d = d ^ c;
        benchmark::DoNotOptimize(d);
    }
    return d;
}

int64_t CIfElse(int64_t n)
{
    int64_t a = 0, b = 0;
    for (int64_t i = 1; i <= n; i++) {
        if (i % 2 == 0) a = a + i;
        else b = b + i;
        benchmark::DoNotOptimize(a);
    }
    return a - b;
}

int64_t CIfElseIfElse(int64_t n)
{
    int64_t a = 0, b = 0, c = 0;
    for (int64_t i = 1; i <= n; i++) {
        if (i % 3 == 0) a = a + i;
        else if (i % 3 == 1) b = b + i;
        else c = c + i;
        benchmark::DoNotOptimize(a);
    }
    return a - b + c;
}

[[gnu::noinline]] int64_t CAdd(int64_t p, int64_t q) { return p + q; }

int64_t CGosubReturn(int64_t n)
{
    int64_t a = 0;
    for (int64_t i = 1; i <= n; i++) a = CAdd(i, a);
    return a;
}

int64_t CArrayElement(int64_t n)
{
    int64_t t[ELEMENTS] = {};
    for (int64_t i = 1; i <= n; i++) {
        t[i % ELEMENTS] = t[i % ELEMENTS] + i;
        benchmark::DoNotOptimize(t);
    }
    int64_t sum = 0;
    for (int64_t v : t) sum += v;
    return sum;
}

// The text's value as the text loop's result: its length times 10 plus its last digit.
int64_t TextValue(const char* text)
{
    const size_t n = std::strlen(text);
    return int64_t(n) * 10 + (n > 0 ? text[n - 1] - '0' : 0);
}

int64_t CTextConcatenation(int64_t n)
{
    char text[16] = "";
    for (int64_t i = 1; i <= n; i++) {
        std::snprintf(text, sizeof text, "item%lld", static_cast<long long>(i % 10));
        benchmark::DoNotOptimize(text);
    }
    return TextValue(text);
}

// The wait loop's C side: a function resumed once per pass, like the coroutine.
int64_t CWaitEachPass(int64_t n)
{
    struct Resumable {
        int64_t a = 0, i = 0;
        [[gnu::noinline]] bool Resume(int64_t n)
        {
            if (++i > n) return false;
            a = a + i;
            return true;
        }
    } r;
    while (r.Resume(n)) benchmark::DoNotOptimize(r.a);
    return r.a;
}

constexpr char LUA_WHILE[] =
    "local n = ... local x, i = 0, 0 "
    "while i < n do x = (x * 3 + i) % 1000003 if x > 500000 then x = x - 7 end i = i + 1 end return x";
constexpr char LUA_SUM[] = "local n = ... local s = 0 for i = 1, n do s = s + i end return s";
constexpr char LUA_TWO_ASSIGNMENTS[] =
    "local n = ... local a, b = 0, 0 for i = 1, n do a = a + i b = b + a end return b";
constexpr char LUA_FOUR_ASSIGNMENTS[] =
    "local n = ... local a, b, c, d = 0, 0, 0, 0 "
    "for i = 1, n do a = a + i b = b + a c = b - a d = d ~ c end return d";
constexpr char LUA_IF_ELSE[] =
    "local n = ... local a, b = 0, 0 "
    "for i = 1, n do if i % 2 == 0 then a = a + i else b = b + i end end return a - b";
constexpr char LUA_IF_ELSEIF_ELSE[] =
    "local n = ... local a, b, c = 0, 0, 0 for i = 1, n do "
    "if i % 3 == 0 then a = a + i elseif i % 3 == 1 then b = b + i else c = c + i end end return a - b + c";
constexpr char LUA_GOSUB_RETURN[] =
    "local n = ... local function add(p, q) return p + q end "
    "local a = 0 for i = 1, n do a = add(i, a) end return a";
constexpr char LUA_ARRAY_ELEMENT[] =
    "local n = ... local t = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0} "
    "for i = 1, n do t[i % 10 + 1] = t[i % 10 + 1] + i end "
    "local sum = 0 for k = 1, 10 do sum = sum + t[k] end return sum";
constexpr char LUA_TEXT_CONCAT[] =
    "local n = ... local s = '' for i = 1, n do s = 'item' .. (i % 10) end return #s * 10 + (n % 10)";
constexpr char LUA_WAIT_EACH_PASS[] =
    "local n = ... local yield = coroutine.yield local a = 0 "
    "for i = 1, n do a = a + i yield() end return a";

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

// A Lua chunk run with n as a coroutine that a C loop resumes each time it yields: the integer it
// returns, -1 when it failed.
int64_t ResumeLua(lua_State* lua, int chunk, int64_t n)
{
    lua_State* co = lua_newthread(lua);
    lua_rawgeti(co, LUA_REGISTRYINDEX, chunk);
    lua_pushinteger(co, lua_Integer(n));
    int args = 1, results = 0, status = LUA_YIELD;
    while ((status = lua_resume(co, lua, args, &results)) == LUA_YIELD) {
        lua_pop(co, results);
        args = 0;
    }
    const int64_t value = status == LUA_OK && results == 1 ? int64_t(lua_tointeger(co, -1)) : -1;
    lua_pop(lua, 1);  // the coroutine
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

int64_t IntResult(uint16_t id) { return GetVarElementInt(id, 0); }

int64_t ArraySum()
{
    int64_t sum = 0;
    for (uint32_t k = 0; k < ELEMENTS; k++) sum += GetVarElementInt(T, k);
    return sum;
}

int64_t TextResult()
{
    const char* text = GetVarElementString(TEXT, 0);
    return text ? TextValue(text) : -1;
}

// One loop of the table: the engine runs it from `label` and reads its value with `result`.
struct TableLoop {
    const char* measure;
    const char* label;
    std::function<int64_t()> result;
    const char* lua;
    int64_t (*inC)(int64_t);
    const char* goal;
    bool passAfterPass = false;  // the engine runs a pass per pass; Lua yields to a C loop each pass
};

constexpr char GOAL_HALF[] = "at most the anchor's (goal half)";
constexpr char GOAL_PAR[] = "<= 1.00";

const TableLoop TABLE_LOOPS[] = {
    {"script while loop", "WHILE_LOOP", [] { return IntResult(X); }, LUA_WHILE, CWhileLoop, GOAL_HALF},
    {"script sum loop", "SUM_LOOP", [] { return IntResult(S); }, LUA_SUM, CSumLoop, GOAL_HALF},
    {"script two assignments", "TWO_ASSIGNMENTS", [] { return IntResult(B); }, LUA_TWO_ASSIGNMENTS,
     CTwoAssignments, GOAL_PAR},
    {"script four assignments", "FOUR_ASSIGNMENTS", [] { return IntResult(D); }, LUA_FOUR_ASSIGNMENTS,
     CFourAssignments, GOAL_PAR},
    {"script if/else", "IF_ELSE", [] { return IntResult(A) - IntResult(B); }, LUA_IF_ELSE, CIfElse, GOAL_PAR},
    {"script if/elseif/else", "IF_ELSEIF_ELSE", [] { return IntResult(A) - IntResult(B) + IntResult(CV); },
     LUA_IF_ELSEIF_ELSE, CIfElseIfElse, GOAL_PAR},
    {"script gosub/return", "GOSUB_RETURN", [] { return IntResult(A); }, LUA_GOSUB_RETURN, CGosubReturn,
     GOAL_PAR},
    {"script array element", "ARRAY_ELEMENT", ArraySum, LUA_ARRAY_ELEMENT, CArrayElement, GOAL_PAR},
    {"script text concat", "TEXT_CONCAT", TextResult, LUA_TEXT_CONCAT, CTextConcatenation, GOAL_PAR},
    {"script wait each pass", "WAIT_EACH_PASS", [] { return IntResult(A); }, LUA_WAIT_EACH_PASS, CWaitEachPass,
     GOAL_PAR, true},
};

void PrintTableLoop(const TableLoop& loop, lua_State* lua)
{
    if (luaL_loadstring(lua, loop.lua) != LUA_OK) {
        std::printf("%-26s the Lua chunk did not load\n", loop.measure);
        return;
    }
    const int chunk = luaL_ref(lua, LUA_REGISTRYINDEX);
    Contestant engine{[&] {
        RunFromLabel(loop.label, loop.passAfterPass);
        return loop.result();
    }};
    Contestant lua54{[&] { return loop.passAfterPass ? ResumeLua(lua, chunk, PASSES) : RunLua(lua, chunk, PASSES); }};
    Contestant plain{[&] { return loop.inC(PASSES); }};
    const int64_t expected = loop.inC(PASSES);
    for (int turn = 0; turn < TURNS; turn++)
        for (Contestant* c : {&engine, &lua54, &plain}) Turn(*c, expected);
    luaL_unref(lua, LUA_REGISTRYINDEX, chunk);
    if (!engine.agreed || !lua54.agreed || !plain.agreed) {
        std::printf("%-26s the three runs computed different values (engine %s, Lua %s)\n", loop.measure,
                    engine.agreed ? "agrees" : "differs", lua54.agreed ? "agrees" : "differs");
        return;
    }
    std::printf("%-26s %14.2f %14.2f %14.2f %10.2f\n", loop.measure, engine.best, lua54.best, plain.best,
                engine.best / lua54.best);
    RatioReporter::PrintRow(std::string(loop.measure) + " vs Lua 5.4 (CPU)", engine.best, lua54.best, "ns/pass",
                            loop.goal);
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

    std::printf("\n%-26s %14s %14s %14s %10s\n", "measure", "engine ns/pass", "Lua ns/pass", "C ns/pass",
                "engine/Lua");
    lua_State* lua = luaL_newstate();
    if (!lua) return;
    luaL_openlibs(lua);
    const char* only = std::getenv("SCRIPT_RUN_ONLY");  // a label: run that table loop alone
    for (const TableLoop& loop : TABLE_LOOPS)
        if (!only || std::strcmp(only, loop.label) == 0) PrintTableLoop(loop, lua);
    lua_close(lua);
    std::printf("(per-thread processor time, fastest of %d turns of %lld passes, taken in turns)\n", TURNS,
                static_cast<long long>(PASSES));
}

}  // namespace

BENCHMARK(BM_ScriptLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, PrintFigures); }
