#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

#include "installer/installer.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "tests/installer/page_interface_run.h"

namespace {

// True when the frame's pixel at (x, y) is the cursor colour, green.
bool Green(const InterfaceFrame& f, int x, int y)
{
    const uint8_t* p = f.pixels.data() + (size_t(y) * 640 + size_t(x)) * 4;
    return p[0] == 0 && p[1] == 255 && p[2] == 0;
}

// The outline of a region's rectangle: its corners (right and bottom included) green, the inside not.
void ExpectCursorFrame(const InterfaceFrame& f, int x, int y, int w, int h, bool shown)
{
    EXPECT_EQ(Green(f, x, y), shown);
    EXPECT_EQ(Green(f, x + w, y + h), shown);
    EXPECT_EQ(Green(f, x + w / 2, y), shown);
    EXPECT_FALSE(Green(f, x + 1, y + 1));
}

TEST(PageInterface, KeysAndPointerMoveTheCursorFrameAndActivateItems)
{
    PageWorld world;
    WriteInterfaceFolder(world.folder);
    g_installerQuit = 0;
    std::vector<InterfaceFrame> frames = RunInterfaceSteps(world);
    ASSERT_EQ(frames.size(), INTERFACE_STEPS.size() + 1);
    SetupController& s = *world;
    // The start page: its menu, pane and help boxes, no cursor frame.
    EXPECT_EQ(world.FirstBoxAt(PANE_X, PANE_Y), "@s018ようこそ@s020");
    ExpectCursorFrame(frames[0], 23, 43, 129, 19, false);
    // Down: the frame around the first item; the pointer: around the third.
    ExpectCursorFrame(frames[1], 23, 43, 129, 19, true);
    ExpectCursorFrame(frames[2], 23, 43, 129, 19, false);
    ExpectCursorFrame(frames[2], 23, 85, 129, 19, true);
    // The click on the JUMP: the SELECT page, its second item under the pointer.
    EXPECT_EQ(s.history[s.historyDepth], 20);
    ExpectCursorFrame(frames[3], 23, 64, 129, 19, true);
    // The SELECT item: the chooser's folder becomes the installation folder, and the pane shows it as
    // this machine's path.
    const std::string chosen = world.folder.path + "target";
    EXPECT_EQ(std::string(s.installPath), FilesLogicalFromNative(chosen) + "\\");
    EXPECT_EQ(s.pages[1].pathValid, 1);
    EXPECT_NE(world.LastBoxAt(PANE_X, PANE_Y).find(TextUtf8ToCp932(chosen) + "/"), std::string::npos);
    ExpectCursorFrame(frames[4], 23, 43, 129, 19, true);
    EXPECT_NE(frames[4].pixels, frames[3].pixels);
    // Esc ends the window.
    s.inputLatch = 256;
    s.latchedKey = 27;
    ProcessMenuInput(s);
    EXPECT_EQ(g_installerQuit, 1);
    EXPECT_TRUE(HeadlessWindows().empty());
}

// The idle loop waits for its events: a key 10 s of virtual time away costs a few passes, not one a
// millisecond.
TEST(PageInterface, AnIdlePageWaitsForItsEvents)
{
    TempFolder folder;
    WriteInterfaceFolder(folder);
    IsolateUserFolders(folder);
    const std::string input = folder.WriteRaw("input.txt", "at 10000 key 27\n");
    setenv("ORVANE_HEADLESS_INPUT", input.c_str(), 1);
    RecordingPlatform platform;
    unsetenv("ORVANE_HEADLESS_INPUT");
    auto s = NewSetup();
    g_installerQuit = 0;
    EXPECT_EQ(RunWinMainIn(folder.path, *s, {"install", "/a"}), 0);
    EXPECT_EQ(g_startFailed, 0);
    EXPECT_GE(ClockNowMs(), 10000u);
    EXPECT_LE(HeadlessEventWaits(), 20u);
    EXPECT_EQ(g_installerQuit, 1);
}

}  // namespace
