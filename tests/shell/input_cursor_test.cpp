// The cursor's idle auto-hide over a timeline of frames on the virtual clock.
#include <gtest/gtest.h>

#include <cstring>

#include "shell/cursor.h"
#include "shell/engine_window.h"
#include "shell/frame.h"
#include "core/input_state.h"
#include "core/window_record.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/window.h"
#include "tests/support/headless.h"

namespace {

// Steps the engine's input and pacing by hand on the headless platform's virtual clock and watches
// when the mouse cursor disappears and what brings it back. A test queues events, and they wait
// there until the next frame pumps them, samples the devices, updates the key slots and then moves
// the clock on. The engine's cursor flags, the main window's record and the headless cursor's call
// counts are shared state, so set-up puts the flags and the record back, while the tests compare
// call counts with a value read beforehand.
struct CursorTest : ::testing::Test {
    HeadlessPlatform platform;
    WindowRecord* main = nullptr;
    void SetUp() override
    {
        RegisterCounterOps();
        std::memset(g_keyCounter, 0, sizeof g_keyCounter);
        std::memset(g_keyPhase, 0, sizeof g_keyPhase);
        InputResetKeyboardState();
        g_cursorShown = 1;
        g_cursorRequest = 0;
        CursorShow(true);
        g_cursorAutoHide = 1;
        g_menuStripShown = 0;
        ASSERT_EQ(AllocWindowRecords(), 0);
        main = g_windowRecords[0];
        main->width = 640;
        main->height = 480;
        main->cursorIdleArmed = 0;
        main->showCursorOnMove = main->showCursorOnClick = main->showCursorOnWheel = 1;
        WindowDesc desc{"w", 0, 0, 640, 480, WINDOW_VISIBLE};
        main->hwnd = WindowCreate(desc);
        main->active = 1;
        // The pacing reference is read after the clock is set; taken earlier, it would hold a time
        // from the old clock.
        HeadlessSetClock(5000);
        g_frameClockRef = ClockNowMs();
        g_frameStepFraction = 0;
    }
    void Push(EventType type, int key = 0, int button = 0)
    {
        PlatformEvent ev;
        ev.type = type;
        ev.window = main->hwnd;
        ev.key = key;
        ev.button = button;
        ev.x = ev.y = 10;
        if (type == EVENT_WHEEL) ev.wheel = -120;
        HeadlessPushEvent(ev);
    }
    // One frame of input and pacing (about 16.7 ms on the virtual clock).
    void Frame()
    {
        uint32_t code = 0;
        PumpEngineEvents(&code);
        PollInputDevices();
        UpdateInputState();
        PaceFrame();
    }
    // Frames until the cursor is hidden; the time it took from `from`, or 0 when it stayed shown.
    uint32_t FramesUntilHidden(uint32_t from, int limit)
    {
        for (int i = 0; i < limit; i++) {
            Frame();
            // The clock is read after the frame was paced, so the result includes the frame that
            // hid the cursor.
            if (!HeadlessCursor().shown) return ClockNowMs() - from;
        }
        return 0;
    }
};

TEST_F(CursorTest, HidesAfterTheIdleDelayFromAKeyPress)
{
    int hides = HeadlessCursor().hideCalls;
    Push(EVENT_KEY_DOWN, 'A');
    uint32_t pressed = ClockNowMs();
    Push(EVENT_KEY_UP, 'A');  // the same poll: the key is not seen, nothing arms
    Frame();
    EXPECT_FALSE(main->cursorIdleArmed);
    Push(EVENT_KEY_DOWN, 'A');
    // The first press already used up a frame, so the start time is taken again for the press that
    // arms.
    pressed = ClockNowMs();
    Frame();
    EXPECT_TRUE(main->cursorIdleArmed);
    Push(EVENT_KEY_UP, 'A');
    // 400 frames of 16.7 ms are about 6.7 seconds, far beyond the 2.5 second delay.
    uint32_t hiddenAfter = FramesUntilHidden(pressed, 400);
    // Hidden in the frame after the idle delay has passed (one frame's grain).
    EXPECT_GT(hiddenAfter, 2500u);
    EXPECT_LE(hiddenAfter, 2500u + 2 * 17);
    EXPECT_EQ(g_cursorShown, 0);
    EXPECT_EQ(HeadlessCursor().hideCalls, hides + 1);
}

// What shows the hidden cursor again, with the window option that allows it.
TEST_F(CursorTest, ShowsAgainOnWhatTheOptionsAllow)
{
    struct Case {
        EventType type;
        int button;
        uint8_t WindowRecord::*option;
    } cases[] = {
        {EVENT_MOUSE_MOVE, 0, &WindowRecord::showCursorOnMove},
        {EVENT_BUTTON_DOWN, 1, &WindowRecord::showCursorOnClick},
        {EVENT_BUTTON_DOWN, 4, &WindowRecord::showCursorOnClick},
        {EVENT_WHEEL, 0, &WindowRecord::showCursorOnWheel},
    };
    for (const Case& c : cases) {
        for (uint8_t allowed : {0, 1}) {
            // Every round starts over from a shown cursor. The option must be written after this
            // call, which sets all three options to 1.
            SetUp();
            main->*c.option = allowed;
            Push(EVENT_KEY_DOWN, 'A');
            Frame();
            Push(EVENT_KEY_UP, 'A');
            ASSERT_GT(FramesUntilHidden(ClockNowMs(), 400), 0u);
            Push(c.type, 0, c.button);
            Frame();
            Frame();
            EXPECT_EQ(HeadlessCursor().shown, allowed == 1) << "event " << c.type << " button " << c.button;
            if (c.type == EVENT_BUTTON_DOWN) Push(EVENT_BUTTON_UP, 0, c.button);
            Frame();
        }
    }
}

TEST_F(CursorTest, MouseButtonsDoNotArmAndAutoHideOffNeverHides)
{
    Push(EVENT_BUTTON_DOWN, 0, 1);
    Frame();
    EXPECT_FALSE(main->cursorIdleArmed);
    // 200 frames are about 3.3 seconds, longer than the idle delay, so the 0 means the cursor
    // stayed and not that the wait was too short.
    EXPECT_EQ(FramesUntilHidden(ClockNowMs(), 200), 0u);
    g_cursorAutoHide = 0;
    Push(EVENT_KEY_DOWN, 'B');
    Frame();
    EXPECT_FALSE(main->cursorIdleArmed);
    EXPECT_EQ(FramesUntilHidden(ClockNowMs(), 200), 0u);
}

TEST_F(CursorTest, RequestShowOnlyActsWhileHidden)
{
    int shows = HeadlessCursor().showCalls;
    RequestCursorShow();
    EXPECT_EQ(g_cursorRequest, 0);
    // Just the engine's flags say hidden here; the headless cursor was not hidden. That is why the
    // end of the test counts show calls instead of reading the shown state.
    g_cursorShown = 0;
    main->cursorIdleArmed = 1;
    RequestCursorShow();
    EXPECT_EQ(g_cursorRequest, 1);
    EXPECT_EQ(g_cursorShown, 1);
    EXPECT_FALSE(main->cursorIdleArmed);
    // The request only sets a flag; this call consumes it and makes the one platform call.
    ApplyCursorVisibility();
    EXPECT_EQ(g_cursorRequest, 0);
    EXPECT_EQ(HeadlessCursor().showCalls, shows + 1);
}

}  // namespace
