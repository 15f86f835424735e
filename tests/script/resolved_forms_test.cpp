// Instructions whose variable references were resolved on an earlier run, run again after the variables'
// shapes changed: each must give what the same change gives to instructions never run before (and, under
// the address sanitizer, touch no storage that was released). Threads running the same instructions each
// read their own loop counter.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/errors.h"
#include "core/object_tree.h"
#include "core/startup.h"
#include "script/args.h"
#include "script/command_slots.h"
#include "script/expr.h"
#include "script/flow.h"
#include "script/instruction_forms.h"
#include "script/project.h"
#include "script/variables.h"
#include "tests/support/project_world.h"

namespace {

using C = ExprCode;

constexpr uint16_t A = 1000, B = 1001, T = 1002, S = 1003, W = 1004;
constexpr uint16_t LOOP_COUNTER = 48;

// An assignment reading two user variables, a condition on one, and a counted loop on the loop counter.
void Bump(ScriptAssembler& s)
{
    s.Label("BUMP").Set(C().Var(A), C().Var(A).Var(B).Op('+'));
    s.If(C().Var(A).Num(5).Op('>')).Set(C().Var(T), C().Var(T).Num(1).Op('+')).EndIf();
    s.Loop(3).Set(C().Var(S), C().Var(S).Var(LOOP_COUNTER).Op('+')).EndLoop();
    s.Exit();
}

void RunFromLabel(ProjectWorld& w, const char* label)
{
    ScriptThread* main = w.Main();
    main->ip = int32_t(g_labelTable[size_t(FindLabel(label, std::strlen(label)))].ip);
    main->loopDepth = 0;
    main->ifDepth = 0;
    main->waitFrames = 0;
    g_quitRequested = 0;
    w.Pass();
}

// Element 0 of the variable by its type now.
void SetValue(uint16_t id, int64_t value)
{
    const ScriptVariable* var = FindVariable(id);
    if (!var) return;
    if (var->type == VAR_TEXT) SetVarElementString(id, 0, std::to_string(value).c_str());
    else if (var->type == VAR_REAL) SetVarElementFloat(id, 0, double(value) + 0.5);
    else if (var->type == VAR_INT) SetVarElementInt(id, 0, value);
}

void SetValues()
{
    SetValue(A, 4);
    SetValue(B, 3);
    SetValue(T, 0);
    SetValue(S, 0);
}

// What a run leaves: every variable's type and element 0, and the last report.
std::string Outcome()
{
    std::string out;
    for (uint16_t id : {A, B, T, S}) {
        const ScriptVariable* var = FindVariable(id);
        out += std::to_string(id) + ":";
        if (!var) {
            out += "none ";
            continue;
        }
        out += std::to_string(var->type) + "/" + std::to_string(var->elementCount) + "=";
        if (var->type == VAR_TEXT) out += GetVarElementString(id, 0) ? GetVarElementString(id, 0) : "";
        else out += std::to_string(GetVarElementFloat(id, 0));
        out += " ";
    }
    return out + "report " + std::to_string(ProjectWorld::LastError());
}

struct ShapeChange {
    const char* what;
    std::function<void()> apply;
};

VarShape Single() { return VarShape{}; }

VarShape Row(int32_t n)
{
    VarShape shape;
    shape.dimCount = 1;
    shape.dims[0] = n;
    return shape;
}

void RedeclareAll()
{
    for (uint16_t id : {A, B, T, S}) AllocIntArrayVar(id, Single(), 0);
}

// Runs BUMP after the change, in a world that ran it before (`warm`) or one that did not.
std::string RunAfter(const ShapeChange& change, bool warm)
{
    ProjectWorld w;
    ScriptAssembler s;
    s.Label("SYSTEM_START").Exit();
    Bump(s);
    w.AddScript(s);
    for (uint16_t id : {A, B, T, S}) w.DeclareInt(id);
    EXPECT_EQ(w.Boot(), 0);
    if (warm) {
        SetValues();
        RunFromLabel(w, "BUMP");
        EXPECT_EQ(GetVarElementInt(A, 0), 7) << "the first run";
        EXPECT_EQ(GetVarElementInt(S, 0), 6) << "the first run";
    }
    change.apply();
    SetValues();
    RunFromLabel(w, "BUMP");
    return Outcome();
}

TEST(ResolvedFormsTest, AShapeChangedAfterARunGivesWhatAFreshRunGives)
{
    const ShapeChange changes[] = {
        {"no change", [] {}},
        {"the target redeclared as a floating value", [] { AllocFloatArrayVar(A, Single(), 0.0); }},
        {"the target redeclared as a text", [] { AllocStringArrayVar(A, Single(), "", 0); }},
        {"the target grown to an array (its storage moves)", [] { ResizeVarDim1(A, 4096); }},
        {"the target redeclared in place with the same shape", [] { AllocIntArrayVar(A, Single(), 0); }},
        {"an operand grown to an array", [] { ResizeVarDim1(B, 4096); }},
        {"an operand redeclared as a floating value", [] { AllocFloatArrayVar(B, Single(), 0.0); }},
        {"an operand redeclared as a text", [] { AllocStringArrayVar(B, Single(), "", 0); }},
        {"the condition's variable made an array of 6", [] { AllocIntArrayVar(A, Row(6), 0); }},
        {"the loop counter's record made floating", [] { AllocFloatArrayVar(LOOP_COUNTER, Single(), 0.0); }},
        {"the loop counter's record made a text", [] { AllocStringArrayVar(LOOP_COUNTER, Single(), "", 0); }},
        {"the table made anew, every variable declared again",
         [] {
             AllocVariableTable(g_variableTableSize);
             RedeclareAll();
         }},
        {"the table made anew, the operand left undeclared",
         [] {
             AllocVariableTable(g_variableTableSize);
             for (uint16_t id : {A, T, S}) AllocIntArrayVar(id, Single(), 0);
         }},
    };
    for (const ShapeChange& change : changes) {
        SCOPED_TRACE(change.what);
        const std::string fresh = RunAfter(change, false);
        const std::string warm = RunAfter(change, true);
        EXPECT_EQ(warm, fresh);
    }
}

// Two threads run the same counted loop a pass apart: each adds its own loop counter (1 + 2 + 3), never
// the other's.
TEST(ResolvedFormsTest, ThreadsOnTheSameInstructionsReadTheirOwnLoopCounter)
{
    ProjectWorld w;
    ScriptAssembler s;
    s.Label("SYSTEM_START").Wait(1).Wait(1).Wait(1).Wait(1).Wait(1).Wait(1).Exit();
    s.Label("COUNT_LATE").Wait(1);
    s.Label("COUNT").Loop(3).Set(C().Var(S), C().Var(S).Var(LOOP_COUNTER).Op('+')).Wait(1).EndLoop().Return();
    w.AddScript(s);
    w.DeclareInt(S);
    ASSERT_EQ(w.Boot(), 0);
    w.AddThread("early", 5, "COUNT");
    w.AddThread("late", 6, "COUNT_LATE");
    for (int pass = 0; pass < 6; pass++) w.Pass();
    EXPECT_EQ(GetVarElementInt(S, 0), 12);
    EXPECT_EQ(ProjectWorld::LastError(), 0);
}

// ---------------------------------------------------------------------------------------------------
// Instructions the walk runs together: an if command whose block is one assignment, an assignment
// before the loop end (a loop of that one assignment among them) and an assignment before the re-test.

// Each program is run from its label after the shape change, once walked and once with the debug features
// on (every instruction through its handler), in worlds that ran it before the change.
struct FusedProgram {
    const char* what;
    std::function<void(ScriptAssembler&)> body;
};

void BlockOfOne(ScriptAssembler& s)
{
    s.Loop(6).Set(C().Var(A), C().Var(A).Var(B).Op('+'));
    s.If(C().Var(A).Num(10).Op('>')).Set(C().Var(T), C().Var(T).Num(3).Op('-')).EndIf();
    s.If(C().Var(A).Num(12).Op('<')).Set(C().Var(S), C().Var(LOOP_COUNTER), 1).EndIf();
    s.EndLoop();
}

void LoopOfOne(ScriptAssembler& s)
{
    s.Loop(4).Set(C().Var(S), C().Var(S).Var(LOOP_COUNTER).Op('+')).EndLoop();
    s.Loop(2).Loop(3).Set(C().Var(T), C().Var(LOOP_COUNTER).Num(10).Op('*'), 1).EndLoop().EndLoop();
    s.Loop(3).Set(C().Var(A), C().Var(A).Num(2).Op('*')).Set(C().Var(B), C().Var(LOOP_COUNTER)).EndLoop();
}

void WhileLoop(ScriptAssembler& s)
{
    s.Set(W, 0);
    s.If(C().Var(W).Num(5).Op('<'));
    s.Set(C().Var(T), C().Var(T).Var(W).Op('+'));
    s.If(C().Var(T).Num(4).Op('>')).Set(C().Var(T), C().Var(T).Num(1).Op('-')).EndIf();
    s.Set(C().Var(W), C().Var(W).Num(1).Op('+'));
    s.IfRepeat().EndIf();
}

// The block's assignment divides its target by 0 (which leaves an integer as it is, and is reported by
// the handler when the target is a text or missing) on the third pass.
void ErrorInside(ScriptAssembler& s)
{
    s.Loop(5);
    s.If(C().Var(LOOP_COUNTER).Num(3).Op('=')).Set(C().Var(T), C().Var(B).Num(3).Op('-'), 4).EndIf();
    s.Set(C().Var(S), C().Var(S).Num(1).Op('+')).EndLoop();
}

// Blocks whose conditions name no variable: the variable named last is the one before them.
void UnnamedConditions(ScriptAssembler& s)
{
    s.Set(C().Var(A), C().Var(A).Var(B).Op('+'));
    s.If(C().Num(1).Num(2).Op('>')).Set(C().Var(T), C().Num(7)).EndIf();
    s.If(C().Num(2).Num(1).Op('>')).Set(C().Var(S), C().Var(S).Num(7).Op('+')).EndIf();
    s.If(C().Num(1).Num(2).Op('>')).Set(C().Var(T), C().Num(7)).EndIf();
}

// Sums and differences of two operands with the plain operator and with another: across the ends of 64
// bits, from a literal, on the loop counter, before a loop end and before a re-test.
void SumsAndDifferences(ScriptAssembler& s)
{
    s.Set(C().Var(T), C().Var(A).Num(INT64_MAX - 1).Op('+'));
    s.Set(C().Var(S), C().Var(B).Var(T).Op('-'));
    s.Set(C().Var(W), C().Num(-5).Var(B).Op('-'));
    s.Loop(3).Set(C().Var(T), C().Var(T).Then(C().Var(LOOP_COUNTER)).Op('-'));
    s.Set(C().Var(S), C().Var(S).Then(C().Var(LOOP_COUNTER)).Op('+')).EndLoop();
    s.Loop(2).Set(C().Var(B), C().Var(B).Var(T).Op('-')).EndLoop();
    s.If(C().Var(W).Num(-2).Op('<')).Set(C().Var(W), C().Var(W).Num(2).Op('+'));
    s.Set(C().Var(A), C().Var(A).Var(W).Op('-'), 1);
    s.IfRepeat().EndIf();
}

// A re-test inside a counted loop back to a block opened outside it, twice in each pass of an outer loop:
// the inner loop is left open and the outer loop's counter is read again; the block's condition compares
// an operator's result, the inner loop's value is a chain of three operators.
void ReTestLeavingALoop(ScriptAssembler& s)
{
    s.Loop(3).Set(W, 0);
    s.If(C().Var(W).Num(2).Op('+').Num(4).Op('<'));
    s.Set(C().Var(S), C().Var(S).Var(LOOP_COUNTER).Op('+')).Set(C().Var(W), C().Var(W).Num(1).Op('+'));
    s.Loop(4).Set(C().Var(T), C().Var(T).Num(3).Op('*').Var(LOOP_COUNTER).Op('+').Num(1000).Op('%'));
    s.IfRepeat().EndLoop().EndIf();
    s.EndLoop();
}

const FusedProgram FUSED_PROGRAMS[] = {
    {"a block of one assignment", BlockOfOne},
    {"a loop of one assignment", LoopOfOne},
    {"a while loop", WhileLoop},
    {"an error inside a block of one assignment", ErrorInside},
    {"blocks whose conditions name no variable", UnnamedConditions},
    {"sums and differences", SumsAndDifferences},
    {"a re-test that leaves a loop", ReTestLeavingALoop},
};

// The expression machine's record of its last evaluation (which the end command without records leaves
// as it is).
std::string LastEvaluation()
{
    return "named " + std::to_string(g_exprVarId) + "[" + std::to_string(g_exprVarElement) + "] mode " +
           std::to_string(g_exprMode) + " top " + std::to_string(g_exprTop) + " entry " +
           std::to_string(g_exprIntStack[0]) + (ExprIsText(0) ? " text " + std::string(ExprEntryText(0)) : "") + " ";
}

// The variables' types and their first `elements` elements (all of them when -1), the last report and the
// instruction it was reported at.
std::string VariablesAndReport(std::initializer_list<uint16_t> ids, int32_t elements)
{
    std::string out;
    for (uint16_t id : ids) {
        const ScriptVariable* var = FindVariable(id);
        out += std::to_string(id) + ":";
        if (!var) {
            out += "none ";
            continue;
        }
        out += std::to_string(var->type) + "=";
        const int32_t count = elements < 0 ? var->elementCount : elements;
        for (int32_t e = 0; e < count; e++) {
            if (var->type == VAR_TEXT) out += GetVarElementString(id, e) ? GetVarElementString(id, e) : "";
            else out += std::to_string(GetVarElementFloat(id, e));
            out += count > 1 ? "," : "";
        }
        out += " ";
    }
    const int32_t report = ProjectWorld::LastError();
    return out + "report " + std::to_string(report) + (report ? " at " + std::to_string(g_errorLine) : "");
}

// Every variable's type and element 0, the record of the last evaluation and the last report.
std::string FusedOutcome() { return LastEvaluation() + VariablesAndReport({A, B, T, S, W}, 1); }

// Each program run after each change, through the handlers and walked: both must leave the same.
template <size_t Programs, size_t Changes>
void ExpectWalkedAsHandlers(const FusedProgram (&programs)[Programs], const ShapeChange (&changes)[Changes],
                            std::string (*run)(const FusedProgram&, const ShapeChange&, bool walk))
{
    for (const FusedProgram& program : programs) {
        for (const ShapeChange& change : changes) {
            SCOPED_TRACE(std::string(program.what) + ", " + change.what);
            const std::string handlers = run(program, change, false);
            const std::string walked = run(program, change, true);
            EXPECT_EQ(walked, handlers);
        }
    }
}

// Runs the label with the values set, then again after the change with the values set again, walked or
// with the debug features on (every instruction through its handler).
void RunAroundChange(ProjectWorld& w, const char* label, const ShapeChange& change, bool walk, void (*setValues)())
{
    g_debugFeatures = walk ? 0 : 1;
    setValues();
    RunFromLabel(w, label);
    change.apply();
    setValues();
    g_exprVarId = -1;  // no variable named before the run
    g_exprVarElement = -1;
    RunFromLabel(w, label);
    g_debugFeatures = 0;
}

// The script of the program at the label, which ends with the end command.
void AddProgram(ProjectWorld& w, const char* label, const FusedProgram& program)
{
    ScriptAssembler s;
    s.Label("SYSTEM_START").Exit();
    s.Label(label);
    program.body(s);
    s.Exit();
    w.AddScript(s);
}

// The program run around the change on the integers A, B, T, S and W: what `outcome` finds in the world.
std::string RunOnIntegers(const FusedProgram& program, const ShapeChange& change, bool walk,
                          std::string (*outcome)(const ProjectWorld& w))
{
    ProjectWorld w;
    AddProgram(w, "FUSED", program);
    for (uint16_t id : {A, B, T, S, W}) w.DeclareInt(id);
    EXPECT_EQ(w.Boot(), 0);
    RunAroundChange(w, "FUSED", change, walk, [] {
        SetValues();
        SetValue(W, 0);
    });
    return outcome(w);
}

std::string RunFused(const FusedProgram& program, const ShapeChange& change, bool walk)
{
    return RunOnIntegers(program, change, walk, [](const ProjectWorld&) { return FusedOutcome(); });
}

TEST(ResolvedFormsTest, InstructionsRunTogetherGiveWhatTheirHandlersGive)
{
    const ShapeChange changes[] = {
        {"no change", [] {}},
        {"the block's target redeclared as a floating value", [] { AllocFloatArrayVar(T, Single(), 0.0); }},
        {"the block's target redeclared as a text", [] { AllocStringArrayVar(T, Single(), "", 0); }},
        {"the block's target grown to an array", [] { ResizeVarDim1(T, 4096); }},
        {"the loop's target grown to an array", [] { ResizeVarDim1(S, 4096); }},
        {"the loop's target redeclared as a floating value", [] { AllocFloatArrayVar(S, Single(), 0.0); }},
        {"the condition's variable redeclared as a text", [] { AllocStringArrayVar(A, Single(), "", 0); }},
        {"the while loop's counter redeclared as a floating value", [] { AllocFloatArrayVar(W, Single(), 0.0); }},
        {"the loop counter's record made floating", [] { AllocFloatArrayVar(LOOP_COUNTER, Single(), 0.0); }},
        {"the loop counter's record made a text", [] { AllocStringArrayVar(LOOP_COUNTER, Single(), "", 0); }},
        {"the table made anew, the block's target left undeclared",
         [] {
             AllocVariableTable(g_variableTableSize);
             for (uint16_t id : {A, B, S, W}) AllocIntArrayVar(id, Single(), 0);
         }},
    };
    ExpectWalkedAsHandlers(FUSED_PROGRAMS, changes, RunFused);
}

// The values the walk computes in the patterns above, against the same loops written out.
TEST(ResolvedFormsTest, InstructionsRunTogetherComputeTheLoopsValues)
{
    const ShapeChange none{"no change", [] {}};
    struct Expected {
        const FusedProgram& program;
        int64_t a, b, t, s;
    };
    // A + B six times from 4 (B 3): 7 10 13 16 19 22; T drops 3 for each of the last four; S gains the
    // counter of the first two passes, twice (once per run).
    // LoopOfOne: S = 0 + 1 + 2 + 3 + 4; T = 0 + (10 + 20 + 30) twice; A = 4 * 8; B the last counter.
    // WhileLoop: T = 0, 1, 3, 6 - 1 = 5, 5 + 4 - 1 = 8; W ends at 5.
    // ErrorInside: S counts the five passes.
    const Expected cases[] = {
        {FUSED_PROGRAMS[0], 22, 3, -12, 3},
        {FUSED_PROGRAMS[1], 32, 3, 120, 10},
        {FUSED_PROGRAMS[2], 4, 3, 8, 0},
        {FUSED_PROGRAMS[3], 4, 3, 0, 5},
    };
    for (const Expected& e : cases) {
        SCOPED_TRACE(e.program.what);
        RunFused(e.program, none, true);
        EXPECT_EQ(GetVarElementInt(A, 0), e.a);
        EXPECT_EQ(GetVarElementInt(B, 0), e.b);
        EXPECT_EQ(GetVarElementInt(T, 0), e.t);
        EXPECT_EQ(GetVarElementInt(S, 0), e.s);
    }
}

// ---------------------------------------------------------------------------------------------------
// Branches the walk takes on its own: a false condition whose next branch is an else without records, a
// conditional else, and the jump from a branch's end to the block's end; and waits. Each program ends its
// slice at a wait inside an open block or loop, so that the thread's place, blocks and wait and the fetched
// count are left as the walk or the handlers left them there.

ExprCode Pass() { return C().Var(LOOP_COUNTER); }
ExprCode PassMod(int64_t m) { return Pass().Num(m).Op('%'); }

void IfElseInLoop(ScriptAssembler& s)
{
    s.Loop(6).If(PassMod(2).Num(0).Op('=')).Set(C().Var(A), C().Var(A).Then(Pass()).Op('+'));
    s.Else().Set(C().Var(B), C().Var(B).Then(Pass()).Op('+')).EndIf();
    s.If(PassMod(3).Num(0).Op('=')).Set(C().Var(T), C().Var(T).Then(Pass()).Op('+'));
    s.ElseIf(PassMod(3).Num(1).Op('=')).Set(C().Var(S), C().Var(S).Then(Pass()).Op('+'));
    s.Else().Set(C().Var(W), C().Var(W).Num(1).Op('-')).EndIf();
    s.EndLoop();
    s.If(C().Var(A).Num(0).Op('>'));
    s.If(C().Var(T).Var(S).Op('>')).Set(C().Var(T), C().Num(1)).Else().Set(C().Var(S), C().Num(2)).EndIf();
    s.Wait(1).EndIf();
}

// Blocks outside a loop, each branch taken once, then a wait in the else of an open block.
void BranchesInTurn(ScriptAssembler& s)
{
    for (int64_t k = 0; k < 3; k++) {
        s.If(C().Var(A).Num(4 + k).Op('>')).Set(C().Var(T), C().Var(T).Num(1).Op('+'));
        s.ElseIf(C().Var(A).Num(4 + k).Op('=')).Set(C().Var(S), C().Var(S).Num(10).Op('+'));
        s.Else().Set(C().Var(W), C().Var(W).Num(100).Op('+')).EndIf();
    }
    s.If(C().Var(T).Num(9).Op('>')).Set(C().Var(A), C().Num(0)).Else().Wait(1).Set(C().Var(B), C().Num(5)).EndIf();
}

// Waits of no frames (which run on), then a wait of a variable's count in a loop: the thread stops at it
// with its count fetched.
void WaitsInALoop(ScriptAssembler& s)
{
    s.Wait(0).Set(C().Var(W), C().Var(A).Num(4).Op('-')).Wait(0);
    s.Loop(3).Set(C().Var(T), C().Var(T).Then(Pass()).Op('+')).Wait(0);
    s.If(Pass().Num(2).Op('=')).Wait(0).Set(C().Var(S), C().Num(9)).EndIf();
    s.EndLoop();
    s.Loop(4).Set(C().Var(T), C().Var(T).Num(1).Op('+'));
    s.Emit(SLOT_WAIT, {ExprArg(0, C().Var(B).Num(1).Op('-'))}).EndLoop();
}

// Conditions of every binary operator on the loop counter and a literal (0, -1 and 3 among them), alone,
// compared with a literal, and as a comparison of the counter; of every operator on a variable that
// passes both ends of the integers (W) or small values of both signs (S) and a literal, compared with a
// literal; and of every operator whose right operand or compared value is not a literal: S, which passes
// 0 and -1, or the counter. Each block's outcome is folded into T by an odd multiplier, so that any branch taken otherwise
// changes it.
void OperatorConditions(ScriptAssembler& s)
{
    const char ops[] = "+-*/%AO^=!><ZS&|";
    const char compared[] = "=!><ZS";
    const auto block = [&s](const ExprCode& condition) {
        s.If(condition).Set(C().Var(T), C().Var(T).Num(7).Op('*').Num(1).Op('+'));
        s.Else().Set(C().Var(T), C().Var(T).Num(7).Op('*').Num(2).Op('+')).EndIf();
    };
    // W: INT64_MIN + 5, INT64_MIN, then wrapped to INT64_MAX - 4, INT64_MAX - 9; S: 1, 0, -1, -2.
    s.Set(C().Var(W), C().Int64(INT64_MIN).Num(10).Op('+'));
    s.Loop(4);
    s.Set(C().Var(W), C().Var(W).Num(5).Op('-')).Set(C().Var(S), C().Num(2).Then(Pass()).Op('-'));
    for (const char* op = ops; *op; op++) {
        for (int64_t right : {int64_t(0), int64_t(-1), int64_t(3)}) {
            block(Pass().Num(right).Op(*op));
            for (const char* c = compared; *c; c++) block(Pass().Num(right).Op(*op).Num(2).Op(*c));
        }
        for (const char* c = compared; *c; c++) {
            for (uint16_t left : {W, S})
                for (int64_t right : {int64_t(-1), int64_t(3), int64_t(7)})
                    for (int64_t value : {int64_t(-1), int64_t(1)})
                        block(C().Var(left).Num(right).Op(*op).Num(value).Op(*c));
            block(Pass().Var(S).Op(*op).Num(1).Op(*c));
            block(C().Var(W).Num(7).Op(*op).Then(Pass()).Op(*c));
        }
    }
    for (const char* c = compared; *c; c++) block(Pass().Num(2).Op(*c));
    s.EndLoop();
    s.Wait(1);
}

// Blocks of one assignment in each branch: with operators other than the plain one, on a condition that
// names no variable, a branch writing the variable its condition reads, one nested in another block, and
// one inside the open block the slice ends in.
void IfElseOfOneAssignmentEach(ScriptAssembler& s)
{
    const auto block = [&s](const ExprCode& condition, const ExprCode& yes, const ExprCode& no) {
        s.If(condition).Set(C().Var(A), yes, 1).Else().Set(C().Var(B), no, 3).EndIf();
    };
    s.Loop(5);
    block(PassMod(2).Num(1).Op('='), Pass(), C().Num(-3));
    s.If(C().Num(2).Num(1).Op('>')).Set(C().Var(T), C().Var(T).Then(Pass()).Op('-'));
    s.Else().Set(C().Var(S), C().Num(9)).EndIf();
    s.If(C().Var(W).Num(2).Op('<')).Set(C().Var(W), C().Var(W).Num(1).Op('+'));
    s.Else().Set(C().Var(W), C().Var(A), 2).EndIf();
    s.If(Pass().Num(3).Op('>'));
    s.If(C().Var(A).Var(B).Op('>')).Set(C().Var(S), C().Var(A));
    s.Else().Set(C().Var(S), C().Var(B).Num(1).Op('+')).EndIf();
    s.EndIf();
    s.EndLoop();
    s.If(C().Var(A).Num(0).Op('>'));
    block(C().Var(S).Var(T).Op('<'), C().Var(S).Var(T).Op('-'), C().Num(2));
    s.Wait(1).EndIf();
}

// Assignments of values the walk does not evaluate (texts, a text read as a number), between the ones it
// does and after a fetched count of no frames, in a loop and in branches; then one whose operator is out
// of range, which ends the slice in an open block.
void AssignmentsByHandler(ScriptAssembler& s)
{
    s.Loop(4).Set(C().Var(S), C().Var(S).Then(Pass()).Op('+'));
    s.Emit(SLOT_WAIT, {ExprArg(0, C().Var(W).Num(0).Op('*'))});
    s.Set(C().Var(A), C().Text("item").Then(PassMod(3)).Op('s').Op('+'));
    s.Set(C().Var(T), C().Text("1").Then(Pass()).Op('s').Op('+').Op('i'), 1);
    s.If(PassMod(2).Num(0).Op('=')).Set(C().Var(B), C().Text("7").Op('i'), 3);
    s.Else().Set(C().Var(W), C().Var(W).Num(1).Op('+')).EndIf();
    s.EndLoop();
    s.If(C().Var(S).Num(0).Op('>')).Set(C().Var(W), C().Text("x"), 9).Set(C().Var(S), C().Num(0)).EndIf();
}

const FusedProgram BRANCH_PROGRAMS[] = {
    {"if/else and if/else-if/else in a loop", IfElseInLoop},
    {"if/else of one assignment each", IfElseOfOneAssignmentEach},
    {"assignments left to their handler", AssignmentsByHandler},
    {"each branch in turn", BranchesInTurn},
    {"waits in a loop", WaitsInALoop},
    {"conditions of every operator", OperatorConditions},
};

// The main thread's place and open blocks.
std::string ThreadBlocks(const ScriptThread* t)
{
    if (!t) return "no main thread";
    std::string out = "ip " + std::to_string(t->ip) + " waits " + std::to_string(t->waitFrames) + " loops " +
                      std::to_string(t->loopDepth) + " blocks " + std::to_string(t->ifDepth) + ":";
    for (int k = 0; k < 4; k++)
        out += " " + std::to_string(t->ifStart[k]) + "/" + std::to_string(t->loopDepthAtIf[k]) + "-" +
               std::to_string(t->ifEnd[size_t(k)]);
    return out + " ";
}

std::string RunBranches(const FusedProgram& program, const ShapeChange& change, bool walk)
{
    return RunOnIntegers(program, change, walk, [](const ProjectWorld& w) {
        return ThreadBlocks(w.Main()) + "fetched " + std::to_string(g_commandArgCount) + ": " +
               std::to_string(g_commandArgs.intValue[1]) + " " + std::to_string(g_commandArgs.varId[1]) + "[" +
               std::to_string(g_commandArgs.varElement[1]) + "] " + FusedOutcome();
    });
}

TEST(ResolvedFormsTest, BranchesLeaveTheThreadAsTheirHandlersLeaveIt)
{
    const ShapeChange changes[] = {
        {"no change", [] {}},
        {"a branch's target redeclared as a floating value", [] { AllocFloatArrayVar(S, Single(), 0.0); }},
        {"the conditions' variable redeclared as a text", [] { AllocStringArrayVar(A, Single(), "", 0); }},
        {"the loop counter's record made floating", [] { AllocFloatArrayVar(LOOP_COUNTER, Single(), 0.0); }},
    };
    ExpectWalkedAsHandlers(BRANCH_PROGRAMS, changes, RunBranches);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Assignments to and from array elements of one index, which the walk runs on numbers: walked and through
// the handlers, after the arrays' shapes changed, they must leave the same elements, the same record of
// the last evaluation and the same reports.

constexpr uint16_t R = 1010, Q = 1011;
constexpr uint16_t CALL_INT = 50;

ExprCode At(uint16_t id, const ExprCode& index) { return C().ArrayRef(id).Then(index).Close(); }
ExprCode CallInt(int64_t slot) { return C().ArrayRef(CALL_INT).Num(slot).Close(); }

void ElementLoop(ScriptAssembler& s)
{
    s.Loop(8);
    s.Set(At(R, PassMod(6)), At(R, PassMod(6)).Var(LOOP_COUNTER).Op('+'));
    s.Set(At(R, C().Var(LOOP_COUNTER).Num(1).Op('+').Num(6).Op('%')), At(R, PassMod(6)).Num(2).Op('*'), 2);
    s.Set(C().Var(A), At(R, PassMod(6)).Then(At(R, At(Q, PassMod(4)).Num(6).Op('%'))).Op('+'));
    s.If(At(R, PassMod(6)).Num(10).Op('>')).Set(At(Q, PassMod(4)), At(Q, PassMod(4)).Num(1).Op('+')).EndIf();
    s.Set(At(Q, PassMod(3)), C().Num(40));  // a value naming no variable leaves the target element named
    s.EndLoop();
}

// A re-tested block whose re-test follows an assignment of an element: the re-test's fetched count names
// the element the value read.
void ElementWhileLoop(ScriptAssembler& s)
{
    s.Set(B, 0);
    s.If(C().Var(B).Num(4).Op('<')).Add(B, 1).Set(C().Var(A), C().Var(A).Then(At(R, C().Var(B)))).IfRepeat().EndIf();
}

// An index past the end on the fifth pass.
void ElementPastTheEnd(ScriptAssembler& s)
{
    s.Loop(6).Set(At(Q, C().Var(LOOP_COUNTER).Num(1).Op('-')), C().Var(LOOP_COUNTER).Num(3).Op('*')).EndLoop();
}

// Call parameters read as elements inside the subroutine.
void ElementsOfACall(ScriptAssembler& s)
{
    s.Loop(5).Gosub("ELEMENT_CALL", {ExprArg(GOSUB_INT_PARAM, C().Var(LOOP_COUNTER)),
                                     ExprArg(GOSUB_INT_PARAM + 1, C().Num(4))});
    s.EndLoop();
    s.Exit();
    s.Label("ELEMENT_CALL");
    s.Set(At(R, CallInt(1).Num(6).Op('%')), CallInt(1).Then(At(Q, CallInt(2).Num(1).Op('-'))).Op('+'));
    s.Set(C().Var(B), CallInt(2));
    s.Return();
}

// Indexes whose low 32 bits select the element; the last one read is the one recorded, as it was given.
void ElementLowBits(ScriptAssembler& s)
{
    const ExprCode high = C().Num(int64_t(1) << 32);
    s.Loop(3).Set(At(R, C().Var(LOOP_COUNTER).Then(high).Op('+')), C().Var(LOOP_COUNTER));
    s.Set(C().Var(B), At(Q, C().Then(high).Num(3).Op('+'))).EndLoop();
}

const FusedProgram ELEMENT_PROGRAMS[] = {
    {"a loop over elements", ElementLoop},
    {"an index past the end", ElementPastTheEnd},
    {"call parameters as elements", ElementsOfACall},
    {"a re-tested block after an element", ElementWhileLoop},
    {"indexes beyond 32 bits", ElementLowBits},
};

// The record of the last evaluation with the last reference's index, the variable the last fetch named,
// every element of the arrays and A and B, and the last report.
std::string ElementOutcome()
{
    return LastEvaluation() + "indexes " + std::to_string(g_exprIndexCount) + " (" +
           std::to_string(g_exprIndexValues[0]) + ") fetched " + std::to_string(g_commandArgs.varId[1]) + "[" +
           std::to_string(g_commandArgs.varElement[1]) + "] " + VariablesAndReport({R, Q, A, B}, -1);
}

void SetElements()
{
    for (uint16_t id : {R, Q}) {
        const ScriptVariable* var = FindVariable(id);
        for (int32_t e = 0; var && e < var->elementCount; e++) {
            if (var->type == VAR_TEXT) SetVarElementString(id, e, "3");
            else if (var->type == VAR_REAL) SetVarElementFloat(id, e, 1.5 * e - 2.25);
            else SetVarElementInt(id, e, e * 5 + 1);
        }
    }
    SetValue(A, 0);
    SetValue(B, 0);
}

std::string RunElements(const FusedProgram& program, const ShapeChange& change, bool walk)
{
    ProjectWorld w;
    AddProgram(w, "ELEMENTS", program);
    w.DeclareInt(R, 0, {6});
    w.DeclareInt(Q, 0, {4});
    for (uint16_t id : {A, B}) w.DeclareInt(id);
    EXPECT_EQ(w.Boot(), 0);
    RunAroundChange(w, "ELEMENTS", change, walk, SetElements);
    return ElementOutcome();
}

TEST(ResolvedFormsTest, ElementAssignmentsGiveWhatTheirHandlersGive)
{
    VarShape grid;
    grid.dimCount = 2;
    grid.dims[0] = 2;
    grid.dims[1] = 3;
    const ShapeChange changes[] = {
        {"no change", [] {}},
        {"the array made floating", [] { AllocFloatArrayVar(R, Row(6), 0.0); }},
        {"the array made a text array", [] { AllocStringArrayVar(R, Row(6), "", 0); }},
        {"the array shrunk to 3", [] { AllocIntArrayVar(R, Row(3), 0); }},
        {"the array grown to 4096 (its storage moves)", [] { ResizeVarDim1(R, 4096); }},
        {"the array made 2 x 3", [grid] { AllocIntArrayVar(R, grid, 0); }},
        {"the second array made a single value", [] { AllocIntArrayVar(Q, Single(), 0); }},
        {"the table made anew, the arrays left undeclared",
         [] {
             AllocVariableTable(g_variableTableSize);
             for (uint16_t id : {A, B}) AllocIntArrayVar(id, Single(), 0);
         }},
    };
    ExpectWalkedAsHandlers(ELEMENT_PROGRAMS, changes, RunElements);
}

// The values the walk computes on elements, against the loop written out.
TEST(ResolvedFormsTest, ElementAssignmentsComputeTheLoopsValues)
{
    const ShapeChange none{"no change", [] {}};
    RunElements(ELEMENT_PROGRAMS[0], none, true);
    int64_t r[6], q[4], a = 0;
    for (int e = 0; e < 6; e++) r[e] = e * 5 + 1;
    for (int e = 0; e < 4; e++) q[e] = e * 5 + 1;
    for (int64_t i = 1; i <= 8; i++) {
        r[i % 6] = r[i % 6] + i;
        r[(i + 1) % 6] -= r[i % 6] * 2;
        a = r[i % 6] + r[q[i % 4] % 6];
        if (r[i % 6] > 10) q[i % 4] = q[i % 4] + 1;
        q[i % 3] = 40;
    }
    EXPECT_EQ(ProjectWorld::LastError(), 0);
    for (int e = 0; e < 6; e++) EXPECT_EQ(GetVarElementInt(R, e), r[e]) << "element " << e;
    for (int e = 0; e < 4; e++) EXPECT_EQ(GetVarElementInt(Q, e), q[e]) << "element " << e;
    EXPECT_EQ(GetVarElementInt(A, 0), a);
}

// ---------------------------------------------------------------------------------------------------
// Gosubs and returns that the walk runs itself, against the same instructions run one by one through
// their handlers: both run from the label until the end command, which the walk leaves to its handler,
// so that what the walk leaves when it stops (the thread's calls and blocks, every call slot, the fetched
// arguments, the expression machine) is compared before the end command fetches anything.

namespace {

constexpr uint16_t RETURN_INT = 54;

ExprCode ReturnInt(int64_t slot) { return C().ArrayRef(RETURN_INT).Num(slot).Close(); }
AsmArg CallArg(int slot, const ExprCode& value) { return ExprArg(uint8_t(GOSUB_INT_PARAM + slot - 1), value); }
AsmArg ReturnArg(int slot, const ExprCode& value) { return ExprArg(uint8_t(RETURN_INT_PARAM + slot - 1), value); }

// A subroutine of two parameters returning their sum, three times the second, and their difference
// beside slot 0 (which reads 0), called in a loop.
void CallsInALoop(ScriptAssembler& s)
{
    s.Loop(4).Gosub("SUM", {CallArg(1, C().Var(LOOP_COUNTER)), CallArg(2, C().Var(A))});
    s.Set(C().Var(A), ReturnInt(1)).Set(C().Var(B), C().Var(B).Then(ReturnInt(4)).Op('+'));
    s.Set(C().Var(W), C().Var(W).Then(ReturnInt(5)).Op('-')).EndLoop().Exit();
    const ExprCode difference = CallInt(1).Then(CallInt(2)).Op('-').Then(CallInt(0)).Op('+');
    s.Label("SUM").Return({ReturnArg(1, CallInt(1).Then(CallInt(2)).Op('+')), ReturnArg(4, CallInt(2).Num(3).Op('*')),
                           ReturnArg(5, difference)});
}

// Calls two deep from inside blocks and loops, the inner one giving slot 10 and reading the outer's
// parameters; the outer returns what the inner returned.
void NestedCalls(ScriptAssembler& s)
{
    s.If(C().Var(A).Num(0).Op('>')).Loop(3).Gosub("OUTER", {CallArg(3, C().Var(LOOP_COUNTER))}).EndLoop().EndIf();
    s.Set(C().Var(W), ReturnInt(2)).Exit();
    s.Label("OUTER").If(CallInt(3).Num(2).Op('!'));
    s.Gosub("INNER", {CallArg(1, CallInt(3).Num(10).Op('*')), CallArg(10, C().Var(B))}).EndIf();
    s.Set(C().Var(T), C().Var(T).Then(ReturnInt(1)).Op('+')).Return({ReturnArg(2, ReturnInt(1))});
    s.Label("INNER").Loop(2).Set(C().Var(S), C().Var(S).Then(CallInt(1)).Op('+')).EndLoop();
    s.Return({ReturnArg(1, CallInt(1).Then(CallInt(10)).Op('+'))});
}

// The walk stops right after a gosub: its label first, its label last, and without parameters.
void StopAfterGosub(ScriptAssembler& s)
{
    s.Gosub("STOP", {CallArg(1, C().Var(A).Num(2).Op('*')), CallArg(2, C().Num(7))});
    s.Label("STOP").Exit();
}

void StopAfterGosubLabelLast(ScriptAssembler& s)
{
    s.Emit(SLOT_GOSUB, {CallArg(2, C().Var(B)), TextArg(0, "STOP_LAST")});
    s.Label("STOP_LAST").Exit();
}

void StopAfterPlainGosub(ScriptAssembler& s)
{
    s.Set(C().Var(T), C().Var(B)).Gosub("STOP_PLAIN");
    s.Label("STOP_PLAIN").Exit();
}

// The walk stops right after a return of a value naming a call parameter's element, and after a return
// without values that follows a gosub of more records (whose later positions the fetch keeps).
void StopAfterReturn(ScriptAssembler& s)
{
    s.Gosub("BACK", {CallArg(2, C().Var(B)), CallArg(1, C().Var(A))}).Exit();
    s.Label("BACK").Return({ReturnArg(3, C().Var(A).Then(CallInt(2)).Op('+'))});
}

void StopAfterPlainReturn(ScriptAssembler& s)
{
    s.Gosub("PLAIN_BACK", {CallArg(1, C().Var(A)), CallArg(2, C().Num(5)), CallArg(3, C().Var(B))}).Exit();
    s.Label("PLAIN_BACK").Return();
}

// A return with no call open, which the handler reports in the main thread.
void ReturnWithoutCall(ScriptAssembler& s)
{
    s.Set(C().Var(A), C().Num(3)).Return({ReturnArg(1, C().Var(A))}).Exit();
}

// Calls nested until the stack is full: the gosub at depth 63 is reported by its handler.
void CallsToTheLimit(ScriptAssembler& s)
{
    s.Gosub("DEEPER", {CallArg(1, C().Num(1))}).Exit();
    s.Label("DEEPER").Set(C().Var(S), CallInt(1));
    s.Gosub("DEEPER", {CallArg(1, CallInt(1).Num(1).Op('+')), CallArg(5, C().Var(S))}).Exit();
}

// Parameters the walk leaves to the handler: floating and text ones beside an integer, a slot given
// twice, and an integer evaluated in floating context.
void OtherParameters(ScriptAssembler& s)
{
    s.Loop(2).Gosub("MIXED", {RealArg(GOSUB_RAW_PARAM + 1, 2.5), TextArg(GOSUB_TEXT_PARAM + 2, "x"),
                              CallArg(3, C().Var(LOOP_COUNTER))});
    s.Emit(SLOT_GOSUB, {TextArg(0, "MIXED"), CallArg(1, C().Num(4)), CallArg(1, C().Var(A))});
    AsmArg floating = CallArg(2, C().Var(B).Num(2).Op('/'));
    floating.kind = 2;
    s.Gosub("MIXED", {floating}).EndLoop().Exit();
    s.Label("MIXED").Set(C().Var(T), C().Var(T).Then(CallInt(3)).Then(CallInt(1)).Op('+').Then(CallInt(2)).Op('+'));
    s.Return({ReturnArg(1, CallInt(3)), RealArg(RETURN_RAW_PARAM + 1, 0.25), TextArg(RETURN_TEXT_PARAM + 2, "r")});
}

// Calls and returns of one level taken in turns by the handlers (floating and text parameters) and by
// the walk, each clearing the slots the other gave last, with the subroutine reading every integer slot.
void CallsOfBothKinds(ScriptAssembler& s)
{
    s.Loop(2).Gosub("HANDLED", {RealArg(GOSUB_RAW_PARAM + 1, 2.5), TextArg(GOSUB_TEXT_PARAM + 2, "x"),
                                CallArg(4, C().Num(6))});
    s.Gosub("WALKED", {CallArg(1, C().Var(LOOP_COUNTER))});
    s.Gosub("WALKED", {CallArg(5, C().Var(A)), CallArg(6, C().Num(1))});
    s.Gosub("HANDLED", {TextArg(GOSUB_TEXT_PARAM, "t"), CallArg(10, C().Num(3))});
    s.Set(C().Var(W), C().Var(W).Then(ReturnInt(2)).Op('+').Then(ReturnInt(4)).Op('+')).EndLoop().Exit();
    ExprCode sum = CallInt(1);
    for (int slot = 2; slot <= 10; slot++) sum.Then(CallInt(slot)).Op('+');
    s.Label("HANDLED").Set(C().Var(T), C().Var(T).Then(sum).Op('+'));
    s.Return({RealArg(RETURN_RAW_PARAM, 0.5), TextArg(RETURN_TEXT_PARAM + 1, "r"), ReturnArg(4, CallInt(4))});
    s.Label("WALKED").Set(C().Var(S), C().Var(S).Then(sum).Op('+'));
    s.Return({ReturnArg(2, CallInt(5).Then(CallInt(4)).Op('+')), ReturnArg(3, CallInt(1))});
}

// Values that read a slot by a computed index beside values of one slot, of two slots, of a variable and
// of a product: the return whose first value may read past the slots given, in a loop.
void ComputedSlotReads(ScriptAssembler& s)
{
    s.Loop(3).Gosub("PICK", {CallArg(1, C().Var(LOOP_COUNTER)), CallArg(2, C().Var(A).Num(2).Op('*'))});
    s.Set(C().Var(T), C().Var(T).Then(ReturnInt(1)).Op('+').Then(ReturnInt(2)).Op('+')).EndLoop().Exit();
    const ExprCode picked = C().ArrayRef(CALL_INT).Then(CallInt(1)).Close();
    s.Label("PICK").Return({ReturnArg(1, picked), ReturnArg(2, CallInt(2).Then(CallInt(1)).Op('-')),
                            ReturnArg(3, CallInt(2)), ReturnArg(4, C().Var(B))});
}

const FusedProgram CALL_PROGRAMS[] = {
    {"calls in a loop", CallsInALoop},
    {"nested calls in blocks and loops", NestedCalls},
    {"a stop after a gosub", StopAfterGosub},
    {"a stop after a gosub whose label comes last", StopAfterGosubLabelLast},
    {"a stop after a gosub without parameters", StopAfterPlainGosub},
    {"a stop after a return", StopAfterReturn},
    {"a stop after a return without values", StopAfterPlainReturn},
    {"a return without a call", ReturnWithoutCall},
    {"calls to the stack's limit", CallsToTheLimit},
    {"floating, text and repeated parameters", OtherParameters},
    {"calls of the handlers and of the walk in turns", CallsOfBothKinds},
    {"values reading a slot by a computed index", ComputedSlotReads},
};

// Runs the main thread from the label as the scheduler runs it, walked or each instruction through its
// handler, until the end command (not run) or the end of the slice.
void RunToTheEnd(ProjectWorld& w, const char* label, bool walk)
{
    ScriptThread* t = w.Main();
    const LabelRecord& start = g_labelTable[size_t(FindLabel(label, std::strlen(label)))];
    ASSERT_EQ(JumpThread(t, start.fileNumber, start.ip), 0);
    t->loopDepth = 0;
    t->ifDepth = 0;
    t->callDepth = 0;
    g_quitRequested = 0;
    g_currentThread = t;
    g_currentThreadNode = FindNodeByPath(w.ThreadRoot(), "SYSTEM", 0);
    for (int steps = 0; steps < 100000 && !g_quitRequested; steps++) {
        if (walk && RunInstructionForms(t) != 0) break;
        const int32_t ip = t->ip;
        if (ip < 0 || ip >= t->lineCount || t->handlerTables[1][ip] == CmdExit) break;
        t->ip = ip + 1;
        g_currentInstruction = ip;
        if (t->handlerTables[1][ip]() != 0) break;
    }
}

// What a run leaves where nothing else put it yet: the fetched positions, the machine's first text.
void ClearLeftovers()
{
    LeaveFetchedRecords(nullptr, 0);
    for (int p = 1; p <= 6; p++) {
        ScriptArgument none;
        none.paramIndex = 99;
        LeaveFetchedRecordAt(p, none);
        LeaveFetchedInt(p, -7, -7, -7);
    }
    if (g_exprTextSlots[1]) g_exprTextSlots[1][0] = '\0';
    g_exprVarId = -1;
    g_exprVarElement = -1;
}

template <class T>
std::string Slots(const T* values)
{
    std::string out;
    for (int k = 1; k < CALL_SLOTS; k++) out += std::to_string(values[k]) + ",";
    return out;
}

std::string TextSlots(const std::string* texts)
{
    std::string out;
    for (int k = 1; k < CALL_SLOTS; k++) out += texts[k] + ",";
    return out;
}

// The thread's calls: the depth, each level's return point and depths, parameters and return values.
std::string Calls(const ScriptThread* t)
{
    std::string out = "calls " + std::to_string(t->callDepth) + ":";
    for (int level : {0, 1, 2, 3, 62, 63}) {
        out += " [" + std::to_string(level) + "] " + std::to_string(t->returnIp[level]) + "/" +
               std::to_string(t->returnFile[level]) + "/" + std::to_string(t->returnLine[level]) + "/" +
               std::to_string(t->ifDepthAtCall[level]) + "/" + std::to_string(t->loopDepthAtCall[level]) + " in " +
               Slots(t->callIntParam[level]) + Slots(t->callRealParam[level]) + TextSlots(t->callTextParam[level]) +
               Slots(t->callParamSet[level]) + " out " + Slots(t->returnInt[level]) + Slots(t->returnReal[level]) +
               TextSlots(t->returnText[level]) + Slots(t->returnSet[level]);
    }
    return out + " ";
}

// The fetched arguments: the count, the parameters given and the first six positions.
std::string Fetched()
{
    std::string out = "fetched " + std::to_string(g_commandArgCount) + "/" + std::to_string(g_commandArgEvalFailed) + " given";
    for (int param = 0; param < 40; param++)
        if (g_commandArgs.argPosition[param]) out += " " + std::to_string(param) + "@" + std::to_string(g_commandArgs.argPosition[param]);
    for (int p = 1; p <= 6; p++) {
        out += " (" + std::to_string(g_commandArgs.paramIndex[p]) + " " + std::to_string(g_commandArgs.exprKind[p]) +
               " " + std::to_string(g_commandArgs.exprLength[p]) + " " + std::to_string(g_commandArgs.intValue[p]) +
               " " + std::to_string(g_commandArgs.varId[p]) + "[" + std::to_string(g_commandArgs.varElement[p]) +
               "] " + std::to_string(g_commandArgs.varRefFlag[p]) + " '" +
               (g_commandArgs.text[p] ? g_commandArgs.text[p] : "null") + "'" +
               (g_commandArgs.rawExpr[p] ? " raw" : "") + ")";
    }
    return out + " ";
}

// The machine beside LastEvaluation: the marker, the last reference, the result and the first text slot.
std::string Machine()
{
    return LastEvaluation() + "marker " + std::to_string(g_exprMarker) + " indexes " +
           std::to_string(g_exprIndexCount) + " (" + std::to_string(g_exprIndexValues[0]) + ") result " +
           std::to_string(g_exprLastResult) + " text '" + (g_exprTextSlots[1] ? g_exprTextSlots[1].get() : "") +
           "' ";
}

std::string RunCalls(const FusedProgram& program, const ShapeChange& change, bool walk)
{
    ProjectWorld w;
    ScriptAssembler s;
    s.Label("SYSTEM_START").Exit();
    s.Label("CALLS");
    program.body(s);
    w.AddScript(s);
    ScriptAssembler far(1);
    far.Label("FAR").Gosub("FAR_SUB", {CallArg(1, CallInt(2))}).Return({ReturnArg(1, ReturnInt(1).Num(1).Op('+'))});
    far.Label("FAR_SUB").Return({ReturnArg(1, CallInt(1).Num(2).Op('*'))});
    w.AddScript(far);
    for (uint16_t id : {A, B, T, S, W}) w.DeclareInt(id);
    EXPECT_EQ(w.Boot(), 0);
    const auto setValues = [] {
        SetValues();
        SetValue(W, 0);
    };
    setValues();
    RunToTheEnd(w, "CALLS", walk);
    change.apply();
    setValues();
    ClearLeftovers();
    RunToTheEnd(w, "CALLS", walk);
    const ScriptThread* t = w.Main();
    return ThreadBlocks(t) + Calls(t) + Fetched() + Machine() + VariablesAndReport({A, B, T, S, W}, 1);
}

// A call into the other file and back, whose subroutine calls one of its own file.
void CallIntoAnotherFile(ScriptAssembler& s)
{
    s.Loop(2).Gosub("FAR", {CallArg(2, C().Var(LOOP_COUNTER).Then(C().Var(A)).Op('+'))});
    s.Set(C().Var(T), C().Var(T).Then(ReturnInt(1)).Op('+')).EndLoop().Exit();
}

TEST(ResolvedFormsTest, CallsLeaveTheThreadAsTheirHandlersLeaveIt)
{
    const ShapeChange changes[] = {
        {"no change", [] {}},
        {"a parameter's variable redeclared as a text", [] { AllocStringArrayVar(A, Single(), "", 0); }},
        {"a parameter's variable redeclared as a floating value", [] { AllocFloatArrayVar(B, Single(), 0.0); }},
        {"a target redeclared as a floating value", [] { AllocFloatArrayVar(T, Single(), 0.0); }},
        {"the loop counter's record made floating", [] { AllocFloatArrayVar(LOOP_COUNTER, Single(), 0.0); }},
        {"the call parameters made a single value", [] { AllocIntArrayVar(CALL_INT, Single(), 0); }},
        {"the return values made an array of 3", [] { AllocIntArrayVar(RETURN_INT, Row(3), 0); }},
        {"the return values made an array of 4 (slot 4 past its end)", [] { AllocIntArrayVar(RETURN_INT, Row(4), 0); }},
        {"the return values made floating", [] { AllocFloatArrayVar(RETURN_INT, Row(11), 0.0); }},
    };
    const FusedProgram programs[] = {
        CALL_PROGRAMS[0], CALL_PROGRAMS[1], CALL_PROGRAMS[2], CALL_PROGRAMS[3], CALL_PROGRAMS[4],
        CALL_PROGRAMS[5], CALL_PROGRAMS[6], CALL_PROGRAMS[7], CALL_PROGRAMS[8], CALL_PROGRAMS[9],
        CALL_PROGRAMS[10], CALL_PROGRAMS[11], {"a call into another file", CallIntoAnotherFile},
    };
    ExpectWalkedAsHandlers(programs, changes, RunCalls);
}

// The values the walked calls compute, against the same calls written out.
TEST(ResolvedFormsTest, CallsComputeTheirValues)
{
    const ShapeChange none{"no change", [] {}};
    RunCalls(CALL_PROGRAMS[0], none, true);
    int64_t a = 4, b = 3;
    for (int64_t i = 1; i <= 4; i++) {
        b += a * 3;
        a = i + a;
    }
    EXPECT_EQ(GetVarElementInt(A, 0), a);
    EXPECT_EQ(GetVarElementInt(B, 0), b);
    EXPECT_EQ(GetVarElementInt(W, 0), -(1 - 4) - (2 - 5) - (3 - 7) - (4 - 10));
    RunCalls(CALL_PROGRAMS[1], none, true);
    // Passes 1 and 3 call the inner subroutine with 10 and 30 and B (3): S gains twice each, T the sums.
    EXPECT_EQ(GetVarElementInt(S, 0), 2 * 10 + 2 * 30);
    EXPECT_EQ(GetVarElementInt(T, 0), 13 + 13 + 33);
    EXPECT_EQ(GetVarElementInt(W, 0), 33);
    RunCalls(CALL_PROGRAMS[8], none, true);
    EXPECT_EQ(ProjectWorld::LastError(), 101600) << "the gosub at depth 63 is reported";
    EXPECT_EQ(GetVarElementInt(S, 0), 63);
    RunCalls(CALL_PROGRAMS[10], none, true);
    // Each subroutine sums only the integers its own call gave (the 6 of slot 4 is gone for the walked
    // calls, A and 1 for the handled one); the return slot 2 given as a text keeps the integer A before it.
    EXPECT_EQ(GetVarElementInt(T, 0), 2 * (6 + 3));
    EXPECT_EQ(GetVarElementInt(S, 0), (1 + 4 + 1) + (2 + 4 + 1));
    EXPECT_EQ(GetVarElementInt(W, 0), 2 * 4);
}

}  // namespace
