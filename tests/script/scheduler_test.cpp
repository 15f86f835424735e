// The scheduler pass: order by sort key from the highest, folders, waits in passes and milliseconds, the
// pass guard, a thread inserted during a pass; the focus pause; the debug corner check.
#include <gtest/gtest.h>

#include "core/config.h"
#include "core/errors.h"
#include "shell/frame.h"
#include "core/object_tree.h"
#include "core/startup.h"
#include "shell/process_shell.h"
#include "core/window_record.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "script/focus_pause.h"
#include "script/pause_gate.h"
#include "script/project.h"
#include "script/scheduler.h"
#include "script/variables.h"
#include "tests/support/project_world.h"

namespace {

using C = ExprCode;
constexpr uint16_t LOG = 1000;

ScriptAssembler& Log(ScriptAssembler& s, const std::string& letter)
{
    return s.Set(C().Var(LOG), C().Var(LOG).Text(letter).Op('+'));
}

std::string TakeLog()
{
    std::string log = GetVarElementString(LOG, 0);
    SetVarElementString(LOG, 0, "");
    return log;
}

ProjectWorld* g_world = nullptr;

// A handler put in place of an instruction: inserts thread "N" with key 3, once.
int InsertLowThread()
{
    static bool done = false;
    if (!done) g_world->AddThread("N", 3, "TN");
    done = true;
    return 0;
}

struct SchedulerWorld {
    ProjectWorld w;
    ObjectNode* folder = nullptr;
    uint32_t insertAt = 0;

