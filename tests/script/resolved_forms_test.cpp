// Instructions whose variable references were resolved on an earlier run, run again after the variables'
// shapes changed: each must give what the same change gives to instructions never run before (and, under
// the address sanitizer, touch no storage that was released). Threads running the same instructions each
// read their own loop counter.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/startup.h"
#include "script/project.h"
#include "script/variables.h"
#include "tests/support/project_world.h"

namespace {

using C = ExprCode;

constexpr uint16_t A = 1000, B = 1001, T = 1002, S = 1003;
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

}  // namespace
