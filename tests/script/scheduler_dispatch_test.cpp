// Dispatch through the command table: every slot has a handler, the unknown slots report, the small
// commands of the script machine do what they say; the flow system values read the current thread.
#include <gtest/gtest.h>

#include <algorithm>

#include "script/missing_object_reports.h"
#include "script/command_slots.h"
#include "script/dispatch.h"
#include "script/project.h"
#include "script/system_values_flow.h"
#include "script/variables.h"
#include "tests/support/project_world.h"
#include "shell/subsystem_calls.h"

namespace {

using C = ExprCode;

TEST(DispatchTest, EverySlotHasAHandlerAndTheEmptyOnesReport)
{
    RegisterSubsystemCalls();
    FillCommandHandlers();
    // The list is checked in both directions. A slot named here must hold CmdUnknown and one not
    // named must not, so giving slot 45 a handler of its own fails the test until 45 leaves the
    // list.
    const int unknown[] = {24, 25, 26, 27, 45, 68, 95, 96, 97, 98, 99};
    for (int slot = 0; slot < COMMAND_SLOTS; slot++) {
        SCOPED_TRACE(slot);
        ASSERT_NE(g_commandHandlers[slot], nullptr);
        const bool isUnknown = std::find(std::begin(unknown), std::end(unknown), slot) != std::end(unknown);
        EXPECT_EQ(g_commandHandlers[slot] == CmdUnknown, isUnknown);
    }
    // The loop above only shows that these slots do not hold CmdUnknown; this line pins them to
    // CmdNoOp, which lets a script pass over them without ending the run.
    for (int slot : {9, 37, 60, 63, 65, 66, 67}) EXPECT_EQ(g_commandHandlers[slot], CmdNoOp) << slot;
    EXPECT_EQ(g_commandHandlers[87], CmdWait);
    EXPECT_EQ(g_commandHandlers[39], CmdAssign);
}

TEST(DispatchTest, UnknownSlotEndsTheRunWith900050)
{
    ProjectWorld w;
    ScriptAssembler s;
    // 24 is one of the slots that EverySlotHasAHandlerAndTheEmptyOnesReport lists as unknown. Boot
    // still succeeds, so the error can only come from running the instruction.
    s.Label("SYSTEM_START").Emit(24).Exit();
    w.AddScript(s);
    ASSERT_EQ(w.Boot(), 0);
    w.RunUntilQuit();
    EXPECT_EQ(w.LastError(), 900050);
}

TEST(DispatchTest, MissingObjectReportSetsTheFlagOfSlotPMinusOne)
{
    ProjectWorld w;
    ScriptAssembler s;
    // Id p writes flag p - 1: id 2 clears flag 1, and id 5 stores 0x107 in flag 4, where only 7
    // fits in the byte. Id 1 would lead to flag 0 but is ignored.
    s.Label("SYSTEM_START").Emit(SLOT_MISSING_OBJECT_REPORT, {IntArg(2, 0), IntArg(5, 0x100 + 7), IntArg(1, 0)}).Exit();
    w.AddScript(s);
    ASSERT_EQ(w.Boot(), 0);
    // Starting from 1 makes a written 0 differ from a flag left alone.
    for (uint8_t& flag : g_reportMissingObject) flag = 1;
    w.RunUntilQuit();
    EXPECT_EQ(g_reportMissingObject[1], 0);
    EXPECT_EQ(g_reportMissingObject[4], 7) << "the low byte of the value";
    EXPECT_EQ(g_reportMissingObject[0], 1) << "parameters below 2 change nothing";
    EXPECT_EQ(w.LastError(), 0);
}

TEST(DispatchTest, WaitParameterZeroWinsOverMilliseconds)
{
    ProjectWorld w;
    ScriptAssembler s;
    s.Label("SYSTEM_START").Emit(SLOT_WAIT, {IntArg(0, 3), IntArg(1, 500)}).Exit();
    w.AddScript(s);
    ASSERT_EQ(w.Boot(), 0);
    // One pass leaves the thread inside its wait, where both fields can still be read.
    w.Pass();
    EXPECT_EQ(w.Main()->waitFrames, 3);
    EXPECT_EQ(w.Main()->waitUntil, 0u);
}

TEST(FlowValuesTest, ThreadStateThroughTheSystemValues)
{
    ProjectWorld w;
    ScriptAssembler s;
    s.Label("SYSTEM_START").Gosub("SUB", {IntArg(1, 4), IntArg(10, 6)}).Exit();
    s.Label("SUB");
    s.Set(C().Var(1000), ArrayElement(50, {10}));
    s.Set(C().Var(1001), ArrayElement(50, {0}));
    s.Set(C().Var(1002), C().Var(91));
    s.Set(C().Var(1003), C().Var(89));
    s.Set(C().Var(1004), C().Var(90));
    s.Return();
    w.AddScript(s);
    // The start value -1 shows that the 0 expected in 1001 was really stored by the script.
    for (uint16_t id : {1000, 1001, 1002, 1003}) w.DeclareInt(id, -1);
    w.DeclareText(1004);
    w.project.variables.totalsWord = 321;
    ASSERT_EQ(w.Boot(), 0) << w.LastMessage();
    w.RunUntilQuit();
    EXPECT_EQ(GetVarElementInt(1000, 0), 6);
    EXPECT_EQ(GetVarElementInt(1001, 0), 0) << "sub-index 0 is no slot";
    EXPECT_EQ(GetVarElementInt(1002, 0), 2) << "the folder and SYSTEM";
    EXPECT_EQ(GetVarElementInt(1003, 0), 321);
    EXPECT_STREQ(GetVarElementString(1004, 0), "SYSTEM");

    // Outside the scheduler (initial values at boot) they read 0.
    int64_t v = -1;
    // The getter returns true because it knows the id; having no thread only makes the value 0. v
    // starts at -1 so that this write is visible.
    ASSERT_TRUE(GetFlowSystemInt(50, 1, &v));
    EXPECT_EQ(v, 0);
    ASSERT_TRUE(GetFlowSystemInt(48, 0, &v));
    EXPECT_EQ(v, 0);
    char text[WORK_TEXT_BYTES] = "x";
    ASSERT_TRUE(GetFlowSystemString(90, 0, text, sizeof text));
    EXPECT_STREQ(text, "");
    // Sub-indexes outside 1..10 read nothing, even with a thread.
    ScriptThread* t = w.Main();
    g_currentThread = t;
    // The 5 sits at the last valid sub-index, so an 11 clamped to 10 would show up as 5 instead of
    // 0.
    t->callIntParam[0][10] = 5;
    for (int32_t n : {0, 11, -1, 1 << 30}) {
        ASSERT_TRUE(GetFlowSystemInt(50, n, &v));
        EXPECT_EQ(v, 0) << n;
    }
    // Id 54 reads one level above the current depth, here 63 + 1 = 64.
    t->callDepth = 63;
    ASSERT_TRUE(GetFlowSystemInt(54, 1, &v));
    EXPECT_EQ(v, 0) << "the level above 63 does not exist";
    // The pointer is global and the thread belongs to this test's world, so it must not outlive
    // the test.
    g_currentThread = nullptr;
}

}  // namespace
