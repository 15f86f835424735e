// System variables read and written through the element getters and the store: the integer, floating
// and text tables with their sub-index bounds, the key slots, the shell's values and the write rules.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "core/config.h"
#include "core/input_state.h"
#include "core/object_tree.h"
#include "core/startup.h"
#include "core/window_record.h"
#include "graphics/message_text.h"
#include "platform/clock.h"
#include "script/pause_gate.h"
#include "script/project.h"
#include "script/types.h"
#include "script/variables.h"
#include "shell/engine_window.h"
#include "shell/process_shell.h"
#include "shell/system_value_sources.h"
#include "tests/support/script_world.h"

namespace {

// The values under test come from globals. SetUp points several of them at members of this
// fixture, and TearDown clears the window, message and base path pointers before those members are
// destroyed. Reads go through the element getters, as a script's would; stores call
// StoreSystemValue directly so that its return code can be checked.
struct SystemValuesTest : ::testing::Test {
    ScriptWorld w;
    // Two records only: ids 98 to 100 and 103 to 105 find a window, while id 101 asks for a third
    // and must read 0.
    WindowRecord windows[2];
    std::unique_ptr<MessageText> message = std::make_unique<MessageText>();
    // Stores to the base path ids write into these buffers through g_treeBasePaths, so they need
    // the full size: TextStoresAreBoundedByTheirTargets fills one with 255 characters and the
    // terminator.
    char layerBase[TREE_BASE_PATH_BYTES] = "W0";
    char menuBase[TREE_BASE_PATH_BYTES] = "M0";
    char threadBase[TREE_BASE_PATH_BYTES] = "";
    char soundBase[TREE_BASE_PATH_BYTES] = "S0";

