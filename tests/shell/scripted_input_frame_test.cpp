// The headless controls seen by the scripts, through the main loop's own steps: a key line of the
// scripted input (ORVANE_HEADLESS_INPUT) timed for a virtual time reaches the key counters in the first
// frame after that time, and the local time set for clock 0 (ORVANE_HEADLESS_LOCAL_TIME) reads back
// through system integer 0 advanced by the virtual clock. The scheduler step records what a script
// would read in each frame; the pacing step moves the virtual clock a frame on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <memory>
#include <vector>

#include "core/input_state.h"
#include "core/window_record.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/window.h"
#include "script/project.h"
#include "script/variables.h"
#include "shell/engine_window.h"
#include "shell/frame.h"
#include "shell/frame_steps.h"
#include "tests/support/game_folder.h"
#include "tests/support/headless.h"

namespace {

constexpr uint32_t FRAME_MS = 16;
constexpr uint32_t PRESS_AT = 500, RELEASE_AT = 1000;
constexpr int KEY = 65, MAPPED = 7;  // key 7 of the scripts' map is slot 65
constexpr uint32_t TAPPED_AT = 2000;
constexpr int TAPPED = 13;  // pressed and released by one line

// What a script read in one frame.
struct Seen {
    uint32_t clock;
    int64_t counter, slot109, mapped, presses;
    int64_t day, hour, minute, second, ms, weekday, tapped;
};
std::vector<Seen> g_seen;

uint8_t RecordScripts(ObjectNode*)
{
    g_seen.push_back({ClockNowMs(), g_keyCounter[KEY], GetSystemInt(109, KEY), GetSystemInt(112 + MAPPED, 0),
                      GetSystemInt(246 + MAPPED, 0), GetSystemInt(0, 2), GetSystemInt(0, 4), GetSystemInt(0, 5),
                      GetSystemInt(0, 6), GetSystemInt(0, 7), GetSystemInt(0, 3), g_keyCounter[TAPPED]});
    return 0;
}
int NoCompose(WindowRecord*) { return 0; }
uint8_t AdvanceClock()
{
    HeadlessSetClock(ClockNowMs() + FRAME_MS);
    return 0;
}
void NoMenuBar() {}
int NoPresent(WindowRecord*) { return 0; }
int NoReset(ObjectNode*) { return 0; }
int32_t NoPopup(int, int32_t, int32_t) { return 0; }

struct ScriptedInputFrameTest : ::testing::Test {
    GameFolder folder;
    std::unique_ptr<HeadlessPlatform> platform;

