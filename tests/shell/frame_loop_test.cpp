// RunFrame's order of steps, its early exits and its drawing skips, with recorders in place of the
// scheduler, compositor, pacer and presentation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/config.h"
#include "graphics/display_state.h"
#include "shell/engine_window.h"
#include "shell/frame.h"
#include "script/scheduler.h"
#include "shell/frame_steps.h"
#include "core/startup.h"
#include "shell/process_shell.h"
#include "core/window_record.h"
#include "platform/window.h"
#include "core/movie_state.h"
#include "tests/support/headless.h"

namespace {

// The stubs append their names here in call order, with the window number where they get one, so a
// whole frame can be compared as one string.
std::vector<std::string> g_trace;
// Counts the extra script passes still to be asked for; with 2, the scripts step runs three times
// in one frame.
int g_reruns = 0;
uint8_t g_lateAnswer = 0;
// Number of the window whose compose step fails; -1 matches none.
int g_composeFailsAt = -1;
int32_t g_popupAnswer = 0;

void Input() { g_trace.push_back("input"); }
uint8_t Scripts(ObjectNode*)
{
    g_trace.push_back("scripts");
    if (g_reruns > 0) {
        g_reruns--;
        // Raised again on each pass until the count runs out. The stub never lowers it, so
        // RunFrame has to, or the passes would not end.
        g_rerunScheduler = 1;
    }
    return 0;
}
int Compose(WindowRecord* r)
{
    g_trace.push_back("compose" + std::to_string(r->number));
    return r->number == g_composeFailsAt ? 1 : 0;
}
uint8_t Pace() { g_trace.push_back("pace"); return g_lateAnswer; }
void MenuStrip() { g_trace.push_back("strip"); }
int Present(WindowRecord* r) { g_trace.push_back("present" + std::to_string(r->number)); return 0; }
int Reset(ObjectNode*) { g_trace.push_back("reset"); return 0; }
int32_t Popup(int set, int32_t, int32_t) { g_trace.push_back("popup" + std::to_string(set)); return g_popupAnswer; }

struct FrameLoopTest : ::testing::Test {
    HeadlessPlatform platform;
    void SetUp() override
    {
        ASSERT_EQ(AllocWindowRecords(), 0);
        // The stubs fill the step table by position, so their order here must follow the order of
        // its fields.
        g_frameSteps = {Input, Scripts, Compose, Pace, MenuStrip, Present, Reset, Popup};
        g_trace.clear();
        WindowDesc desc{"main", 0, 0, 320, 240, 0};
        // Only record 0 gets a window, yet the traces list compose and present for all four
        // records.
        g_windowRecords[0]->hwnd = WindowCreate(desc);
        g_windowRecords[0]->visible = 1;
    }
    // Joins the recorded steps with blanks and empties the list, so each call covers only the
    // frames run since the last one.
    std::string Trace()
    {
        std::string out;
        for (const std::string& s : g_trace) out += (out.empty() ? "" : " ") + s;
        g_trace.clear();
        return out;
    }
};

TEST_F(FrameLoopTest, StepsRunInOrderAndTheFirstFrameShowsTheWindow)
{
    g_reruns = 2;
    uint64_t passes = g_frameCounter;
    EXPECT_EQ(RunFrame(), 0);
    EXPECT_EQ(Trace(), "input scripts scripts scripts compose0 compose1 compose2 compose3 pace strip "
                       "present0 present1 present2 present3 reset");
    // The counter advances with each script pass, not each frame: one frame with two reruns adds
    // 3.
    EXPECT_EQ(g_frameCounter, passes + 3);
    EXPECT_TRUE(HeadlessWindows()[0].visible);
    EXPECT_TRUE(g_firstFrameDone);
}

TEST_F(FrameLoopTest, ALateFrameMakesTheNextSkipDrawing)
{
    g_lateAnswer = 1;
    RunFrame();
    // Drops the late frame's own steps; the check is on the frame after it, which still paces and
    // runs the strip but neither composes, presents nor resets.
    Trace();
    g_lateAnswer = 0;
    RunFrame();
    EXPECT_EQ(Trace(), "input scripts pace strip");
    // The skipped frame was paced on time, so drawing resumes at once.
    RunFrame();
    EXPECT_EQ(Trace(), "input scripts compose0 compose1 compose2 compose3 pace strip present0 present1 present2 present3 reset");
}

// A suspended frame answers 0 and runs no step, while a quit request answers 1 and also runs none.
// A compose failure at window 1 answers 1 and abandons the rest of the frame, including windows 2
// and 3, pacing and presentation.
TEST_F(FrameLoopTest, EarlyExits)
{
    g_framesSuspended = 1;
    EXPECT_EQ(RunFrame(), 0);
    EXPECT_EQ(Trace(), "");
    g_framesSuspended = 0;
    g_composeFailsAt = 1;
    EXPECT_EQ(RunFrame(), 1);
    EXPECT_EQ(Trace(), "input scripts compose0 compose1");
    g_composeFailsAt = -1;
    g_quitRequested = 1;
    EXPECT_EQ(RunFrame(), 1);
    EXPECT_EQ(Trace(), "");
}

TEST_F(FrameLoopTest, MovieCoversTheScreen)
{
    // Back end (0 command-driven, 1 graph), open, playing: whether drawing is skipped.
    struct Case {
        uint8_t graph, open, playing;
        bool skipped;
    } cases[] = {{0, 1, 0, true}, {0, 0, 1, false}, {1, 1, 0, false}, {1, 0, 1, true}, {1, 0, 0, false}};
    // Each back end looks at its own flag: the command-driven one skips drawing while a movie is
    // open, the graph one while it is playing. The rows set the other flag alone to show that it
    // is ignored.
    for (const Case& c : cases) {
        g_movieUseDirectShow = c.graph;
        g_mciMovieOpen = c.open;
        g_moviePlaying = c.playing;
        RunFrame();
        EXPECT_EQ(Trace().find("compose") == std::string::npos, c.skipped)
            << int(c.graph) << int(c.open) << int(c.playing);
    }
}

TEST_F(FrameLoopTest, PendingPopupPostsItsChoiceToTheMainWindow)
{
    g_pendingPopupMenu = 2;
    g_popupAnswer = 4711;
    RunFrame();
    // Read directly from the list to check that the popup comes after every other step of the
    // frame.
    EXPECT_EQ(g_trace.back(), "popup2");
    EXPECT_EQ(g_pendingPopupMenu, 0);
    uint32_t code = 0;
    // The choice is posted as an event, so it reaches the window procedure only when the events
    // are pumped.
    PumpEngineEvents(&code);
    EXPECT_EQ(g_lastMenuCommand, 4711);
}

TEST_F(FrameLoopTest, StyleCountdownRemovesTheTemporaryBorder)
{
    WindowSetResizable(g_windowRecords[0]->hwnd, true);
    // Each frame takes one off: after the first frame 1 is left and the border stays, and the
    // second reaches 0 and removes it.
    g_frameStyleCountdown = 2;
    RunFrame();
    EXPECT_TRUE(HeadlessWindows()[0].flags & WINDOW_RESIZABLE);
    RunFrame();
    EXPECT_FALSE(HeadlessWindows()[0].flags & WINDOW_RESIZABLE);
    EXPECT_EQ(g_frameStyleCountdown, 0);
}

}  // namespace
