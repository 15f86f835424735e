// Control flow through whole compiled scripts: blocks, loops, calls with parameters and return values,
// stack limits, the label test and the end command.
#include <gtest/gtest.h>

#include <functional>

#include "core/errors.h"
#include "core/object_tree.h"
#include "core/startup.h"
#include "graphics/save_data.h"
#include "resource/checksum.h"
#include "shell/process_shell.h"
#include "script/command_slots.h"
#include "script/project.h"
#include "script/variables.h"
#include "tests/support/project_world.h"
#include "tests/support/watchdog.h"

namespace {

using C = ExprCode;
constexpr uint16_t LOG = 1000;   // text: letters appended as the script runs
constexpr uint16_t X = 1001;     // integer the cases set
constexpr uint16_t N = 1002;     // integer counter

C Eq(uint16_t id, int64_t v) { return C().Var(id).Num(v).Op('='); }
C Less(uint16_t id, int64_t v) { return C().Var(id).Num(v).Op('<'); }

ScriptAssembler& Log(ScriptAssembler& s, const std::string& letter)
{
    return s.Set(C().Var(LOG), C().Var(LOG).Text(letter).Op('+'));
}

struct ScriptRun {
    std::string log;
    int32_t error = 0;
    int passes = 0;
};

// Boots a project whose SYSTEM_START runs `body`, then the end command; runs it to the quit request.
// `afterBoot` changes the booted tables before the first pass.
ScriptRun RunScript(const std::function<void(ScriptAssembler&)>& body, int64_t x = 0,
              const std::function<void(ProjectWorld&)>& setup = nullptr,
              const std::function<void()>& afterBoot = nullptr)
{
    ProjectWorld w;
    ScriptAssembler s;
    s.Label("SYSTEM_START");
    body(s);
    s.Exit();
    w.AddScript(s);
    w.DeclareText(LOG);
    w.DeclareInt(X, x);
    w.DeclareInt(N);
    if (setup) setup(w);
    ScriptRun run;
    if (w.Boot() != 0) {
        run.error = -1;
        return run;
    }
    if (afterBoot) afterBoot();
    run.passes = w.RunUntilQuit();
    const char* text = GetVarElementString(LOG, 0);
    run.log = text ? text : "";
    run.error = w.LastError();
    return run;
}

void ThreeBranches(ScriptAssembler& s)
{
    s.If(Eq(X, 1));
    Log(s, "A");
    s.ElseIf(Eq(X, 2));
    Log(s, "B");
    s.Else();
    Log(s, "C");
    s.EndIf();
    Log(s, "Z");
}

struct FlowCase {
    const char* name;
    std::function<void(ScriptAssembler&)> body;
    int64_t x;
    const char* log;
    int32_t error;
    std::function<void()> afterBoot = nullptr;
};

// A label name longer than the 1023 bytes a name may have.
const std::string LONG_LABEL(1030, 'q');

// Adds a label named LONG_LABEL at the label ON to the booted table, as if the label file could hold such a
// name: a lookup that took the long name would find it.
void PlantLongLabel()
{
    LabelRecord planted;
    for (const LabelRecord& l : g_labelTable)
        if (l.name == "ON") planted = l;
    ASSERT_EQ(planted.name, "ON");
    planted.name = LONG_LABEL;
    planted.nameCrc = ComputeCrc32(LONG_LABEL.data(), LONG_LABEL.size());
    const int32_t index = g_labelCount;
    g_labelTable.push_back(planted);
    g_labelCount++;
    int32_t& start = g_labelBuckets[planted.nameCrc >> 24];
    if (start < 0 || start > index) start = index;
}

const std::vector<FlowCase>& FlowCases()
{
    static const std::vector<FlowCase> cases = {
        {"if taken", ThreeBranches, 1, "AZ", 0},
        {"else-if taken", ThreeBranches, 2, "BZ", 0},
        {"else taken", ThreeBranches, 3, "CZ", 0},
        {"if without else, false",
         [](ScriptAssembler& s) {
             s.If(Eq(X, 1));
             Log(s, "A");
             s.EndIf();
             Log(s, "Z");
         },
         0, "Z", 0},
        {"leave two blocks",
         [](ScriptAssembler& s) {
             s.If(C().Num(1)).If(C().Num(1));
             Log(s, "A");
             s.IfBreak(2);
             Log(s, "X");
             s.EndIf();
             Log(s, "Y");
             s.EndIf();
             Log(s, "Z");
         },
         0, "AZ", 0},
        {"leave three of two blocks",
         [](ScriptAssembler& s) {
             s.If(C().Num(1)).If(C().Num(1)).IfBreak(3).EndIf().EndIf();
             Log(s, "Z");
         },
         0, "", 101300},
        {"leave 0 blocks does nothing",
         [](ScriptAssembler& s) {
             s.If(C().Num(1)).IfBreak(0);
             Log(s, "A");
             s.EndIf();
         },
         0, "A", 0},
        {"re-test",
         [](ScriptAssembler& s) {
             s.If(Less(N, 3)).Add(N, 1);
             Log(s, "A");
             s.IfRepeat(1).EndIf();
             Log(s, "Z");
         },
         0, "AAAZ", 0},
        {"loop 3 with its counter",
         [](ScriptAssembler& s) {
             s.Loop(3).Set(C().Var(N), C().Var(N).Var(48).Op('+'));
             Log(s, "L");
             s.EndLoop();
         },
         0, "LLL", 0},
        {"loop 0 skips",
         [](ScriptAssembler& s) {
             s.Loop(0);
             Log(s, "L");
             s.EndLoop();
             Log(s, "Z");
         },
         0, "Z", 0},
        {"endless loop with a leave",
         [](ScriptAssembler& s) {
             s.Loop(-1).Add(N, 1);
             Log(s, "L");
             s.If(Eq(N, 4)).LoopBreak().EndIf().EndLoop();
             Log(s, "Z");
         },
         0, "LLLLZ", 0},
        {"loop -5 runs once",
         [](ScriptAssembler& s) {
             s.Loop(-5);
             Log(s, "L");
             s.EndLoop();
         },
         0, "L", 0},
        {"continue",
         [](ScriptAssembler& s) {
             s.Loop(3);
             Log(s, "A");
             s.If(C().Var(48).Num(2).Op('=')).LoopContinue().EndIf();
             Log(s, "B");
             s.EndLoop();
         },
         0, "ABAAB", 0},
        {"leave the outer of two loops",
         [](ScriptAssembler& s) {
             s.Loop(3).Loop(3);
             Log(s, "I");
             s.LoopBreak(2).EndLoop().EndLoop();
             Log(s, "Z");
         },
         0, "IZ", 0},
        {"loop end without a loop", [](ScriptAssembler& s) { s.Emit(SLOT_LOOP_END); }, 0, "", 108120},
        {"if end without a block", [](ScriptAssembler& s) { s.Emit(SLOT_IF_END); }, 0, "", 101300},
        {"else without a block", [](ScriptAssembler& s) { s.Emit(SLOT_ELSE); }, 0, "", 101300},
        {"return without a call in the main thread", [](ScriptAssembler& s) { s.Return(); }, 0, "", 101300},
        {"goto to a missing label", [](ScriptAssembler& s) { s.Goto("NOWHERE"); }, 0, "", 108180},
        {"goto to a name over 1023 bytes, though a label has that name",
         [](ScriptAssembler& s) {
             s.Goto(LONG_LABEL);
             Log(s, "X");
             s.Label("ON");
             Log(s, "Z");
         },
         0, "", 108180, PlantLongLabel},
        {"goto skips",
         [](ScriptAssembler& s) {
             s.Goto("ON");
             Log(s, "X");
             s.Label("ON");
             Log(s, "Z");
         },
         0, "Z", 0},
    };
    return cases;
}

TEST(FlowTest, ScriptTable)
{
    for (const FlowCase& c : FlowCases()) {
        SCOPED_TRACE(c.name);
        ScriptRun run = RunScript(c.body, c.x, nullptr, c.afterBoot);
        EXPECT_EQ(run.log, c.log);
        EXPECT_EQ(run.error, c.error);
    }
}

// Block ends that no if command saved: the depth claimed by a damaged label, or the end command of a
// block replaced by the command that jumps to it. Each ends the run with 101300 at the jumping command
// instead of running the file round for ever inside one pass.
TEST(FlowTest, JumpsToBlockEndsNeverSavedEndTheRun)
{
    auto claimDepth = [](uint8_t depth) {
        return [depth](ProjectWorld& w) { w.project.labels.labels[0].ifDepth = depth; };
    };
    struct Case {
        const char* name;
        std::function<void(ScriptAssembler&)> body;
        std::function<void(ProjectWorld&)> setup;
        const char* log;
        int32_t error;
        int32_t line;  // of the command refused
    } cases[] = {
        {"leave a block the label claims", [](ScriptAssembler& s) { Log(s, "A").IfBreak(1); }, claimDepth(1), "A",
         101300, 2},
        {"leave the outermost of five blocks the label claims",
         [](ScriptAssembler& s) { Log(s, "A").IfBreak(5); }, claimDepth(5), "A", 101300, 2},
        {"else of a block the label claims", [](ScriptAssembler& s) { Log(s, "A").Emit(SLOT_IF_JUMP_END); },
         claimDepth(1), "A", 101300, 2},
        {"leave a block closed before the label claims it",
         [](ScriptAssembler& s) {
             s.If(C().Num(1)).EndIf();
             Log(s, "A").IfBreak(1);
         },
         claimDepth(1), "A", 101300, 4},
        {"end command replaced by a leave",
         [](ScriptAssembler& s) {
             s.If(C().Num(1));
             Log(s, "A").EndIf();
             s.code.back().command = SLOT_IF_BREAK;
             s.code.back().args = {IntArg(0, 1)};
         },
         nullptr, "A", 101300, 3},
        {"end command replaced by an else",
         [](ScriptAssembler& s) {
             s.If(C().Num(1));
             Log(s, "A").EndIf();
             s.code.back().command = SLOT_IF_JUMP_END;
         },
         nullptr, "A", 101300, 3},
        {"a saved end is still reached",
         [](ScriptAssembler& s) {
             s.If(C().Num(1));
             Log(s, "A").IfBreak(1);
             Log(s, "X").EndIf();
             Log(s, "Z");
         },
         nullptr, "AZ", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FinishWithin(c.name, [&] {
            ScriptRun run = RunScript(c.body, 0, c.setup);
            EXPECT_EQ(run.log, c.log);
            EXPECT_EQ(run.error, c.error);
            if (c.error) {
                const std::string message = ProjectWorld::LastMessage();
                EXPECT_NE(message.find("script0.txt"), std::string::npos) << message;
                EXPECT_NE(message.find("\n" + std::to_string(c.line) + " 行目"), std::string::npos) << message;
            }
        });
    }
}

// A text cut to 4095 bytes is reported once, not fatally, at the line that cut it; the run goes on.
TEST(FlowTest, TextCutIsReportedAtItsLineAndTheRunGoesOn)
{
    ScriptRun run = RunScript([](ScriptAssembler& s) {
        s.Set(C().Var(LOG), C().Text(std::string(3000, 'a')));
        Log(s, std::string(3000, 'b'));                         // line 2: cut
        s.Set(C().Var(LOG), C().Text(std::string(5000, 'c')));  // line 3: cut, not reported again
        s.Set(C().Var(LOG), C().Var(LOG).Text("Z").Op('+'));    // line 4: cut, not reported again
        s.Set(C().Var(LOG), C().Text("after"));
    });
    EXPECT_EQ(run.log, "after");
    EXPECT_EQ(run.error, 900310);
    const std::string message = ProjectWorld::LastMessage();
    EXPECT_NE(message.find("script0.txt"), std::string::npos) << message;
    EXPECT_NE(message.find("\n2 行目"), std::string::npos) << message;
}

TEST(FlowTest, LoopCounterSumsOneToThree)
{
    ProjectWorld w;
    ScriptAssembler s;
    s.Label("SYSTEM_START").Loop(3).Set(C().Var(N), C().Var(N).Var(48).Op('+')).EndLoop().Exit();
    w.AddScript(s);
    w.DeclareInt(N);
    ASSERT_EQ(w.Boot(), 0) << w.LastMessage();
    w.RunUntilQuit();
    EXPECT_EQ(GetVarElementInt(N, 0), 6);
    EXPECT_EQ(w.Main()->loopDepth, 0);
}

// The call slots: gosub gives 1 (integer), 12 (slot 2 floating) and 23 (slot 3 text); the subroutine
// reads them through 50..52 and returns 0 (slot 1 integer), 11 (slot 2 floating), 22 (slot 3 text).
TEST(FlowTest, GosubParametersAndReturnValues)
{
    ProjectWorld w;
    ScriptAssembler s;
    s.Label("SYSTEM_START");
    s.Gosub("SUB", {IntArg(1, 5), RealArg(12, 2.5), TextArg(23, "t")});
    s.Set(C().Var(1010), ArrayElement(54, {1}));
    s.Set(C().Var(1011), ArrayElement(55, {2}));
    s.Set(C().Var(1012), ArrayElement(56, {3}));
    s.Wait(1);
    s.Gosub("SUB2", {IntArg(1, 9)});
    s.Exit();
    s.Label("SUB");
    s.Set(C().Var(1020), ArrayElement(50, {1}));
    s.Set(C().Var(1021), ArrayElement(51, {2}));
    s.Set(C().Var(1022), ArrayElement(52, {3}));
    s.Return({IntArg(0, 11), RealArg(11, 1.5), TextArg(22, "r")});
    s.Label("SUB2").Wait(1).Return();
    w.AddScript(s);
    for (uint16_t id : {1010, 1020}) w.DeclareInt(id);
    for (uint16_t id : {1011, 1021}) w.DeclareReal(id);
    for (uint16_t id : {1012, 1022}) w.DeclareText(id);
    ASSERT_EQ(w.Boot(), 0) << w.LastMessage();
    ScriptThread* t = w.Main();
    w.Pass();
    EXPECT_EQ(GetVarElementInt(1020, 0), 5);
    EXPECT_DOUBLE_EQ(GetVarElementFloat(1021, 0), 2.5);
    EXPECT_STREQ(GetVarElementString(1022, 0), "t");
    EXPECT_EQ(GetVarElementInt(1010, 0), 11);
    EXPECT_DOUBLE_EQ(GetVarElementFloat(1011, 0), 1.5);
    EXPECT_STREQ(GetVarElementString(1012, 0), "r");
    for (int p = 1; p <= 10; p++) EXPECT_EQ(t->callParamSet[1][p], p <= 3 ? 1 : 0) << p;
    for (int p = 1; p <= 10; p++) EXPECT_EQ(t->returnSet[1][p], p <= 3 ? 1 : 0) << p;
    // The second call at the same depth clears what the first set and it does not give.
    w.Pass();
    EXPECT_EQ(t->callDepth, 1);
    EXPECT_EQ(t->callIntParam[1][1], 9);
    EXPECT_EQ(t->callParamSet[1][2], 0);
    EXPECT_DOUBLE_EQ(t->callRealParam[1][2], 0.0);
    EXPECT_EQ(t->callTextParam[1][3], "");
    w.RunUntilQuit();
    EXPECT_EQ(t->callDepth, 0);
    EXPECT_EQ(t->returnSet[1][1], 0) << "a return without values clears the slots";
    EXPECT_EQ(w.LastError(), 0) << w.LastMessage();
}

// Slots 10, 9 and 8 given as an integer, a floating value and a text at the call and the return; slot 1
// given both as an integer and as a text takes the integer. A given part leaves the other two parts as
// they were; every slot not given is cleared.
TEST(FlowTest, CallSlotsAtTheEndsOfTheRangeAndTheOrderOfTheParts)
{
    ProjectWorld w;
    ScriptAssembler s;
    s.Label("SYSTEM_START");
    s.Gosub("SUB", {IntArg(10, 7), RealArg(19, 0.5), TextArg(28, "e"), IntArg(1, 3), TextArg(21, "lost")});
    s.Wait(1).Exit();
    s.Label("SUB").Wait(1);
    s.Return({IntArg(9, 8), RealArg(18, 1.5), TextArg(27, "f"), TextArg(20, "only")});
    w.AddScript(s);
    ASSERT_EQ(w.Boot(), 0) << w.LastMessage();
    ScriptThread* t = w.Main();
    for (int p = 1; p <= 10; p++) {
        t->callIntParam[1][p] = t->returnInt[1][p] = 40 + p;
        t->callRealParam[1][p] = t->returnReal[1][p] = 0.25;
        t->callTextParam[1][p] = t->returnText[1][p] = "old";
    }
    t->callSlotsHeld[1] = t->returnSlotsHeld[1] = CALL_SLOT_BITS;  // a writer of the slots marks them held
    // The parts of one level after the call or the return: slot 10's integer, slot 9's floating value,
    // slot 8's text and slot 1's text (given only by the return).
    struct Expected {
        int8_t depth;
        const int64_t* ints;
        const double* reals;
        const std::string* texts;
        const uint8_t* set;
        int64_t int10;
        double real9;
        const char* text8;
        const char* text1;
    };
    const Expected levels[] = {
        {1, t->callIntParam[1], t->callRealParam[1], t->callTextParam[1], t->callParamSet[1], 7, 0.5, "e", "old"},
        {0, t->returnInt[1], t->returnReal[1], t->returnText[1], t->returnSet[1], 8, 1.5, "f", "only"},
    };
    for (const Expected& e : levels) {
        w.Pass();
        ASSERT_EQ(t->callDepth, e.depth) << w.LastMessage();
        for (int p = 1; p <= 10; p++) {
            SCOPED_TRACE(testing::Message() << "depth " << int(e.depth) << ", slot " << p);
            const bool given = p == 1 || p >= 8;
            EXPECT_EQ(e.set[p], given ? 1 : 0);
            EXPECT_EQ(e.ints[p], p == 10 ? e.int10 : p == 1 && e.depth == 1 ? 3 : given ? 40 + p : 0);
            EXPECT_DOUBLE_EQ(e.reals[p], p == 9 ? e.real9 : given ? 0.25 : 0.0);
            EXPECT_EQ(e.texts[p], p == 8 ? e.text8 : p == 1 ? e.text1 : given ? "old" : "");
        }
    }
    EXPECT_EQ(w.LastError(), 0) << w.LastMessage();
}

TEST(FlowTest, CallDepthStopsAt63)
{
    ProjectWorld w;
    ScriptAssembler s;
    s.Label("SYSTEM_START").Label("DEEP").Gosub("DEEP");
    w.AddScript(s);
    ASSERT_EQ(w.Boot(), 0);
    w.RunUntilQuit();
    EXPECT_EQ(w.LastError(), 101600);
    EXPECT_EQ(w.Main()->callDepth, 63);
}

TEST(FlowTest, BlockAndLoopDepthStopBeforeWritingPastTheStacks)
{
    for (uint8_t slot : {SLOT_IF, SLOT_LOOP}) {
        SCOPED_TRACE(int(slot));
        ProjectWorld w;
        ScriptAssembler s;
        s.Label("SYSTEM_START");
        if (slot == SLOT_IF) s.If(C().Num(1)).EndIf();
        else s.Loop(2).EndLoop();
        w.AddScript(s);
        ASSERT_EQ(w.Boot(), 0);
        ScriptThread* t = w.Main();
        t->ifDepth = 63;
        t->loopDepth = 63;
        // What lies right behind the counters of depth 63 must stay as it is.
        t->loopCount[0] = 12345;
        t->savedByteB = 0x5A;
        w.Pass();
        EXPECT_EQ(w.LastError(), 101600);
        EXPECT_EQ(t->ifDepth, 63);
        EXPECT_EQ(t->loopDepth, 63);
        EXPECT_EQ(t->loopCount[0], 12345);
        EXPECT_EQ(t->savedByteB, 0x5A);
    }
}

struct LabelTestCase {
    const char* name;
    uint8_t type;
    const char* label;
    bool test;
    double expected;
    int32_t error;
};

TEST(FlowTest, LabelExistsIntoEachOutputType)
{
    const LabelTestCase cases[] = {
        {"integer, found", VAR_INT, "SYSTEM_START", true, 1, 0},
        {"integer, not found", VAR_INT, "NONE", true, 0, 0},
        {"floating, found", VAR_REAL, "SYSTEM_START", true, 1.0, 0},
        {"floating, not found", VAR_REAL, "NONE", true, 0.0, 0},
        {"no parameter 2 writes nothing", VAR_INT, "SYSTEM_START", false, 7, 0},
        {"text output", VAR_TEXT, "SYSTEM_START", true, 0, 101140},
        {"name over 1023 bytes writes nothing", VAR_INT, LONG_LABEL.c_str(), true, 7, 108180},
    };
    for (const LabelTestCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectWorld w;
        ScriptAssembler s;
        std::vector<AsmArg> args = {TextArg(0, c.label), ExprArg(1, C().Out(1000))};
        if (c.test) args.push_back(IntArg(2, 0));
        s.Label("SYSTEM_START").Emit(SLOT_LABEL_EXISTS, args).Exit();
        w.AddScript(s);
        if (c.type == VAR_INT) w.DeclareInt(1000, 7);
        if (c.type == VAR_REAL) w.DeclareReal(1000, 7);
        if (c.type == VAR_TEXT) w.DeclareText(1000, "x");
        ASSERT_EQ(w.Boot(), 0) << w.LastMessage();
        w.RunUntilQuit();
        EXPECT_EQ(w.LastError(), c.error) << w.LastMessage();
        if (c.type != VAR_TEXT) { EXPECT_DOUBLE_EQ(GetVarElementFloat(1000, 0), c.expected); }
    }
}

// A game's definitions may declare the label name of the gosub and label-test commands as another type.
// Each runs after an instruction that left the text "SUB" at the same position: such a name reads as the
// empty text, never as that earlier text.
TEST(FlowTest, LabelNamesOfAnotherDeclaredType)
{
    constexpr uint16_t NAME = 1003;  // names the label at run time, so the linker resolves nothing
    const struct {
        const char* name;
        uint8_t slot;
        uint8_t type;
        AsmArg label;
        const char* log;  // "F": the label test found a label
        int32_t error;
    } cases[] = {
        {"gosub, raw", SLOT_GOSUB, PARAM_RAW, ExprArg(0, C().Var(NAME)), "", 108180},
        {"gosub, integer: the label record's kind has no evaluator", SLOT_GOSUB, PARAM_INT,
         ExprArg(0, C().Var(NAME)), "", 900030},
        {"label test, integer", SLOT_LABEL_EXISTS, PARAM_INT, IntArg(0, 5), "Z", 0},
        {"label test, raw", SLOT_LABEL_EXISTS, PARAM_RAW, TextArg(0, "SUB"), "Z", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ScriptRun run = RunScript(
            [&](ScriptAssembler& s) {
                s.Emit(SLOT_SAVE_ARGS_ONLY, {TextArg(0, "SUB")});
                if (c.slot == SLOT_GOSUB) s.Emit(SLOT_GOSUB, {c.label});
                else s.Emit(SLOT_LABEL_EXISTS, {c.label, ExprArg(1, C().Out(X)), IntArg(2, 0)});
                s.If(Eq(X, 1));
                Log(s, "F");
                s.EndIf();
                Log(s, "Z");
                s.Exit();
                s.Label("SUB");
                Log(s, "S");
                s.Return();
            },
            7,
            [&](ProjectWorld& w) {
                w.DeclareText(NAME, "SUB");
                w.project.commands.commands = CanonicalCommandTable();
                w.project.commands.commands[c.slot].params[0].type = c.type;
            });
        EXPECT_EQ(run.error, c.error);
        EXPECT_EQ(run.log, c.log);
    }
}

TEST(FlowTest, EndAndRestart)
{
    for (int restart : {-1, 0, 1}) {
        SCOPED_TRACE(restart);
        ProjectWorld w;
        ScriptAssembler s;
        s.Label("SYSTEM_START");
        if (restart < 0) s.Exit();
        else s.Exit(restart);
        w.AddScript(s);
        ASSERT_EQ(w.Boot(), 0);
        g_restartRequested = 0;
        EXPECT_EQ(w.RunUntilQuit(), 1);
        EXPECT_EQ(g_quitRequested, 1);
        EXPECT_EQ(g_restartRequested, restart == 1 ? 1 : 0);
    }
}

TEST(FlowTest, ReturnWithoutCallEndsAnotherThread)
{
    ProjectWorld w;
    ScriptAssembler s;
    s.Label("SYSTEM_START").Wait(1).Wait(1).Exit();
    s.Label("WORKER").Return();
    w.AddScript(s);
    ASSERT_EQ(w.Boot(), 0);
    ObjectNode* worker = w.AddThread("worker", 5, "WORKER");
    ASSERT_NE(worker->parent, nullptr);
    w.Pass();
    EXPECT_EQ(worker->parent, nullptr) << "the thread's node is unlinked";
    EXPECT_EQ(w.LastError(), 0);
}

TEST(FlowTest, GotoIntoAnotherFileLinksItAndAppliesItsValues)
{
    ProjectWorld w;
    ScriptAssembler main(0);
    main.Label("SYSTEM_START").Goto("FAR");
    ScriptAssembler far(1);
    far.Label("FAR").Set(C().Var(N), C().Var(1003).Num(1).Op('+')).Exit();
    w.AddScript(main);
    w.AddScript(far);
    w.DeclareInt(N);
    InitialValue v;
    v.scope = 2;
    v.file = 1;
    v.id = 1003;
    v.type = VAR_INT;
    v.intValue = 40;
    w.project.initialValues.push_back(v);
    ASSERT_EQ(w.Boot(), 0);
    EXPECT_EQ(g_scriptFiles[1], nullptr);
    w.RunUntilQuit();
    EXPECT_EQ(w.Main()->fileNumber, 1);
    EXPECT_EQ(GetVarElementInt(N, 0), 41);
}

}  // namespace