    void SetUp() override
    {
        const std::string input = folder.NativePath("input.txt");
        std::ofstream(input) << "at " << PRESS_AT << " key down " << KEY << "\nat " << RELEASE_AT << " key up "
                             << KEY << "\nat " << TAPPED_AT << " key " << TAPPED << "\nat 3600000 key 13\n";
        setenv("ORVANE_HEADLESS_INPUT", input.c_str(), 1);
        setenv("ORVANE_HEADLESS_LOCAL_TIME", "2024-02-29 23:59:59.250", 1);
        platform = std::make_unique<HeadlessPlatform>();
        RegisterCounterOps();
        g_mouseInputEnabled = g_keyboardInputEnabled = 1;
        InputResetKeyboardState();
        g_keySlotMap[MAPPED] = KEY;
        ASSERT_EQ(AllocWindowRecords(), 0);
        WindowRecord* main = g_windowRecords[0];
        main->width = 320;
        main->height = 240;
        WindowDesc desc{"w", 0, 0, 320, 240, WINDOW_VISIBLE};
        main->hwnd = WindowCreate(desc);
        main->active = 1;
        g_frameSteps = {UpdateInputState, RecordScripts, NoCompose, AdvanceClock,
                        NoMenuBar,        NoPresent,     NoReset,   NoPopup};
        g_seen.clear();
    }
    void TearDown() override
    {
        unsetenv("ORVANE_HEADLESS_INPUT");
        unsetenv("ORVANE_HEADLESS_LOCAL_TIME");
    }
    // One turn of the main loop: the pump, the poll of the input devices and the frame.
    static void Turn()
    {
        uint32_t code = 0;
        PumpEngineEvents(&code);
        PollInputDevices();
        ASSERT_EQ(RunFrame(), 0);
    }
};

TEST_F(ScriptedInputFrameTest, ATimedKeyReachesTheCountersInTheNextFrame)
{
    while (ClockNowMs() < RELEASE_AT + 4 * FRAME_MS) Turn();
    size_t pressed = 0;
    while (pressed < g_seen.size() && g_seen[pressed].clock < PRESS_AT) pressed++;
    ASSERT_GT(pressed, 0u);
    ASSERT_LT(pressed + 1, g_seen.size());
    const Seen& before = g_seen[pressed - 1];
    const Seen& first = g_seen[pressed];
    EXPECT_LT(before.counter, 0) << "frame at " << before.clock;
    // The first frame whose pump comes after the line's time sees the key down.
    EXPECT_EQ(first.counter, 1) << "frame at " << first.clock;
    EXPECT_EQ(first.slot109, 1);
    EXPECT_EQ(first.mapped, 1) << "through the scripts' key map";
    EXPECT_EQ(first.presses, 1);
    EXPECT_EQ(g_seen[pressed + 1].counter, 2);
    size_t released = pressed;
    while (released < g_seen.size() && g_seen[released].clock < RELEASE_AT) released++;
    ASSERT_LT(released, g_seen.size());
    EXPECT_GT(g_seen[released - 1].counter, 0);
    EXPECT_EQ(g_seen[released].counter, -1) << "frame at " << g_seen[released].clock;
    EXPECT_EQ(g_seen[released].slot109, -1);
}

// A line that presses and releases a key, as `at 2000 key 13` does, holds it down for one frame: the frame
// samples the press, the next one the release.
TEST_F(ScriptedInputFrameTest, AKeyPressedAndReleasedByOneLineIsSeenByAFrame)
{
    while (ClockNowMs() < TAPPED_AT + 4 * FRAME_MS) Turn();
    size_t first = 0;
    while (first < g_seen.size() && g_seen[first].clock < TAPPED_AT) first++;
    ASSERT_LT(first + 1, g_seen.size());
    EXPECT_LT(g_seen[first - 1].tapped, 0) << "frame at " << g_seen[first - 1].clock;
    EXPECT_EQ(g_seen[first].tapped, 1) << "frame at " << g_seen[first].clock;
    EXPECT_EQ(g_seen[first + 1].tapped, -1) << "released in the next frame, at " << g_seen[first + 1].clock;
}

TEST_F(ScriptedInputFrameTest, TheLocalTimeSetForClockZeroAdvancesWithTheVirtualClock)
{
    while (ClockNowMs() < 1000) Turn();
    ASSERT_FALSE(g_seen.empty());
    for (const Seen& s : g_seen) {
        // 23:59:59.250 on Thursday 29 February 2024, plus the frame's clock.
        const uint32_t ms = 250 + s.clock;
        if (ms < 1000) {
            EXPECT_EQ(s.day, 29) << s.clock;
            EXPECT_EQ(s.weekday, 4) << s.clock;
            EXPECT_EQ(s.hour, 23) << s.clock;
            EXPECT_EQ(s.second, 59) << s.clock;
        } else {
            EXPECT_EQ(s.day, 1) << "1 March, at " << s.clock;
            EXPECT_EQ(s.weekday, 5) << s.clock;
            EXPECT_EQ(s.hour, 0) << s.clock;
            EXPECT_EQ(s.minute, 0) << s.clock;
            EXPECT_EQ(s.second, 0) << s.clock;
        }
        EXPECT_EQ(s.ms, ms % 1000) << s.clock;
    }
}

}  // namespace
