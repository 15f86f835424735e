// The real program on a generated game: the main script starts two threads with start parameters and
// priorities, reads system values (a key counter after a scripted key press, the local time set for
// the run), ends a thread, makes the state string of a thread inside a loop and a call and loads it into
// a new thread that goes on where the first stood. The run ends at once when every check passed, and
// only after a long wait when one failed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "script/command_slots.h"
#include "tests/support/child_process.h"
#include "tests/support/config_writers.h"
#include "tests/support/game_folder.h"
#include "tests/support/project_writer.h"
#include "tests/support/run_report.h"
#include "tests/support/script_assembler.h"

namespace {

using C = ExprCode;
constexpr uint16_t PASSED = 1000, ORDER = 1001, OUT = 1002, STATE = 1003, TURNS = 1004, SAVED = 1005;
constexpr int CHECKS = 9;
constexpr int FAIL_WAIT_FRAMES = 3000;

C Eq(const C& value, int64_t want) { return C(value).Num(want).Op('='); }
C Element(uint16_t id, int64_t n) { return ArrayElement(id, {n}); }

int g_checkBit = 0;
// Each check sets its own bit of PASSED.
void Check(ScriptAssembler& s, const C& condition)
{
    s.Set(C().Var(PASSED), C(condition).Num(int64_t(1) << g_checkBit++).Op('*'), 1);
}

InitialValue Declared(uint16_t id, uint8_t type, std::vector<uint32_t> dims = {})
{
    InitialValue v;
    v.id = id;
    v.type = type;
    v.dims = std::move(dims);
    return v;
}

ScriptAssembler Game()
{
    ScriptAssembler s;
    s.Label("SYSTEM_START");
    // Made disabled (a thread made during a pass may run in it out of order), then both enabled.
    s.Emit(SLOT_THREAD_SET, {TextArg(0, "A"), TextArg(34, "LA"), IntArg(3, 5), IntArg(4, 1), IntArg(1, 0)});
    s.Emit(SLOT_THREAD_SET, {TextArg(0, "B"), TextArg(34, "LB"), IntArg(3, 9), IntArg(4, 2), IntArg(1, 0)});
    s.Wait(1);
    s.Emit(SLOT_THREAD_SET, {TextArg(0, "A"), IntArg(1, 1)});
    s.Emit(SLOT_THREAD_SET, {TextArg(0, "B"), IntArg(1, 1)});
    s.Wait(2);
    Check(s, Eq(C().Var(ORDER), 21));  // B (priority 9) before A (5)
    Check(s, Eq(C().Var(49), 999));
    Check(s, Eq(C().Var(76), 455));
    Check(s, Eq(Element(0, 0), 2024));
    Check(s, Eq(Element(0, 3), 4));  // 2024-02-29, a Thursday
    // The key pressed at 200 ms of the virtual clock.
    s.Loop(400).If(C().Then(Element(109, 65)).Num(0).Op('>')).LoopBreak().EndIf().Wait(1).EndLoop();
    Check(s, C().Then(Element(109, 65)).Num(0).Op('>'));
    s.Emit(SLOT_THREAD_END, {TextArg(0, "A")});
    s.Set(OUT, 5);
    s.Emit(SLOT_THREAD_QUERY, {TextArg(0, "A"), ExprArg(1, C().Out(OUT)), IntArg(2, 1)});
    Check(s, Eq(C().Var(OUT), 0));
    // The state of C inside a call and a loop, loaded into D.
    s.Emit(SLOT_THREAD_SET, {TextArg(0, "C"), TextArg(34, "LC")});
    s.Wait(3);
    s.Emit(SLOT_THREAD_QUERY, {TextArg(0, "C"), ExprArg(1, C().Out(STATE)), IntArg(19, 1)});
    s.Emit(SLOT_THREAD_END, {TextArg(0, "C")});
    s.Set(C().Var(SAVED), C().Var(TURNS));
    s.Emit(SLOT_THREAD_SET, {TextArg(0, "D"), TextArg(34, "LD"), ExprArg(35, C().Var(STATE))});
    s.Wait(3);
    s.Emit(SLOT_THREAD_QUERY, {TextArg(0, "D"), ExprArg(1, C().Out(OUT)), IntArg(18, 1)});
    Check(s, Eq(C().Var(OUT), 1));
    Check(s, C().Var(TURNS).Var(SAVED).Op('>'));
    s.If(Eq(C().Var(PASSED), (1 << CHECKS) - 1)).Exit().EndIf();
    s.Wait(FAIL_WAIT_FRAMES).Exit();
    s.Label("LA").Set(C().Var(ORDER), C().Var(ORDER).Num(10).Op('*').Then(Element(58, 1)).Op('+'));
    s.Label("IDLE_A").Wait(1).Goto("IDLE_A");
    s.Label("LB").Set(C().Var(ORDER), C().Var(ORDER).Num(10).Op('*').Then(Element(58, 1)).Op('+'));
    s.Label("IDLE_B").Wait(1).Goto("IDLE_B");
    s.Label("LC").Gosub("SUBC");
    s.Label("SUBC").Loop(-1).Add(TURNS, 1).Wait(1).EndLoop();
    s.Label("LD").Label("IDLE_D").Wait(1).Goto("IDLE_D");
    return s;
}

TEST(ThreadEndToEnd, ThreadsSystemValuesAndAStateStringCarriedOver)
{
    GameFolder folder(false);
    const ScriptAssembler s = Game();
    CompiledProject project;
    project.scripts.push_back(s.Build());
    for (LabelDef l : s.labels) project.labels.labels.push_back(l);
    project.list.entries.push_back({0, "start.txt"});
    project.initialValues = {Declared(0, 1, {16}), Declared(49, 1),      Declared(76, 1),
                             Declared(58, 1, {11}), Declared(109, 1, {1024}), Declared(PASSED, 1),
                             Declared(ORDER, 1),    Declared(OUT, 1),     Declared(STATE, 3),
                             Declared(TURNS, 1),    Declared(SAVED, 1)};
    WriteProject(folder, project);
    WriteProjectConfig(folder, ProjectConfigFile{});
    const std::string program = CopyProgramInto(folder, ORVANE_BINARY);
    const std::string reportPath = folder.native + "run_report.txt";
    const std::string inputPath = folder.native + "input.txt";
    // The far line keeps the window from being asked to close after the press.
    std::ofstream(inputPath) << "at 200 key down 65\nat 3600000 key up 65\n";
    setenv("ORVANE_HEADLESS_REPORT", reportPath.c_str(), 1);
    setenv("ORVANE_HEADLESS_INPUT", inputPath.c_str(), 1);
    setenv("ORVANE_HEADLESS_LOCAL_TIME", "2024-02-29 10:00:00.000", 1);
    UseOwnInstanceNamespace("thread-e2e");
    const int pid = StartChild({program});
    const int status = pid > 0 ? WaitChild(pid, 120000) : -2;
    if (status == -1) KillChild(pid);
    unsetenv("ORVANE_HEADLESS_REPORT");
    unsetenv("ORVANE_HEADLESS_INPUT");
    unsetenv("ORVANE_HEADLESS_LOCAL_TIME");
    const RunReport report = ReadRunReport(reportPath);
    EXPECT_EQ(status, 0);
    ASSERT_TRUE(report.complete);
    EXPECT_TRUE(report.dialogs.empty()) << (report.dialogs.empty() ? "" : report.dialogs[0].text);
    // A failed check waits FAIL_WAIT_FRAMES frames (about 50 s of the virtual clock) before it ends.
    EXPECT_LT(report.clock, 20000) << "a check failed";
}

}  // namespace
