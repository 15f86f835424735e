// The frame-rate command and pacing, the input switches, the registry read and the pause settings (the
// screen-saver inhibit, running while inactive and the script timers).
#include "tests/shell/system_commands_test_support.h"

#include "common/sjis_lead.h"
#include "core/input_state.h"
#include "platform/clock.h"
#include "script/focus_pause.h"

namespace {

using FrameRate = SystemCmdTest;
using InputEnable = SystemCmdTest;
using RegistryRead = SystemCmdTest;
using PauseSettings = SystemCmdTest;

// A text as a script writes it: a backslash is written twice.
std::string Escaped(const std::string& text)
{
    // Copies text byte by byte and doubles each backslash that stands as a character of its own,
    // so C:\g with one backslash comes out with two.
    std::string out;
    for (size_t i = 0; i < text.size(); i++) {
        // A lead byte is copied together with the byte after it, so the 5C that ends ソ (83 5C) is
        // not doubled. A lead byte at the very end has no partner and leaves through the common
        // line below.
        if (IsSjisLead(uint8_t(text[i])) && i + 1 < text.size()) out += text[i++];
        else if (text[i] == '\\') out += '\\';
        out += text[i];
    }
    return out;
}

TEST_F(FrameRate, ClampedAndPacedWithoutLateFrames)
{
    // Values outside 1 to 1000 go to the nearer end. The last row has 60 in its low 32 bits, so a
    // value narrowed before the clamp would give 60 instead of 1000.
    struct Row {
        int64_t value;
        int32_t fps;
    } rows[] = {
        {30, 30}, {1, 1}, {1000, 1000}, {0, 1}, {-5, 1}, {1001, 1000}, {2000, 1000},
        {INT32_MAX, 1000}, {(INT64_C(1) << 32) + 60, 1000},
    };
    // The same results are expected with every check kind 0, so the clamp may not depend on the
    // parameter checks.
    for (bool checks : {true, false}) {
        Define(checks);
        for (const Row& row : rows) {
            ASSERT_EQ(Run(CmdFrameRate, {Int(0, row.value)}), 0);
            EXPECT_EQ(g_framesPerSecond, row.fps) << row.value;
            // Frames that take no time on the virtual clock: none is late.
            if (row.fps < 1000 && row.fps != 30) continue;
            g_frameSkipAllowed = 1;
            // Clears the part of a millisecond carried from the row before, so that the total
            // below starts from nothing.
            g_frameStepFraction = 0;
            RestartFrameClock();
            const uint32_t start = ClockNowMs();
            int late = 0;
            for (int i = 0; i < 200; i++) late += PaceFrame();
            EXPECT_EQ(late, 0) << row.value;
            // At 30 frames per second 200 frames take 200 * 1000 / 30 = 6666 ms. Steps of a whole
            // 33 ms would give 6600, so the remainder has to be carried from frame to frame. At
            // 1000 the total is 200 ms.
            EXPECT_EQ(ClockNowMs() - start, uint32_t(200 * 1000 / row.fps)) << row.value;
        }
    }
    // The last paced row left the flag at 1, so 0 goes first and both writes show as a change.
    ASSERT_EQ(Run(CmdFrameRate, {Int(1, 0)}), 0);
    EXPECT_EQ(g_frameSkipAllowed, 0);
    ASSERT_EQ(Run(CmdFrameRate, {Int(1, 1)}), 0);
    EXPECT_EQ(g_frameSkipAllowed, 1);
}

TEST_F(InputEnable, MouseTransitionsQueueTheCursor)
{
    // Switching off (1 to 0) requests 2 and shows 0, switching on requests 1 and shows 1. Writing
    // the value already held must touch neither variable, so the request stays 0 and the 7
    // survives.
    struct Row {
        uint8_t before;
        int64_t value;
        uint8_t request, shown;
    } rows[] = {{1, 0, 2, 0}, {0, 1, 1, 1}, {1, 1, 0, 7}, {0, 0, 0, 7}};
    for (const Row& row : rows) {
        g_mouseInputEnabled = row.before;
        g_cursorRequest = 0;
        g_cursorShown = 7;  // what the command leaves alone stays
        ASSERT_EQ(Run(CmdInputEnable, {Int(2, row.value)}), 0);
        EXPECT_EQ(g_mouseInputEnabled, uint8_t(row.value));
        EXPECT_EQ(g_cursorRequest, row.request) << int(row.before) << "->" << row.value;
        EXPECT_EQ(g_cursorShown, row.shown) << int(row.before) << "->" << row.value;
    }
    // Parameter 1 only has to be accepted here; no state is compared after it.
    ASSERT_EQ(Run(CmdInputEnable, {Int(1, 1)}), 0);
}

TEST_F(InputEnable, KeyboardOffFreezesTheKeySlots)
{
    main->active = 1;
    PlatformEvent down;
    // The key goes down once and is never released, so its counter would keep changing for as long
    // as the keyboard is read.
    down.type = EVENT_KEY_DOWN;
    down.window = main->hwnd;
    down.key = 'A';
    HeadlessPushEvent(down);
    // Takes the any-key slot and the slot of each listed key, so one comparison notices a change
    // in whichever slot it happens.
    auto keySlots = [] {
        std::vector<int64_t> out{g_keyCounter[KEY_SLOT_ANY]};
        for (uint8_t key : g_inputKeyList) out.push_back(g_keyCounter[key]);
        return out;
    };
    auto frame = [] {
        // Events go first, so that the key press is delivered before the devices are polled and
        // the counters updated from them.
        Pump();
        PollInputDevices();
        UpdateInputState();
    };
    frame();
    frame();
    const std::vector<int64_t> held = keySlots();
    ASSERT_EQ(Run(CmdInputEnable, {Int(0, 0)}), 0);
    EXPECT_EQ(g_keyboardInputEnabled, 0);
    for (int i = 0; i < 3; i++) frame();
    // Three frames with the key still down change nothing while the keyboard is off.
    EXPECT_EQ(keySlots(), held);
    ASSERT_EQ(Run(CmdInputEnable, {Int(0, 1)}), 0);
    frame();
    // One frame after switching back on the slots differ, which shows that the equality above came
    // from the switch and not from counters that had stopped anyway.
    EXPECT_NE(keySlots(), held);
}

TEST_F(RegistryRead, PathsRootsAndTypes)
{
    // The text ends at the zero byte: the x after it must not reach the variable.
    HeadlessSetRegistryValue(REGISTRY_CURRENT_USER, "Software\\Maker\\Game", "Path", {'C', ':', '\\', 'g', 0, 'x'});
    HeadlessSetRegistryValue(REGISTRY_LOCAL_MACHINE, "Software\\ソフト", "", {'d', 'e', 'f'});
    HeadlessSetRegistryValue(REGISTRY_USERS, "k", "bin", {1, 2, 3, 4});
    // The longest value that is still read has 1024 bytes; one byte more gives an empty text.
    HeadlessSetRegistryValue(REGISTRY_CLASSES_ROOT, "long", "v1024", std::vector<uint8_t>(1024, 'z'));
    HeadlessSetRegistryValue(REGISTRY_CLASSES_ROOT, "long", "v1025", std::vector<uint8_t>(1025, 'z'));
    // The position of a name is the number its root is stored under below. Each root holds its own
    // digit, so a name mapped to the wrong root reads a wrong one: HKEY_LOCAL_MACHINE must give 2.
    const std::string roots[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS",
                                 "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG", "HKEY_DYN_DATA"};
    for (int root = 0; root < 7; root++) HeadlessSetRegistryValue(root, "r", "n", {uint8_t('0' + root)});
    // Two outcomes are kept apart: a known root with a missing or too long value empties the text,
    // while a path without a usable root and key leaves it alone. Root names must match in case,
    // the key parts and value names need not.
    struct Row {
        std::string key, name;
        const char* expected;  // nullptr: left alone ("old")
    } rows[] = {
        {"HKEY_CURRENT_USER\\Software\\Maker\\Game", "Path", "C:\\g"},
        {"HKEY_CURRENT_USER/Software/Maker/Game", "path", "C:\\g"},
        {"HKEY_CURRENT_USER\\software\\maker\\GAME", "PATH", "C:\\g"},
        {"HKEY_LOCAL_MACHINE/Software/ソフト", "", "def"},
        {"HKEY_USERS\\k", "bin", "\x01\x02\x03\x04"},
        {"HKEY_CLASSES_ROOT\\long", "v1024", nullptr},
        {"HKEY_CLASSES_ROOT\\long", "v1025", ""},
        {"HKEY_CURRENT_USER\\Software\\Maker\\Game", "Other", ""},
        {"hkey_current_user\\Software\\Maker\\Game", "Path", nullptr},
        {"HKEY_CURRENT_USER", "Path", nullptr},
        {"Software\\Maker\\Game", "Path", nullptr},
    };
    for (const Row& row : rows) {
        // Declared anew for each row, so a text left alone reads as old and not as the result of
        // the row before.
        world.DeclareText(TEXT_VAR, {}, "old");
        ASSERT_EQ(Run(CmdRegistryRead, {Str(0, Escaped(row.key)), Str(1, row.name), OutAt(2, TEXT_VAR)}), 0);
        // The nullptr of this row does not stand for an untouched text; its 1024 bytes are
        // compared here.
        if (row.key == "HKEY_CLASSES_ROOT\\long" && row.name == "v1024") {
            EXPECT_EQ(std::string(GetVarElementString(TEXT_VAR, 0)), std::string(1024, 'z')) << "no terminator needed";
            continue;
        }
        EXPECT_STREQ(GetVarElementString(TEXT_VAR, 0), row.expected ? row.expected : "old") << row.key << " " << row.name;
    }
    for (int root = 0; root < 7; root++) {
        // The literal holds two backslashes, which a script text reads as one.
        ASSERT_EQ(Run(CmdRegistryRead, {Str(0, roots[root] + "\\\\r"), Str(1, "n"), OutAt(2, TEXT_VAR)}), 0);
        EXPECT_EQ(std::string(GetVarElementString(TEXT_VAR, 0)), std::string(1, char('0' + root)));
    }
    // Numbers: a value leaves them alone, a missing one clears them; no output reads nothing.
    world.DeclareInt(INT_VAR, {}, 5);
    world.DeclareFloat(REAL_VAR, {}, 1.5);
    ASSERT_EQ(Run(CmdRegistryRead, {Str(0, "HKEY_USERS\\\\k"), Str(1, "bin"), OutAt(2, INT_VAR)}), 0);
    EXPECT_EQ(GetVarElementInt(INT_VAR, 0), 5);
    ASSERT_EQ(Run(CmdRegistryRead, {Str(0, "HKEY_USERS\\\\k"), Str(1, "none"), OutAt(2, INT_VAR)}), 0);
    ASSERT_EQ(Run(CmdRegistryRead, {Str(0, "HKEY_USERS\\\\k"), Str(1, "none"), OutAt(2, REAL_VAR)}), 0);
    EXPECT_EQ(GetVarElementInt(INT_VAR, 0), 0);
    EXPECT_EQ(GetVarElementFloat(REAL_VAR, 0), 0.0);
    EXPECT_EQ(Run(CmdRegistryRead, {Str(0, "HKEY_USERS\\\\k"), Str(1, "bin")}), 0);
}

TEST_F(RegistryRead, TrailBytesAreNoSeparators)
{
    // "ソ" is 83 5C: its second byte is a backslash and no separator, and a '/' after it still becomes one.
    HeadlessSetRegistryValue(REGISTRY_CURRENT_USER, "ソ\\a", "n", {'o', 'k'});
    world.DeclareText(TEXT_VAR, {}, "old");
    // Escaped is not needed: the only 5C in this path is a trail byte. The upper-case N finds the
    // value stored as n.
    ASSERT_EQ(Run(CmdRegistryRead, {Str(0, "HKEY_CURRENT_USER/ソ/a"), Str(1, "N"), OutAt(2, TEXT_VAR)}), 0);
    EXPECT_STREQ(GetVarElementString(TEXT_VAR, 0), "ok");
    uint8_t buffer[8];
    uint32_t size = sizeof buffer;
    EXPECT_EQ(SystemReadRegistryValue(REGISTRY_CURRENT_USER, "ソ/a", "n", buffer, &size), -1)
        << "the platform takes '\\' between key parts only";
}

TEST_F(PauseSettings, ScreenSaverInhibitFollowsFlagFocusAndMode)
{
    auto focus = [this](bool gained) {
        PlatformEvent ev;
        ev.type = gained ? EVENT_FOCUS_GAINED : EVENT_FOCUS_LOST;
        ev.window = main->hwnd;
        HeadlessPushEvent(ev);
        Pump();
    };
    EXPECT_EQ(g_blockScreenSaver, 1);
    // Losing the focus first puts earlier changes before the baseline, so the next gain is a
    // change of its own.
    focus(false);
    const size_t before = HeadlessScreenSaverChanges().size();
    auto states = [before] {
        std::vector<bool> out;
        std::vector<HeadlessScreenSaverChange> all = HeadlessScreenSaverChanges();
        for (size_t i = before; i < all.size(); i++) out.push_back(all[i].inhibited);
        return out;
    };
    focus(true);
    EXPECT_EQ(states(), std::vector<bool>({true}));
    HeadlessAdvanceClock(100);
    ASSERT_EQ(Run(CmdPauseSettings, {Int(0, 0)}), 0);
    EXPECT_EQ(states(), std::vector<bool>({true, false}));
    // The release carries the time of the command, 100 ms after the inhibit, so it does not wait
    // for a focus change.
    EXPECT_EQ(HeadlessScreenSaverChanges()[before + 1].at, HeadlessScreenSaverChanges()[before].at + 100);
    ASSERT_EQ(Run(CmdPauseSettings, {Int(0, 1)}), 0);
    // Setting the flag with the focus held inhibits at once, and this loss releases it: two more
    // entries.
    focus(false);
    EXPECT_EQ(states(), std::vector<bool>({true, false, true, false}));
    g_screenSaverMode = 1;
    focus(true);
    EXPECT_EQ(states().size(), 4u) << "a screen saver of its own keeps nothing off";
    // The mode is a global and would outlast this test.
    g_screenSaverMode = 0;
}

TEST_F(PauseSettings, RunWhileInactiveOnlyWhileActive)
{
    main->active = 0;
    // With the window inactive the command's 0 is ignored and this 1 stays; the same call takes
    // effect once the window is active.
    g_runWhileInactive = 1;
    ASSERT_EQ(Run(CmdPauseSettings, {Int(1, 0)}), 0);
    EXPECT_EQ(g_runWhileInactive, 1);
    main->active = 1;
    ASSERT_EQ(Run(CmdPauseSettings, {Int(1, 0)}), 0);
    EXPECT_EQ(g_runWhileInactive, 0);
}

TEST_F(PauseSettings, StoppedTimersDoNotCount)
{
    ASSERT_EQ(ClockNowMs(), 0u);
    for (int n = 0; n < 4; n++) g_scriptTimerBase[n] = 0;
    auto timer = [](int n) { return GetSystemInt(1, n); };
    // Parameters 2 to 5 belong to timers 1 to 4, with 0 to stop and 1 to resume. A stop time of 0
    // must still count as stopped.
    ASSERT_EQ(Run(CmdPauseSettings, {Int(5, 0)}), 0) << "a stop at clock 0";
    HeadlessSetClock(1000);
    ASSERT_EQ(Run(CmdPauseSettings, {Int(5, 1)}), 0);
    ASSERT_EQ(Run(CmdPauseSettings, {Int(4, 0)}), 0);
    HeadlessSetClock(3000);
    ASSERT_EQ(Run(CmdPauseSettings, {Int(4, 0), Int(3, 1)}), 0) << "stopping twice, resuming a running timer";
    // Index 2 is timer 3. The second stop at 3000 must not replace the first at 1000, or the time
    // between them would be counted.
    EXPECT_EQ(g_scriptTimerStopTime[2], 1000u);
    HeadlessSetClock(6000);
    ASSERT_EQ(Run(CmdPauseSettings, {Int(4, 1)}), 0);
    HeadlessSetClock(10000);
    // Timer 3 stood from 1000 to 6000, so 10000 - 5000 is left. Timer 4 stood from 0 to 1000,
    // which leaves 9000.
    EXPECT_EQ(timer(3), 5000);
    EXPECT_EQ(timer(4), 9000);
    for (int n : {1, 2}) EXPECT_EQ(timer(n), 10000) << n;
    // A focus pause while a timer stands still moves only the running ones.
    ASSERT_EQ(Run(CmdPauseSettings, {Int(2, 0)}), 0);
    g_runWhileInactive = 0;
    main->active = 0;
    UpdatePauseState();
    HeadlessSetClock(12000);
    main->active = 1;
    UpdatePauseState();
    EXPECT_EQ(timer(1), 10000);
    EXPECT_EQ(timer(2), 10000) << "paused 2000 ms";
    ASSERT_EQ(Run(CmdPauseSettings, {Int(2, 1)}), 0);
    // Timer 1 was stopped at 10000 and the focus pause covered the same 2000 ms. Taking them off
    // twice would give 8000.
    EXPECT_EQ(timer(1), 10000);
}

}  // namespace
