// The cursors per window, the registry reads and the scripted popup choices, headless, and the cursors,
// the screen-saver inhibit and the registry on SDL's x11 driver under Xvfb.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/cursor.h"
#include "platform/display.h"
#include "platform/headless/control.h"
#include "platform/menus.h"
#include "platform/platform.h"
#include "platform/system.h"
#include "platform/window.h"
#include "tests/support/game_folder.h"
#include "tests/support/headless.h"
#include "tests/support/xvfb_display.h"

// LeakSanitizer's switch, where the build has it: Mesa's DRI driver, which libGLX_mesa loads when SDL
// makes its OpenGL renderer, keeps a block it never frees and is unloaded at the platform's end, so the
// report names no module a suppression could match. What is left between the sdl platform's start and end
// is not counted (the headless tests count the platform's own).
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

namespace {

// Every pixel gets the same value, lowest byte first: 0x80FF0000 is stored as 00 00 FF 80, that is
// blue, green, red, alpha. In the buffer byte 2 of a pixel is therefore its red.
std::vector<uint8_t> Pixels(int width, int height, uint32_t bgra)
{
    std::vector<uint8_t> p;
    for (int i = 0; i < width * height; i++)
        for (int b = 0; b < 4; b++) p.push_back(uint8_t(bgra >> (8 * b)));
    return p;
}

TEST(HeadlessCursors, PicturesRefusalsAndRelease)
{
    HeadlessPlatform hp;
    // 257 pixels are enough for the largest refused row, so a size wrongly let through would fail
    // the expectation and not read past the buffer.
    const std::vector<uint8_t> big = Pixels(257, 1, 0xFF000000u);
    struct Row {
        int width, height;
    } refused[] = {{0, 4}, {4, 0}, {257, 1}, {1, 257}, {-1, 4}};
    for (const Row& r : refused) EXPECT_EQ(CursorCreatePicture(big.data(), r.width, r.height, 0, 0), 0) << r.width;
    EXPECT_EQ(CursorCreatePicture(nullptr, 4, 4, 0, 0), 0);
    // Pure red at alpha 128. The picture is kept with its colours multiplied by alpha, so red 255
    // becomes 255 x 128 / 255 = 128, the 0x80 looked for in byte 2 below.
    const std::vector<uint8_t> side = Pixels(256, 256, 0x80FF0000u);
    // The hot spot lies outside on both axes and is moved to the nearest pixel inside: x from -5
    // to 0, y from 400 to 255, the last row.
    const int a = CursorCreatePicture(side.data(), 256, 256, -5, 400);
    ASSERT_NE(a, 0) << "256 is the largest side";
    const int window = WindowCreate(WindowDesc{"w", 0, 0, 64, 64, WINDOW_VISIBLE});
    ASSERT_EQ(CursorSetWindowPicture(window, a), 0);
    HeadlessWindowCursor c = HeadlessCursorOf(window);
    EXPECT_TRUE(c.picture);
    EXPECT_EQ(c.hotX, 0);
    EXPECT_EQ(c.hotY, 255);
    EXPECT_EQ(c.pixels[2], 0x80) << "255 x 128 / 255";
    EXPECT_EQ(CursorSetWindowPicture(window, a + 100), -1);
    EXPECT_EQ(HeadlessCursorOf(window).cursor, a) << "no such cursor changes nothing";
    // The same pixels with a valid size would be accepted, so the 0 below comes from the forced
    // failure. The live count of 1 then shows that neither this attempt nor the refused ones above
    // left a cursor behind.
    HeadlessFailNextCursorCreate();
    EXPECT_EQ(CursorCreatePicture(side.data(), 2, 2, 0, 0), 0);
    EXPECT_EQ(HeadlessLiveCursors(), 1);
    // The window still shows this picture when it is destroyed, so the window has to fall back by
    // itself.
    CursorDestroy(a);
    EXPECT_EQ(HeadlessLiveCursors(), 0);
    c = HeadlessCursorOf(window);
    EXPECT_FALSE(c.picture) << "a destroyed picture shows the arrow";
    EXPECT_EQ(c.shape, CURSOR_SHAPE_ARROW);
    CursorSetWindowShape(window, CURSOR_SHAPE_HAND);
    EXPECT_EQ(HeadlessCursorOf(window).shape, CURSOR_SHAPE_HAND);
    // The hand is set first so that the arrow after an unknown shape is a visible change, not a
    // leftover.
    CursorSetWindowShape(window, 99);
    EXPECT_EQ(HeadlessCursorOf(window).shape, CURSOR_SHAPE_ARROW);
}

TEST(HeadlessRegistry, NamesSizesAndDoubleByteCharacters)
{
    HeadlessPlatform hp;
    HeadlessSetRegistryValue(REGISTRY_CURRENT_USER, "Soft\\ア", "Value", {'a', 'b'});
    // 1024 bytes fill the read buffer below exactly; 1025 are one too many. The value with an
    // empty name and no bytes must read as a success of size 0, unlike the missing name "none",
    // which fails.
    HeadlessSetRegistryValue(REGISTRY_CURRENT_USER, "k", "full", std::vector<uint8_t>(1024, 'x'));
    HeadlessSetRegistryValue(REGISTRY_CURRENT_USER, "k", "over", std::vector<uint8_t>(1025, 'x'));
    HeadlessSetRegistryValue(REGISTRY_CURRENT_USER, "k", "", {});
    uint8_t buffer[1024];
    struct Row {
        int root;
        const char* key;
        const char* name;
        int result;
        uint32_t size;
    } rows[] = {
        {REGISTRY_CURRENT_USER, "SOFT\\ア", "value", 0, 2},
        {REGISTRY_LOCAL_MACHINE, "Soft\\ア", "Value", -1, 0},
        // The second byte of "ア" (83 41) is no letter: 83 61 is another character.
        {REGISTRY_CURRENT_USER, "Soft\\\x83\x61", "Value", -1, 0},
        {REGISTRY_CURRENT_USER, "k", "full", 0, 1024},
        {REGISTRY_CURRENT_USER, "k", "over", -1, 0},
        {REGISTRY_CURRENT_USER, "k", "", 0, 0},
        {REGISTRY_CURRENT_USER, "k", "none", -1, 0},
    };
    for (const Row& row : rows) {
        // The call takes the buffer's capacity in size and leaves the value's length there, so it
        // is set again for each row. With the 2 left by the first row, the 1024-byte value would
        // no longer fit.
        uint32_t size = sizeof buffer;
        EXPECT_EQ(SystemReadRegistryValue(row.root, row.key, row.name, buffer, &size), row.result) << row.key << " " << row.name;
        if (row.result == 0) {
            EXPECT_EQ(size, row.size) << row.name;
        }
    }
    // The first row read this same two-byte value with success, so only the capacity of 1 can make
    // the call fail here.
    uint32_t small = 1;
    EXPECT_EQ(SystemReadRegistryValue(REGISTRY_CURRENT_USER, "SOFT\\ア", "value", buffer, &small), -1)
        << "a value longer than the buffer fails";
    HeadlessClearRegistry();
    uint32_t size = sizeof buffer;
    EXPECT_EQ(SystemReadRegistryValue(REGISTRY_CURRENT_USER, "k", "full", buffer, &size), -1);
}

TEST(HeadlessControls, ScriptedPopupChoices)
{
    GameFolder folder;
    const std::string path = folder.NativePath("input.txt");
    // 70000 does not fit in 16 bits (it would come back as 4464), so the first choice also shows
    // that item ids keep their full width. The last two lines must not answer a popup that is
    // tracked directly.
    std::ofstream(path) << "popup 70000\npopup 0\nat 5 popup 3\npopup -1\n";
    setenv("ORVANE_HEADLESS_INPUT", path.c_str(), 1);
    // The script and the variable that names it are in place before the platform starts.
    HeadlessPlatform hp;
    const int window = WindowCreate(WindowDesc{"w", 0, 0, 64, 64, WINDOW_VISIBLE});
    const int menu = MenuCreate();
    MenuAppendItem(menu, MenuItemDesc{"one", 70000, 0, 0});
    EXPECT_EQ(MenuTrackPopup(window, menu, 1, 2), 70000u);
    EXPECT_EQ(MenuTrackPopup(window, menu, 1, 2), 0u) << "0 dismisses";
    EXPECT_EQ(MenuTrackPopup(window, menu, 1, 2), 0u) << "timed and negative choices are skipped";
    // The second and third calls both returned 0; only the records tell a scripted dismissal from
    // a popup that found no choice left.
    std::vector<HeadlessPopupRecord> popups = HeadlessPopups();
    ASSERT_EQ(popups.size(), 3u);
    EXPECT_TRUE(popups[0].scripted);
    EXPECT_TRUE(popups[1].scripted);
    EXPECT_FALSE(popups[2].scripted);
    unsetenv("ORVANE_HEADLESS_INPUT");
}

TEST(HeadlessScreenSaver, ChangesAreRecordedOnce)
{
    HeadlessPlatform hp;
    // The inhibit is off at the start, so switching it off again must leave no record.
    DisplaySetScreenSaverInhibited(false);
    DisplaySetScreenSaverInhibited(true);
    HeadlessAdvanceClock(40);
    // A repeat 40 ms after the first call: were it recorded, there would be three changes, and
    // were it to replace the first, the two times below would be equal instead of 40 apart.
    DisplaySetScreenSaverInhibited(true);
    DisplaySetScreenSaverInhibited(false);
    std::vector<HeadlessScreenSaverChange> changes = HeadlessScreenSaverChanges();
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_TRUE(changes[0].inhibited);
    EXPECT_FALSE(changes[1].inhibited);
    EXPECT_EQ(changes[1].at, changes[0].at + 40);
}

// SDL's x11 driver: cursors are made, shown and released; the inhibit goes through; no registry.
TEST(SdlDesktop, CursorsScreenSaverAndRegistry)
{
    // Declared first so that the display outlives the platform, which is shut down before the test
    // returns. The skip comes before the environment is touched, so it has nothing to undo.
    ScopedXvfb x{"320x240x24"};
    if (!x.ok) GTEST_SKIP() << "no Xvfb on this machine";
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    // A weak symbol's address is null when the build has no sanitizer, so it is tested before the
    // call.
    if (__lsan_disable) __lsan_disable();
    ASSERT_EQ(PlatformInitWith(PLATFORM_SDL), 0);
    const int window = WindowCreate(WindowDesc{"w", 0, 0, 64, 64, WINDOW_VISIBLE});
    ASSERT_NE(window, 0);
    const std::vector<uint8_t> picture = Pixels(16, 16, 0xC0204060u);
    const int cursor = CursorCreatePicture(picture.data(), 16, 16, 20, 3);
    EXPECT_NE(cursor, 0) << "the hot spot outside the picture is clamped, which SDL needs";
    EXPECT_EQ(CursorSetWindowPicture(window, cursor), 0);
    // This also takes the picture off the window, so the cursor destroyed next is no longer the
    // one shown.
    for (int shape = 0; shape < CURSOR_SHAPE_COUNT; shape++) CursorSetWindowShape(window, shape);
    CursorDestroy(cursor);
    // The picture holds only 16 x 16 = 256 pixels, so a width of 300 has to be refused by its
    // size, before the pixels are read.
    EXPECT_EQ(CursorCreatePicture(picture.data(), 300, 1, 0, 0), 0);
    DisplaySetScreenSaverInhibited(true);
    DisplaySetScreenSaverInhibited(false);
    uint8_t buffer[16];
    uint32_t size = sizeof buffer;
    EXPECT_EQ(SystemReadRegistryValue(REGISTRY_CURRENT_USER, "k", "n", buffer, &size), -1);
    PlatformShutdown();
    if (__lsan_enable) __lsan_enable();
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

}  // namespace