    void SetUp() override
    {
        RegisterSystemValueSources();
        // The thread and call parameter ids read from the current thread; TextTable clears this
        // pointer to see id 90 without one.
        g_currentThread = w.thread.get();
        // Every system id 0..999 declared with its table's type, 1100 elements.
        for (int32_t id = 0; id < 1000; id++) {
            // The declared type picks the getter, and a type other than the table's reads as
            // nothing, so each id must be declared with its own type. The 1100 elements let a
            // sub-index such as 1024 pass the variable's own bound and reach the bound of the
            // value behind it.
            const uint8_t type = SystemValueType(id);
            if (type == VAR_REAL) w.DeclareFloat(id, {1100});
            else if (type == VAR_TEXT) w.DeclareText(id, {1100});
            else w.DeclareInt(id, {1100});
        }
        // A fixed local time makes the fields of id 0 predictable.
        ASSERT_EQ(HeadlessSetLocalTime("2024-02-29 10:20:30.400"), 0);
        // Entries 0 to 128 are reversed and the rest are 0: key 7 is slot 248 and entry 128 is
        // slot 127. Because no entry maps to itself, code that skipped the map would read the
        // wrong slot.
        for (int k = 0; k < 256; k++) g_keySlotMap[k] = uint8_t(k < 129 ? 255 - k : 0);
        windows[0].mouseX = 11, windows[0].mouseY = 21;
        windows[1].mouseX = 12, windows[1].mouseY = 22;
        g_windowRecords[0] = &windows[0];
        g_windowRecords[1] = &windows[1];
        g_messageText = message.get();
        g_treeBasePaths[TREE_LAYERS] = layerBase;
        g_treeBasePaths[TREE_MENUS] = menuBase;
        g_treeBasePaths[TREE_THREADS] = threadBase;
        g_treeBasePaths[TREE_SOUNDS] = soundBase;
    }
    void TearDown() override
    {
        g_windowRecords[0] = g_windowRecords[1] = nullptr;
        g_messageText = nullptr;
        for (char*& base : g_treeBasePaths) base = nullptr;
    }
    static int64_t Int(int32_t id, int32_t n) { return GetVarElementInt(id, n); }
    static std::string Text(int32_t id, int32_t n)
    {
        // Building a std::string from a null pointer is undefined, so null becomes a visible text
        // that differs from the empty one.
        const char* text = GetVarElementString(id, n);
        return text ? text : "(null)";
    }
    static int StoreInt(int32_t id, int32_t n, int64_t v) { return StoreSystemValue(id, n, VAR_INT, v, nullptr); }
    static int StoreText(int32_t id, const std::string& v) { return StoreSystemValue(id, 0, VAR_TEXT, 0, v.c_str()); }
};

struct IntCase {
    int32_t id, n;
    int64_t want;
    const char* what;
};

TEST_F(SystemValuesTest, IntegerTable)
{
    // The struct holds the weekday before the day, but the sub-indexes run the other way: 10 gives
    // the day, 12, and 11 the weekday, 2.
    g_startTime = {2020, 5, 2, 12, 1, 2, 3, 4};  // year, month, dayOfWeek, day, ...
    g_osVersionCode = 255;
    g_directXVersion = 9;
    g_soundEnabled = 1;
    g_workFolderReadOnly = 1;
    g_debugFeatures = 3;
    g_commandLineArgCount = 4;
    g_droppedFileCount = 2;
    g_desktopBpp = 24;
    g_monitorSize[0] = 1920, g_monitorSize[1] = 1080;
    g_windowRequests[1] = 3;
    g_settingFlag10 = 1;
    // A value above 32 bits shows that the id is carried in 64 bits all the way to the getter.
    g_lastMenuCommand = int64_t(1) << 40;
    g_lastKeyDown = 65;
    g_lastMouseButton = 2;
    // Of 1000 in total 250 are available, so 750 are in use and the load of id 6 is 75 percent.
    HeadlessSetMemoryStatus(1000, 250);
    // The array counts from 0 and the sub-index from 1: sub-index 1 reads element 0, sub-index 10
    // reads element 9, and 0 and 11 fall outside.
    w.thread->threadIntParam[0] = 71, w.thread->threadIntParam[9] = 80;
    g_keyCounter[255 - 7] = 9;        // key 7 through the map
    g_keyPressCount[255 - 8] = 4;     // key 8
    // Each joystick takes 36 slots from 384 on, so this is slot 384 + 72 + 3 = 459.
    g_keyCounter[384 + 36 * 2 + 3] = -5;  // joystick 2, direction 3
    // A joystick's buttons start 4 slots after its directions: 384 + 36 + 4 + 1 = 425. The button
    // ids count 32 buttons per joystick, so sub-index 33 = 32 + 1 names the same button.
    g_keyCounter[425] = 6;            // joystick 1, button 1
    g_keyPressCount[384 + 1] = 8;     // joystick 0, direction 1
    g_keyCounter[300] = 13;
    const IntCase cases[] = {
        {0, 0, 2024, "year"}, {0, 1, 2, "month"}, {0, 2, 29, "day"}, {0, 3, 4, "a Thursday"},
        {0, 4, 10, "hour"}, {0, 6, 30, "second"}, {0, 7, 400, "ms"}, {0, 8, 2020, "start year"},
        {0, 10, 12, "start day"}, {0, 11, 2, "start weekday"}, {0, 15, 4, "start ms"}, {0, 16, 0, "past the fields"},
        {2, 0, 255, "os"}, {3, 0, 9, "directx"}, {4, 0, 1, "sound"}, {5, 0, 1000, "total"}, {6, 0, 75, "load"},
        {7, 0, 250, "available"}, {8, 0, 0, ""}, {9, 0, 1, "read-only"}, {11, 0, 3, "debug"}, {13, 0, 4, "args"},
        {15, 0, 2, "drops"}, {49, 0, 999, ""}, {58, 1, 71, "start param 1"}, {58, 10, 80, "start param 10"},
        {58, 0, 0, "start param 0"}, {58, 11, 0, "start param 11"}, {76, 0, 455, ""}, {78, 0, 0, ""},
        {79, 0, 24, "bpp"}, {80, 0, 1920, ""}, {81, 0, 1080, ""}, {83, 0, 3, "minimise request"},
        {86, 0, 1, "flag 10"}, {97, 0, int64_t(1) << 40, "menu command"}, {98, 0, 11, "x of window 0"},
        {99, 0, 11, "99 also window 0"}, {100, 0, 12, "x of window 1"}, {101, 0, 0, "no window 2"},
        {103, 0, 21, "y of window 0"}, {104, 0, 21, ""}, {105, 0, 22, "y of window 1"}, {108, 0, 0, ""},
        {109, 300, 13, "slot 300"}, {109, 0, 0, "slot 0"}, {109, 1024, 0, "past the slots"},
        {110, 0, 65, "last key"}, {111, 0, 2, "last button"}, {112 + 7, 0, 9, "key 7 counter"},
        {244, 2, -5, "joystick 2 direction 3"}, {245, 33, 6, "button 33 is slot 425"},
        {245, 568, 0, "button 31 of joystick 17 is past the slots"}, {246 + 8, 0, 4, "key 8 presses"},
        {374, 0, 0, "entry 128's press count reads 0"}, {376, 0, 8, "joystick 0 direction 1 presses"},
        {380 + 5, 0, 250, "map entry 5"}, {380 + 127, 0, 128, "map entry 127"}, {508, 1, 420, "direction slot"},
        {512, 33, 425, "button slot"}, {512, 568, 0, "past the slots"}, {513, 0, 0, ""}, {999, 0, 0, ""},
    };
    // One loop covers valid and out-of-range rows alike. The error check after it proves that a
    // sub-index out of range reads 0 silently.
    for (const IntCase& c : cases) EXPECT_EQ(Int(c.id, c.n), c.want) << c.id << "/" << c.n << " " << c.what;
    EXPECT_EQ(w.LastError(), 0);
}

// Timer 2 reads its stop time while stopped; the focus pause moves only running timers' bases.
TEST_F(SystemValuesTest, TimersAndTheClock)
{
    HeadlessSetClock(5000);
    // Sub-index n reads timer element n - 1. A running timer gives clock minus base, 5000 - 1000 =
    // 4000; the stopped one gives stop time minus base, 3000 - 1000 = 2000, whatever the clock
    // says.
    for (uint32_t& base : g_scriptTimerBase) base = 1000;
    g_scriptTimerRunning[1] = 0;
    g_scriptTimerStopTime[1] = 3000;
    EXPECT_EQ(Int(1, 0), 5000);
    EXPECT_EQ(Int(1, 1), 4000);
    EXPECT_EQ(Int(1, 2), 2000);
    HeadlessSetClock(6000);
    EXPECT_EQ(Int(1, 2), 2000) << "frozen while stopped";
    // The pause lasts from 6000 to 7000, so EndPause moves the running bases from 1000 to 2000 and
    // timer 1 reads 7000 - 2000 = 5000. Timer 2 is stopped; moving its base as well would shorten
    // its frozen 2000.
    g_pauseStartTime = 6000;
    HeadlessSetClock(7000);
    EndPause();
    EXPECT_EQ(Int(1, 1), 5000) << "the pause's second is not counted";
    EXPECT_EQ(Int(1, 2), 2000);
    EXPECT_EQ(Int(1, 5), 0);
    // A base later than the clock wraps: 7000 - 8000 reads as 4294966296, not as -1000.
    g_scriptTimerBase[3] = 8000;
    EXPECT_EQ(Int(1, 4), int64_t(uint32_t(7000 - 8000))) << "unsigned 32-bit";
}

TEST_F(SystemValuesTest, FloatingTable)
{
    w.thread->threadRealParam[0] = 1.5;
    // The call parameters are read at the level of callDepth, the returned values one level above
    // it, which is why returnReal is filled at level 1.
    w.thread->callDepth = 0;
    w.thread->callRealParam[0][2] = 2.5;
    w.thread->returnReal[1][3] = 3.5;
    EXPECT_DOUBLE_EQ(GetVarElementFloat(10, 0), 3.141592653589793);
    EXPECT_DOUBLE_EQ(GetVarElementFloat(51, 2), 2.5);
    EXPECT_DOUBLE_EQ(GetVarElementFloat(55, 3), 3.5);
    EXPECT_DOUBLE_EQ(GetVarElementFloat(59, 1), 1.5);
    EXPECT_DOUBLE_EQ(GetVarElementFloat(59, 11), 0.0);
    // The variable is still declared as floating here, so 1.5 is converted to 1. Declaring it with
    // another type would read 0 instead, as AnotherDeclaredTypeReadsNothing shows.
    EXPECT_EQ(GetVarElementInt(59, 1), 1) << "converted to the integer asked for";
}

TEST_F(SystemValuesTest, TextTable)
{
    char arg0[] = "game.exe", arg2[] = "-x";
    g_commandLineArgs[0] = arg0;
    // Word 1 is left out, so that a gap between two words is seen to read as empty text.
    g_commandLineArgs[2] = arg2;
    std::strcpy(g_baseFolder, "c:\\game\\");
    std::strcpy(g_projectFolder, "c:\\project\\");
    std::strcpy(g_appDataFolder, "c:\\data");
    std::strcpy(g_documentsFolder, "c:\\docs");
    g_droppedFiles = {"a.txt", "b.txt", "c.txt"};
    g_droppedFileCount = 3;
    w.thread->threadTextParam[1] = "two";
    // The buffer is filled up to its terminator, so a getter with a smaller work buffer would cut
    // the text and fail.
    std::memset(message->text, 'm', MESSAGE_BUFFER - 1);
    message->text[MESSAGE_BUFFER - 1] = '\0';
    std::strcpy(message->ops, "1C");
    EXPECT_EQ(Text(12, 0), "game.exe");
    EXPECT_EQ(Text(12, 1), "");
    EXPECT_EQ(Text(12, 2), "-x");
    EXPECT_EQ(Text(12, 9), "") << "past the nine words";
    EXPECT_EQ(Text(14, 2), "c.txt");
    EXPECT_EQ(Text(60, 2), "two");
    EXPECT_EQ(Text(60, 0), "");
    EXPECT_EQ(Text(71, 0), "c:\\game\\");
    EXPECT_EQ(Text(72, 0), "c:\\project\\");
    EXPECT_EQ(Text(73, 0), "save\\");
    EXPECT_EQ(Text(74, 0), "c:\\data");
    EXPECT_EQ(Text(75, 0), "c:\\docs");
    EXPECT_EQ(Text(87, 0), std::string(MESSAGE_BUFFER - 1, 'm')) << "all 8191 bytes";
    EXPECT_EQ(Text(88, 0), "1C");
    EXPECT_EQ(Text(92, 65), "A");
    // 321 = 256 + 65, and 65 is the letter A.
    EXPECT_EQ(Text(92, 321), "A") << "the low byte";
    EXPECT_EQ(Text(93, 0), "W0");
    EXPECT_EQ(Text(94, 0), "S0");
    EXPECT_EQ(Text(95, 0), "");
    EXPECT_EQ(Text(96, 0), "M0");
    EXPECT_EQ(w.LastError(), 0);
    g_currentThread = nullptr;
    EXPECT_EQ(Text(90, 0), "") << "no current thread";
    // The words are local arrays; the global pointers to them must be gone before the function
    // returns.
    g_commandLineArgs[0] = g_commandLineArgs[2] = nullptr;
}

// A written count larger than the files held reads no further than the files.
TEST_F(SystemValuesTest, DroppedFilesPastTheListReport107010)
{
    g_droppedFiles = {"a", "b", "c"};
    for (int64_t count : {int64_t(3), int64_t(100)}) {
        // Id 15 can be written by a script, so the count alone cannot bound the read. With a count
        // of 100 and three files, indexes 3 and 5 must still report instead of reading past the
        // list.
        ASSERT_EQ(StoreInt(15, 0, count), 0);
        for (int32_t n : {3, 5}) {
            // Clearing here ties the error checked below to this one read.
            ScriptWorld::ClearErrors();
            EXPECT_EQ(Text(14, n), "") << count << " " << n;
            EXPECT_EQ(w.LastError(), 107010) << count << " " << n;
        }
    }
    ASSERT_EQ(StoreInt(15, 0, 1), 0);
    ScriptWorld::ClearErrors();
    EXPECT_EQ(Text(14, 1), "");
    EXPECT_EQ(w.LastError(), 107010) << "the count bounds it too";
}

// The declared type chooses the getter; a type other than the table's reads 0, 0.0 or "".
TEST_F(SystemValuesTest, AnotherDeclaredTypeReadsNothing)
{
    w.DeclareText(49, {2});
    w.DeclareInt(10, {2});
    w.DeclareFloat(92, {100});
    w.DeclareFloat(76, {2});
    EXPECT_STREQ(GetVarElementString(49, 0), "");
    // Id 49 reads 999 in IntegerTable; here its declaration as text makes even the integer getter
    // return 0.
    EXPECT_EQ(GetVarElementInt(49, 0), 0);
    EXPECT_EQ(GetVarElementInt(10, 0), 0);
    EXPECT_DOUBLE_EQ(GetVarElementFloat(10, 0), 0.0);
    EXPECT_DOUBLE_EQ(GetVarElementFloat(92, 65), 0.0);
    EXPECT_DOUBLE_EQ(GetVarElementFloat(76, 0), 0.0);
}

TEST_F(SystemValuesTest, StoreTable)
{
    // The request is held in one byte: 0x1FF is stored as 0xFF, and 0x102 below as 2.
    ASSERT_EQ(StoreInt(82, 0, 0x1FF), 0);
    EXPECT_EQ(g_windowRequests[0], 0xFF);
    ASSERT_EQ(StoreInt(85, 0, 0x102), 0);
    EXPECT_EQ(g_windowRequests[3], 2);
    ASSERT_EQ(StoreInt(97, 0, int64_t(1) << 50), 0);
    EXPECT_EQ(g_lastMenuCommand, int64_t(1) << 50);
    ASSERT_EQ(StoreInt(110, 0, (int64_t(1) << 32) + 7), 0);
    EXPECT_EQ(g_lastKeyDown, 7) << "the low 32 bits";
    ASSERT_EQ(StoreInt(111, 0, 3), 0);
    EXPECT_EQ(g_lastMouseButton, 3);
    g_keyPhase[255 - 3] = KEY_PHASE_RELEASED;
    // The old count of -4 makes the expected 0 a real write: the store of 3 is lowered to 0, not
    // ignored.
    g_keyCounter[255 - 3] = -4;
    ASSERT_EQ(StoreInt(112 + 3, 0, 3), 0);
    EXPECT_EQ(g_keyCounter[255 - 3], 0) << "a released key takes no count above 0";
    // The phase decides whether a positive count is accepted; a held key takes the 5 unchanged.
    g_keyPhase[200] = KEY_PHASE_HELD;
    ASSERT_EQ(StoreInt(109, 200, 5), 0);
    EXPECT_EQ(g_keyCounter[200], 5);
    ASSERT_EQ(StoreInt(109, 1024, 5), 0) << "past the slots: nothing, no report";
    // 568 = 17 * 32 + 24 leads to slot 384 + 17 * 36 + 4 + 24 = 1024, the same index that id 109
    // ignored just above.
    ASSERT_EQ(StoreInt(245, 568, 5), 0);
    g_keyPhase[425] = KEY_PHASE_HELD;
    ASSERT_EQ(StoreInt(245, 33, 8), 0);
    EXPECT_EQ(g_keyCounter[425], 8);
    ASSERT_EQ(StoreInt(246 + 2, 0, 11), 0);
    EXPECT_EQ(g_keyPressCount[255 - 2], 11);
    // 374 - 246 = 128, so this goes through map entry 128 to slot 127.
    ASSERT_EQ(StoreInt(374, 0, 12), 0);
    EXPECT_EQ(g_keyPressCount[255 - 128], 12) << "entry 128's press count";
    // Button 1 of joystick 0 is slot 384 + 4 + 1 = 389.
    ASSERT_EQ(StoreInt(379, 1, 13), 0);
    EXPECT_EQ(g_keyPressCount[389], 13);
    EXPECT_EQ(w.LastError(), 0);
    // Through the element setter a floating system variable takes nothing.
    SetVarElementFloat(10, 0, 1.0);
    EXPECT_DOUBLE_EQ(GetVarElementFloat(10, 0), 3.141592653589793);
    // These ids can be read but not written: the store fails with -1 and reports 101150, unlike a
    // sub-index past the slots, which is ignored with 0.
    for (int32_t id : {0, 49, 380, 512, 600}) {
        ScriptWorld::ClearErrors();
        EXPECT_EQ(StoreInt(id, 0, 1), -1) << id;
        EXPECT_EQ(w.LastError(), 101150) << id;
    }
    ScriptWorld::ClearErrors();
    EXPECT_EQ(StoreInt(109, 0, 1), -1);
    EXPECT_EQ(w.LastError(), 101150) << "109 only for n >= 1";
    ScriptWorld::ClearErrors();
    EXPECT_EQ(StoreText(71, "x"), -1);
    EXPECT_EQ(w.LastError(), 101150);
}

TEST_F(SystemValuesTest, TextStoresAreBoundedByTheirTargets)
{
    // An overlong message is cut to the 8191 bytes that fit and still counts as success.
    ASSERT_EQ(StoreText(87, std::string(9000, 'q')), 0);
    EXPECT_EQ(std::string(message->text), std::string(MESSAGE_BUFFER - 1, 'q'));
    ASSERT_EQ(StoreText(88, "2R"), 0);
    EXPECT_STREQ(message->ops, "2R");
    const std::string fits(255, 'p');
    ASSERT_EQ(StoreText(93, fits), 0);
    EXPECT_EQ(std::string(layerBase), fits);
    ScriptWorld::ClearErrors();
    // With its terminator this path needs 257 bytes. It is refused as a whole with 900090, where
    // the message text above was cut.
    EXPECT_EQ(StoreText(96, std::string(256, 'm')), -1);
    EXPECT_EQ(w.LastError(), 900090);
    EXPECT_STREQ(menuBase, "M0") << "a cut path names another node: the base stays";
    ScriptWorld::ClearErrors();
    // TextTable reads this id, but it takes no store.
    EXPECT_EQ(StoreText(94, "S1"), -1);
    EXPECT_EQ(w.LastError(), 101150);
}

}  // namespace
