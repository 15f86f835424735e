// The real program on a generated game: the main script starts two threads with start parameters and
// priorities, reads system values (a key counter after a scripted key press, the local time set for
// the run), ends a thread, makes the state string of a thread inside a loop and a call, writes it into
// a save file, loads it back from there and hands it to a new thread that goes on where the first
// stood. Each started thread moves a layer of its own: A and B by their start parameters every frame,
// C (and D after it) to the step of its loop's counter every turn. The run ends at once when every check
// passed, and only after a long wait when one failed. A second run of the same game captures its frames
// and shows the layers moving: the loop's layer at consecutive steps across the hand-over, the ended
// thread's layer standing still.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "script/command_slots.h"
#include "tests/support/config_writers.h"
#include "tests/support/game_folder.h"
#include "tests/support/image_writers.h"
#include "tests/support/program_run.h"
#include "tests/support/project_writer.h"
#include "tests/support/script_assembler.h"

namespace {

using C = ExprCode;
constexpr uint16_t PASSED = 1000, ORDER = 1001, OUT = 1002, STATE = 1003, TURNS = 1004, SAVED = 1005, XA = 1006,
                   XB = 1007, COPY = 1008;
constexpr int CHECKS = 10;
constexpr int FAIL_WAIT_FRAMES = 3000;
constexpr uint8_t SLOT_LAYER_SET = 1, SLOT_SAVE_WRITE = 69, SLOT_SAVE_LOAD = 40;
// The layers' places: x runs over 0 .. SPAN - 1 (taken modulo SPAN), each layer on a row of its own.
constexpr int64_t SPAN = 120, STEP_A = 5, STEP_B = 9, STEP_C = 3, SIDE = 4;
constexpr int CAPTURED_FRAMES = 60;

struct LayerSpec {
    const char* name;
    const char* file;
    uint8_t r, g, b;
    int64_t y;
};
const LayerSpec LAYER_A{"la", "a.png", 255, 0, 0, 0};
const LayerSpec LAYER_B{"lb", "b.png", 0, 255, 0, 8};
const LayerSpec LAYER_C{"lc", "c.png", 0, 0, 255, 16};
const LayerSpec MARKER{"mk", "m.png", 255, 255, 255, 24};  // shown in the frame of the hand-over

C Eq(const C& value, int64_t want) { return C(value).Num(want).Op('='); }
C Element(uint16_t id, int64_t n) { return ArrayElement(id, {n}); }

// Each check sets its own bit of PASSED.
struct Checks {
    int bit = 0;
    void Add(ScriptAssembler& s, const C& condition)
    {
        s.Set(C().Var(PASSED), C(condition).Num(int64_t(1) << bit++).Op('*'), 1);
    }
};

void ShowLayer(ScriptAssembler& s, const LayerSpec& layer)
{
    s.Emit(SLOT_LAYER_SET, {TextArg(0, layer.name), TextArg(29, layer.file), IntArg(7, 1), IntArg(3, 0),
                            IntArg(4, layer.y)});
}

void MoveLayer(ScriptAssembler& s, const LayerSpec& layer, const C& x)
{
    s.Emit(SLOT_LAYER_SET, {TextArg(0, layer.name), ExprArg(3, x)});
}

// A started thread: adds its first start parameter to its place, modulo SPAN, and moves its layer
// there, every frame.
void Mover(ScriptAssembler& s, const std::string& label, const LayerSpec& layer, uint16_t place)
{
    s.Label(label).Set(C().Var(ORDER), C().Var(ORDER).Num(10).Op('*').Then(Element(58, 1)).Op('+'));
    s.Label(label + "_TURN");
    s.Set(C().Var(place), C().Var(place).Then(Element(58, 1)).Op('+').Num(SPAN).Op('%'));
    MoveLayer(s, layer, C().Var(place));
    s.Wait(1).Goto(label + "_TURN");
}

ScriptAssembler Game()
{
    ScriptAssembler s;
    Checks checks;
    s.Label("SYSTEM_START");
    for (const LayerSpec* layer : {&LAYER_A, &LAYER_B, &LAYER_C}) ShowLayer(s, *layer);
    // Made disabled (a thread made during a pass may run in it out of order), then both enabled.
    s.Emit(SLOT_THREAD_SET, {TextArg(0, "A"), TextArg(34, "LA"), IntArg(3, 5), IntArg(4, STEP_A), IntArg(1, 0)});
    s.Emit(SLOT_THREAD_SET, {TextArg(0, "B"), TextArg(34, "LB"), IntArg(3, 9), IntArg(4, STEP_B), IntArg(1, 0)});
    s.Wait(1);
    s.Emit(SLOT_THREAD_SET, {TextArg(0, "A"), IntArg(1, 1)});
    s.Emit(SLOT_THREAD_SET, {TextArg(0, "B"), IntArg(1, 1)});
    s.Wait(2);
    checks.Add(s, Eq(C().Var(ORDER), STEP_B * 10 + STEP_A));  // B (priority 9) before A (5)
    checks.Add(s, Eq(C().Var(49), 999));
    checks.Add(s, Eq(C().Var(76), 455));
    checks.Add(s, Eq(Element(0, 0), 2024));
    checks.Add(s, Eq(Element(0, 3), 4));  // 2024-02-29, a Thursday
    // The key pressed at 200 ms of the virtual clock.
    s.Loop(400).If(C().Then(Element(109, 65)).Num(0).Op('>')).LoopBreak().EndIf().Wait(1).EndLoop();
    checks.Add(s, C().Then(Element(109, 65)).Num(0).Op('>'));
    s.Emit(SLOT_THREAD_END, {TextArg(0, "A")});
    s.Set(OUT, 5);
    s.Emit(SLOT_THREAD_QUERY, {TextArg(0, "A"), ExprArg(1, C().Out(OUT)), IntArg(2, 1)});
    checks.Add(s, Eq(C().Var(OUT), 0));
    // C runs before this thread in every pass (priority 200 against 100): the string is made after C's
    // turn of this frame, and D, made after this thread's place, takes its first turn in the next frame.
    s.Emit(SLOT_THREAD_SET, {TextArg(0, "C"), TextArg(34, "LC"), IntArg(3, 200)});
    s.Wait(3);
    s.Emit(SLOT_THREAD_QUERY, {TextArg(0, "C"), ExprArg(1, C().Out(STATE)), IntArg(19, 1)});
    s.Emit(SLOT_THREAD_END, {TextArg(0, "C")});
    ShowLayer(s, MARKER);
    // The string goes through a save file: written, emptied here, loaded back.
    s.Set(C().Var(COPY), C().Var(STATE));
    s.Emit(SLOT_SAVE_WRITE, {IntArg(1, 1), ExprArg(2, C().Var(STATE)), TextArg(0, "state")});
    s.Set(C().Var(STATE), C().Text(""));
    s.Emit(SLOT_SAVE_LOAD, {TextArg(0, "state"), IntArg(1, 1), ExprArg(2, C().Var(STATE))});
    checks.Add(s, C().Var(STATE).Var(COPY).Op('='));
    s.Set(C().Var(SAVED), C().Var(TURNS));
    s.Emit(SLOT_THREAD_SET, {TextArg(0, "D"), TextArg(34, "LD"), ExprArg(35, C().Var(STATE)), IntArg(3, 200)});
    s.Wait(4);
    s.Emit(SLOT_THREAD_QUERY, {TextArg(0, "D"), ExprArg(1, C().Out(OUT)), IntArg(18, 1)});
    checks.Add(s, Eq(C().Var(OUT), 1));
    checks.Add(s, C().Var(TURNS).Var(SAVED).Op('>'));
    EXPECT_EQ(checks.bit, CHECKS);
    s.If(Eq(C().Var(PASSED), (1 << CHECKS) - 1)).Exit().EndIf();
    s.Wait(FAIL_WAIT_FRAMES).Exit();
    Mover(s, "LA", LAYER_A, XA);
    Mover(s, "LB", LAYER_B, XB);
    // C's loop inside a call: its layer stands at the step of the loop's counter (system integer 48).
    s.Label("LC").Gosub("SUBC");
    s.Label("SUBC").Loop(-1);
    MoveLayer(s, LAYER_C, C().Var(48).Num(STEP_C).Op('*').Num(SPAN).Op('%'));
    s.Add(TURNS, 1).Wait(1).EndLoop();
    s.Label("LD").Label("IDLE_D").Wait(1).Goto("IDLE_D");
    return s;
}

Bytes SolidPng(const LayerSpec& layer)
{
    PngImage png;
    png.width = png.height = uint32_t(SIDE);
    for (int i = 0; i < SIDE * SIDE; i++) png.data.insert(png.data.end(), {layer.r, layer.g, layer.b});
    return BuildPng(png);
}

// Runs the game in the folder; with `capture`, frames 1 .. CAPTURED_FRAMES are written as frame<n>.ppm.
ProgramResult RunGame(GameFolder& folder, bool capture)
{
    CompiledProject project = OneScriptProject(Game());
    project.initialValues = {
        DeclaredVariable(0, 1, {16}), DeclaredVariable(48, 1), DeclaredVariable(49, 1), DeclaredVariable(76, 1),
        DeclaredVariable(58, 1, {11}), DeclaredVariable(109, 1, {1024}), DeclaredVariable(PASSED, 1),
        DeclaredVariable(ORDER, 1), DeclaredVariable(OUT, 1), DeclaredVariable(STATE, 3), DeclaredVariable(TURNS, 1),
        DeclaredVariable(SAVED, 1), DeclaredVariable(XA, 1), DeclaredVariable(XB, 1), DeclaredVariable(COPY, 3)};
    WriteProject(folder, project);
    ProjectConfigFile config;
    config.width = 160;
    config.height = 32;
    WriteProjectConfig(folder, config);
    for (const LayerSpec* layer : {&LAYER_A, &LAYER_B, &LAYER_C, &MARKER}) folder.Write(layer->file, SolidPng(*layer));
    std::filesystem::remove(folder.native + "run_report.txt");
    std::filesystem::remove_all(folder.native + "save");
    ProgramRun run;
    run.program = ORVANE_BINARY;
    run.tag = "thread-e2e";
    // The far line keeps the window from being asked to close after the press.
    run.input = "at 200 key down 65\nat 3600000 key up 65\n";
    run.environment = {{"ORVANE_HEADLESS_LOCAL_TIME", "2024-02-29 10:00:00.000"}};
    if (capture) {
        run.capture = "frame";
        run.captureAt = PresentsUpTo(CAPTURED_FRAMES);
    }
    return RunProgram(folder, run);
}

// The run exited with 0, without a dialog, and wrote its whole report (the result).
bool EndedCleanly(const ProgramResult& run)
{
    EXPECT_EQ(run.status, 0);
    std::string texts;
    for (const ReportedDialog& d : run.report.dialogs) texts += d.text + "\n";
    EXPECT_EQ(texts, "");
    return run.report.complete;
}

TEST(ThreadEndToEnd, ThreadsSystemValuesAndAStateStringCarriedThroughASaveFile)
{
    GameFolder folder(false);
    const ProgramResult run = RunGame(folder, false);
    ASSERT_TRUE(EndedCleanly(run));
    // A failed check waits FAIL_WAIT_FRAMES frames (about 50 s of the virtual clock) before it ends.
    EXPECT_LT(run.report.clock, 20000) << "a check failed";
    EXPECT_TRUE(std::filesystem::exists(folder.native + "save/state.sd"));
}

// The x of the layer's first pixel on its row, or -1 when the frame does not show it.
int LayerX(const PpmFrame& frame, const LayerSpec& layer)
{
    const int y = int(layer.y + 1);
    if (y >= frame.height) return -1;
    for (int x = 0; x < frame.width; x++) {
        const uint8_t* p = frame.At(x, y);
        if (p[0] == layer.r && p[1] == layer.g && p[2] == layer.b) return x;
    }
    return -1;
}

struct Places {
    int a, b, c;
    bool marker;
};

int64_t Moved(int from, int to) { return ((to - from) % SPAN + SPAN) % SPAN; }

TEST(ThreadEndToEnd, CapturedFramesShowTheLayersMovingAcrossTheHandOver)
{
    GameFolder folder(false);
    const ProgramResult run = RunGame(folder, true);
    ASSERT_TRUE(EndedCleanly(run));
    std::vector<Places> frames;
    for (int n = 1; n <= CAPTURED_FRAMES; n++) {
        PpmFrame frame;
        if (!run.Frame(n, &frame)) break;
        frames.push_back({LayerX(frame, LAYER_A), LayerX(frame, LAYER_B), LayerX(frame, LAYER_C),
                          LayerX(frame, MARKER) >= 0});
    }
    size_t handOver = 0;  // the first frame that shows the marker: C's last turn ran in it
    while (handOver < frames.size() && !frames[handOver].marker) handOver++;
    ASSERT_LT(handOver + 2, frames.size()) << "the frames after the hand-over were captured";
    ASSERT_GE(handOver, 2u);
    // The loop's layer: one step a turn before the string is made, across the hand-over and after it.
    for (size_t n = handOver - 2; n + 1 < frames.size() && n < handOver + 2; n++) {
        ASSERT_GE(frames[n].c, 0) << "frame " << n + 1;
        EXPECT_EQ(Moved(frames[n].c, frames[n + 1].c), STEP_C) << "frames " << n + 1 << " and " << n + 2;
    }
    // A was ended before C started: its layer stands still; B goes on by its start parameter.
    bool aMoved = false;
    for (size_t n = 0; n + 1 < frames.size(); n++) {
        if (n + 1 < handOver - 2) {
            aMoved = aMoved || Moved(frames[n].a, frames[n + 1].a) == STEP_A;
            continue;
        }
        EXPECT_EQ(frames[n + 1].a, frames[n].a) << "frame " << n + 2;
        EXPECT_EQ(Moved(frames[n].b, frames[n + 1].b), STEP_B) << "frames " << n + 1 << " and " << n + 2;
    }
    EXPECT_TRUE(aMoved) << "A moved its layer by its start parameter while it ran";
    EXPECT_GE(frames[handOver].a, 0);
}

}  // namespace
