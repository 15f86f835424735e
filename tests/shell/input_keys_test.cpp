// Key slots: transitions over frames, sampling from the platform's down table, the any-key slot, mouse
// slots with the wheel, movement, the letterbox margin and disabled input.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/display_state.h"
#include "shell/engine_window.h"
#include "shell/frame.h"
#include "core/input_state.h"
#include "core/window_record.h"
#include "platform/input.h"
#include "platform/window.h"
#include "tests/support/headless.h"

namespace {

struct InputTest : ::testing::Test {
    HeadlessPlatform platform;
    WindowRecord* main = nullptr;
    void SetUp() override
    {
        RegisterCounterOps();
        std::memset(g_keyCounter, 0, sizeof g_keyCounter);
        std::memset(g_keyPhase, 0, sizeof g_keyPhase);
        std::memset(g_keyPressCount, 0, sizeof g_keyPressCount);
        g_mouseInputEnabled = g_keyboardInputEnabled = 1;
        g_letterboxOffset[0] = g_letterboxOffset[1] = 0;
        InputResetKeyboardState();
        ASSERT_EQ(AllocWindowRecords(), 0);
        main = g_windowRecords[0];
        main->width = 640;
        main->height = 480;
        WindowDesc desc{"w", 100, 100, 640, 480, WINDOW_VISIBLE};
        main->hwnd = WindowCreate(desc);
        main->active = 1;
        g_scaledSize[0] = 640;
        g_scaledSize[1] = 480;
    }
    void Pump()
    {
        uint32_t code = 0;
        PumpEngineEvents(&code);
    }
    void Event(EventType type, int key = 0, int button = 0, int x = 10, int y = 10)
    {
        PlatformEvent ev;
        ev.type = type;
        ev.window = main->hwnd;
        ev.key = key;
        ev.button = button;
        ev.x = x;
        ev.y = y;
        HeadlessPushEvent(ev);
    }
    void Frame()
    {
        Pump();
        PollInputDevices();
        UpdateInputState();
    }
};

TEST_F(InputTest, TransitionsCountFramesHeldAndReleased)
{
    // Per frame: is the key down, then its counter, phase and press count after the frame.
    struct Step {
        bool down;
        int64_t counter;
        uint8_t phase;
        int64_t presses;
    } steps[] = {
        {false, -1, 0, 0}, {false, -2, 0, 0}, {true, 1, 2, 1}, {true, 2, 2, 1}, {true, 3, 2, 1},
        {false, -1, 0, 1}, {false, -2, 0, 1}, {true, 1, 2, 2}, {false, -1, 0, 2},
    };
    int n = 0;
    for (const Step& s : steps) {
        RunKeyTransition(65, s.down);
        EXPECT_EQ(g_keyCounter[65], s.counter) << "frame " << n;
        EXPECT_EQ(g_keyPhase[65], s.phase) << "frame " << n;
        EXPECT_EQ(g_keyPressCount[65], s.presses) << "frame " << n;
        n++;
    }
}

TEST_F(InputTest, KeysAreSampledOncePerFrameWithTheAnySlot)
{
    Event(EVENT_KEY_DOWN, 0xA0);  // left Shift: its generic entry 16 is polled too
    Frame();
    EXPECT_EQ(g_keyCounter[16], 1);
    EXPECT_EQ(g_keyCounter[0xA0], 1);
    EXPECT_EQ(g_keyCounter[KEY_SLOT_ANY], 1);
    Frame();
    EXPECT_EQ(g_keyCounter[16], 2);
    Event(EVENT_KEY_UP, 0xA0);
    Frame();
    EXPECT_EQ(g_keyCounter[16], -1);
    EXPECT_EQ(g_keyCounter[KEY_SLOT_ANY], -1);
    // A press and release between two polls is not seen.
    Event(EVENT_KEY_DOWN, 'Z');
    Event(EVENT_KEY_UP, 'Z');
    Frame();
    EXPECT_EQ(g_keyPressCount['Z'], 0);
    EXPECT_EQ(g_keyCounter['Z'], -4);
    EXPECT_EQ(g_lastKeyDown, 'Z');
}

TEST_F(InputTest, NoActiveWindowSeesEveryKeyUp)
{
    Event(EVENT_KEY_DOWN, 'A');
    Frame();
    ASSERT_EQ(g_keyCounter['A'], 1);
    main->active = 0;
    Frame();
    EXPECT_EQ(g_activeWindowIndex, -1);
    EXPECT_EQ(g_keyCounter['A'], -1);
    EXPECT_EQ(g_keyCounter[KEY_SLOT_ANY], -1);
    // The platform's table was reset too: the key does not come back with the focus.
    main->active = 1;
    Frame();
    EXPECT_EQ(g_keyCounter['A'], -2);
}

TEST_F(InputTest, WheelHoldsItsSlotForOneFrameAndMovementForItsFrame)
{
    PlatformEvent wheel;
    wheel.type = EVENT_WHEEL;
    wheel.window = main->hwnd;
    wheel.wheel = 120;
    HeadlessPushEvent(wheel);
    Event(EVENT_MOUSE_MOVE);
    Frame();
    EXPECT_EQ(g_keyCounter[KEY_SLOT_WHEEL_UP], 1);
    EXPECT_EQ(g_keyCounter[KEY_SLOT_MOVEMENT], 1);
    EXPECT_EQ(g_keyCounter[KEY_SLOT_WHEEL_DOWN], -1);
    Frame();
    EXPECT_EQ(g_keyCounter[KEY_SLOT_WHEEL_UP], -1);
    EXPECT_EQ(g_keyCounter[KEY_SLOT_MOVEMENT], -1);
    EXPECT_EQ(g_wheelDelta, 0);
    EXPECT_EQ(g_mouseMoved, 0);
}

TEST_F(InputTest, ButtonsOutsideTheLetterboxMarginAreIgnoredButHeldOnesStay)
{
    g_letterboxOffset[0] = 40;  // a margin of 40 game pixels at scale 1
    // A press far outside the game area does not press slot 1.
    Event(EVENT_BUTTON_DOWN, 0, 1, -100, 10);
    Frame();
    EXPECT_TRUE(main->pointerFarOutside);
    EXPECT_EQ(g_keyCounter[1], -1);
    EXPECT_EQ(g_lastMouseButton, 1);
    Event(EVENT_BUTTON_UP, 0, 1, -100, 10);
    // Pressed inside (the margin starts at client x 40), then dragged out: it stays held.
    Event(EVENT_BUTTON_DOWN, 0, 1, 100, 10);
    Frame();
    EXPECT_EQ(g_keyCounter[1], 1);
    EXPECT_EQ(main->mouseX, 60);
    Event(EVENT_MOUSE_MOVE, 0, 0, -100, 10);
    Frame();
    EXPECT_TRUE(main->pointerFarOutside);
    EXPECT_EQ(g_keyCounter[1], 2);
}

TEST_F(InputTest, DisabledMouseFreezesItsSlots)
{
    Event(EVENT_BUTTON_DOWN, 0, 2);
    Frame();
    ASSERT_EQ(g_keyCounter[2], 1);
    g_mouseInputEnabled = 0;
    Event(EVENT_BUTTON_UP, 0, 2);
    Event(EVENT_MOUSE_MOVE);
    Frame();
    Frame();
    EXPECT_EQ(g_keyCounter[2], 1);
    EXPECT_EQ(g_keyCounter[KEY_SLOT_MOVEMENT], -1) << "frozen at the first frame's value";
    EXPECT_EQ(g_keyCounter['A'], -3) << "the keyboard goes on";
}

TEST_F(InputTest, KeyListHoldsTheKeyboardKeysInOrder)
{
    std::vector<int> expected = {8, 9, 13, 16, 17, 18, 19, 27};
    auto range = [&](int a, int b) { for (int k = a; k <= b; k++) expected.push_back(k); };
    range(32, 40); range(44, 57); range(65, 90); range(96, 135); range(144, 145); range(160, 165);
    range(186, 192); range(219, 222); range(226, 226);
    ASSERT_EQ(expected.size(), size_t(INPUT_KEY_LIST_COUNT));
    EXPECT_EQ(std::vector<int>(g_inputKeyList, g_inputKeyList + INPUT_KEY_LIST_COUNT), expected);
}

TEST_F(InputTest, PointerMapsThroughTheScaledPicture)
{
    g_scaledSize[0] = 1280;
    g_scaledSize[1] = 960;
    g_letterboxOffset[0] = 100;
    Event(EVENT_MOUSE_MOVE, 0, 0, 300, 200);
    Frame();
    EXPECT_EQ(main->mouseX, 100);  // (300 - 100) * 640 / 1280
    EXPECT_EQ(main->mouseY, 100);
    EXPECT_FALSE(main->pointerOutside);
    // Windows without a platform window read as far outside at 0, 0.
    EXPECT_EQ(g_windowRecords[2]->mouseX, 0);
    EXPECT_TRUE(g_windowRecords[2]->pointerFarOutside);
}

}  // namespace