    SchedulerWorld()
    {
        g_world = &w;
        ScriptAssembler s;
        s.Label("SYSTEM_START").Label("IDLE").Wait(1).Goto("IDLE");
        for (const char* letter : {"A", "B", "C", "D", "N"}) {
            s.Label(std::string("T") + letter);
            if (*letter == 'B') {
                insertAt = s.Here();
                s.Emit(9);
            }
            Log(s, letter).Wait(1).Goto(std::string("T") + letter);
        }
        s.Label("TE");
        Log(s, "E").Wait(0);
        Log(s, "e").Wait(1).Goto("TE");
        s.Label("TW");
        Log(s, "W").Wait(2).Goto("TW");
        w.AddScript(s);
        w.DeclareText(LOG);
        EXPECT_EQ(w.Boot(), 0) << w.LastMessage();
        w.AddThread("A", 5, "TA");
        w.AddThread("B", 10, "TB");
        w.AddThread("C", 10, "TC");
        folder = w.AddThread("F", 7, "", nullptr, true);
        w.AddThread("D", 1, "TD", folder);
    }
};

TEST(SchedulerTest, HighestKeysFirstFoldersInPlace)
{
    SchedulerWorld sw;
    sw.w.Pass();
    EXPECT_EQ(TakeLog(), "CBDA") << "equal keys: the later inserted runs first";
    sw.w.Pass();
    EXPECT_EQ(TakeLog(), "CBDA") << "a wait of 1 resumes on the next pass";
}

TEST(SchedulerTest, WaitOfZeroDoesNotEndTheSlice)
{
    SchedulerWorld sw;
    sw.w.AddThread("E", 20, "TE");
    sw.w.Pass();
    EXPECT_EQ(TakeLog(), "EeCBDA");
}

TEST(SchedulerTest, WaitCountsPasses)
{
    SchedulerWorld sw;
    sw.w.AddThread("W", 30, "TW");
    std::string seen;
    for (int i = 0; i < 7; i++) {
        sw.w.Pass();
        seen += TakeLog().find('W') != std::string::npos ? 'W' : '.';
    }
    EXPECT_EQ(seen, "W.W.W.W") << "a wait of 2 resumes on the second following pass";
}

TEST(SchedulerTest, DisabledFolderSilencesItsThreadsUntilEnabled)
{
    SchedulerWorld sw;
    ScriptThread* f = static_cast<ScriptThread*>(sw.folder->payload);
    f->enabled2 = 0;
    sw.w.Pass();
    EXPECT_EQ(TakeLog(), "CBA");
    f->enabled2 = 1;
    sw.w.Pass();
    EXPECT_EQ(TakeLog(), "CBDA");
}

TEST(SchedulerTest, EachThreadRunsOncePerPass)
{
    SchedulerWorld sw;
    sw.w.Pass();
    TakeLog();
    // The same pass number again (no new pass): nobody runs.
    RunScriptThreads(sw.w.ThreadRoot());
    EXPECT_EQ(TakeLog(), "");
    // A re-run pass has a new number: every enabled thread runs again.
    sw.w.Pass();
    EXPECT_EQ(TakeLog(), "CBDA");
}

TEST(SchedulerTest, ThreadInsertedDuringAPassShiftsTheWalkByPosition)
{
    SchedulerWorld sw;
    g_scriptFiles[0]->handlerTables[1][sw.insertAt] = InsertLowThread;
    sw.w.Pass();
    // The list grew at its low end: position 2 is now A and position 1 the new thread; the folder moved
    // up to a position already walked.
    EXPECT_EQ(TakeLog(), "CBAN");
    sw.w.Pass();
    EXPECT_EQ(TakeLog(), "CBDAN");
}

TEST(SchedulerTest, WaitInMillisecondsEndsOnTheClock)
{
    ProjectWorld w;
    ScriptAssembler s;
    s.Label("SYSTEM_START").WaitMs(50);
    Log(s, "X").Exit();
    w.AddScript(s);
    w.DeclareText(LOG);
    HeadlessSetClock(0xFFFFFFF0u);  // the wake time wraps past 0
    ASSERT_EQ(w.Boot(), 0);
    w.Pass();
    EXPECT_EQ(w.Main()->waitUntil, 0xFFFFFFF0u + 50u);
    HeadlessAdvanceClock(49);
    w.Pass();
    EXPECT_EQ(TakeLog(), "");
    HeadlessAdvanceClock(1);
    w.Pass();
    EXPECT_EQ(TakeLog(), "X");
}

TEST(SchedulerTest, WakeTimeOfZeroIsStoredAsOne)
{
    ProjectWorld w;
    ScriptAssembler s;
    s.Label("SYSTEM_START").WaitMs(16).Exit();
    w.AddScript(s);
    HeadlessSetClock(0xFFFFFFF0u);
    ASSERT_EQ(w.Boot(), 0);
    w.Pass();
    EXPECT_EQ(w.Main()->waitUntil, 1u);
}

struct PauseWorld {
    ProjectWorld w;
    WindowRecord window;
    PauseWorld()
    {
        ScriptAssembler s;
        s.Label("SYSTEM_START").Label("L").Add(1001, 1).Wait(1).Goto("L");
        w.AddScript(s);
        w.DeclareInt(1001);
        EXPECT_EQ(w.Boot(), 0);
        window.active = 1;
        g_windowRecords[0] = &window;
        g_runWhileInactive = 0;
        g_appRunning = 1;
    }
    ~PauseWorld() { g_windowRecords[0] = nullptr; }
};

TEST(PauseTest, NoInstructionRunsWhilePausedAndTimersSkipThePause)
{
    PauseWorld p;
    p.w.Pass();
    EXPECT_EQ(GetVarElementInt(1001, 0), 1);
    for (int i = 0; i < 4; i++) g_scriptTimerBase[i] = 1000;
    g_scriptTimerRunning[1] = 0;

    p.window.active = 0;
    HeadlessSetClock(5000);
    UpdatePauseState();
    EXPECT_EQ(g_pausedByFocus, 1);
    EXPECT_EQ(g_pauseStartTime, 5000);
    // The gate sees the program ending and lets nothing run.
    g_appRunning = 0;
    p.w.Pass();
    p.w.Pass();
    EXPECT_EQ(GetVarElementInt(1001, 0), 1);

    HeadlessAdvanceClock(300);
    p.window.active = 1;
    UpdatePauseState();
    EXPECT_EQ(g_pausedByFocus, 0);
    EXPECT_EQ(g_pauseStartTime, 0);
    EXPECT_EQ(g_scriptTimerBase[0], 1300u);
    EXPECT_EQ(g_scriptTimerBase[1], 1000u) << "a stopped timer keeps its base";
    EXPECT_EQ(g_scriptTimerBase[3], 1300u);
}

TEST(PauseTest, RunningWhileInactiveNeverPauses)
{
    PauseWorld p;
    g_runWhileInactive = 1;
    p.window.active = 0;
    UpdatePauseState();
    EXPECT_EQ(g_pausedByFocus, 0);
    p.w.Pass();
    p.w.Pass();
    EXPECT_EQ(GetVarElementInt(1001, 0), 2);
}

TEST(PauseTest, GateRunsTheInstructionOnceThePauseHasEnded)
{
    PauseWorld p;
    g_pausedByFocus = 1;  // the flag is set but the window is active again: the gate ends the pause
    p.w.Pass();
    EXPECT_EQ(g_pausedByFocus, 0);
    EXPECT_EQ(GetVarElementInt(1001, 0), 1);
}

// Touches the corners in order, each on a 1024th handler call.
void Touch(int x, int y)
{
    HeadlessSetCursorPosition(x, y);
    g_debugHandlerCount = 1023;
    CheckDebugCorners();
}

TEST(DebugCornerTest, AllFourCornersAskWhetherToQuit)
{
    for (int answer : {DIALOG_ANSWER_YES, DIALOG_ANSWER_NO}) {
        SCOPED_TRACE(answer);
        HeadlessPlatform platform;
        HeadlessClearDialogs();
        g_quitRequested = 0;
        g_debugCornerBits = 0;
        g_monitorSize[0] = 640;
        g_monitorSize[1] = 480;
        HeadlessQueueDialogAnswer(answer);
        Touch(631, 471);  // bottom right
        Touch(0, 0);      // top left
        // Not a 1024th call: the pointer is not looked at.
        HeadlessSetCursorPosition(8, 471);
        g_debugHandlerCount = 5;
        CheckDebugCorners();
        EXPECT_EQ(g_debugCornerBits, 1 | 8);
        Touch(8, 471);    // bottom left
        Touch(631, 8);    // top right: all four
        EXPECT_EQ(g_debugCornerBits, 0);
        std::vector<HeadlessDialogRecord> dialogs = HeadlessDialogs();
        ASSERT_EQ(dialogs.size(), 1u) << (dialogs.empty() ? "" : dialogs[0].caption + dialogs[0].text);
        EXPECT_EQ(dialogs[0].caption, "[\xE3\x83\x87\xE3\x83\x90\xE3\x83\x83\xE3\x82\xB0\xE6\xA9\x9F\xE8\x83\xBD]");
        EXPECT_EQ(dialogs[0].buttons, DIALOG_YES_NO);
        EXPECT_EQ(dialogs[0].icon, DIALOG_ICON_INFORMATION);
        EXPECT_EQ(g_quitRequested, answer == DIALOG_ANSWER_YES ? 1 : 0);
    }
}

TEST(DebugCornerTest, SchedulerChecksOnlyWithDebugFeatures)
{
    for (uint8_t debug : {0, 1}) {
        ProjectWorld w;
        ScriptAssembler s;
        s.Label("SYSTEM_START").Emit(9).Emit(9).Wait(1).Exit();
        w.AddScript(s);
        ASSERT_EQ(w.Boot(), 0);
        g_debugFeatures = debug;
        g_debugHandlerCount = 0;
        w.Pass();
        EXPECT_EQ(g_debugHandlerCount, debug ? 3u : 0u);
    }
}

}  // namespace
