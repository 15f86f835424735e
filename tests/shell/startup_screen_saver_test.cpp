// Screen-saver builds: the switches a screen-saver host passes, and the preview of the picture the
// appended block carries.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/startup.h"
#include "shell/process_shell.h"
#include "tests/support/appended_block_writer.h"
#include "tests/support/game_folder.h"
#include "tests/support/headless.h"

namespace {

const char* const INFO_CAPTION = "\xE6\x83\x85\xE5\xA0\xB1";  // 情報
const char* const INFO_TEXT =
    "\xE3\x82\xB9\xE3\x82\xAF\xE3\x83\xAA\xE3\x83\xBC\xE3\x83\xB3\xE3\x82\xBB\xE3\x83\xBC\xE3\x83\x90\xE3\x83\xBC"
    "\n\nVersion 1.00";  // スクリーンセーバー

// RUN is the one action for which HandleScreenSaverArgs returns 0; the other three return 1. They
// differ in what they leave behind: one information box, nothing at all, or a new preview window.
enum SaverAction { RUN, EXIT_INFO, EXIT_SILENT, PREVIEW };

struct ArgsCase {
    std::vector<std::string> args;  // after the program's name
    SaverAction action;
};

// The number of arguments counts as much as the letter: /a exits only with a value after it, and
// /p with two values is an ordinary run. Letter case and the choice of / or - make no difference.
const ArgsCase ARGS_CASES[] = {
    {{}, EXIT_INFO},
    {{"/c:1234"}, EXIT_INFO},
    {{"-C"}, EXIT_INFO},
    {{"/cx"}, EXIT_INFO},
    {{"/"}, RUN},             // one character is not a switch
    {{"/c", "77"}, RUN},      // configure comes as one argument
    {{"/s"}, RUN},
    {{"/S"}, RUN},
    {{"c"}, RUN},
    {{"/a", "77"}, EXIT_SILENT},
    {{"-A", "77"}, EXIT_SILENT},
    {{"/a"}, RUN},
    {{"/p", "4242"}, PREVIEW},
    {{"-P", "4242"}, PREVIEW},
    {{"/p", "1", "2"}, RUN},
    {{"x", "y", "z"}, RUN},
};

int RunArgs(const std::vector<std::string>& args)
{
    // The strings are complete before any pointer into them is taken, because a growing vector
    // could move them and leave argv dangling.
    std::vector<std::string> words = {"orvane"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    // The closing null follows the C convention for argv and is not part of the count passed on.
    argv.push_back(nullptr);
    return HandleScreenSaverArgs(int(words.size()), argv.data());
}

class StartupScreenSaverTest : public ::testing::Test {
protected:
    // The picture block follows 64 bytes of a stand-in executable file.
    void UsePicture(const std::vector<uint8_t>& bmp, uint32_t pictureSize)
    {
        // The filler puts the block at offset 64, so a reader that ignored g_exeDataBase would
        // meet 0x90 bytes instead of the head.
        std::vector<uint8_t> file(64, 0x90);
        std::vector<uint8_t> block = AppendedBlockBytes("OVER", 16 + pictureSize, pictureSize, bmp);
        file.insert(file.end(), block.begin(), block.end());
        // The path and the base are set directly, so these tests reach the picture without
        // ApplyAppendedBlock.
        g_exeNativePath = folder_.Write("saver", file);
        g_exeDataBase = 64;
    }
    HeadlessPlatform platform_;
    GameFolder folder_{false};
};

TEST_F(StartupScreenSaverTest, ArgumentTable)
{
    // The block has to be in place before the loop, since the preview rows read their picture from
    // it.
    UsePicture(Bmp24File(2, 2), uint32_t(Bmp24File(2, 2).size()));
    for (const ArgsCase& c : ARGS_CASES) {
        std::string shown;
        for (const std::string& a : c.args) shown += "[" + a + "]";
        SCOPED_TRACE(shown);
        HeadlessClearDialogs();
        // Preview windows of earlier rows stay in the list, so each row is judged by the
        // difference and not by the total.
        size_t windowsBefore = HeadlessWindows().size();
        // The quit is queued before the call, so that a preview waiting for events finds it and
        // returns.
        if (c.action == PREVIEW) HeadlessPushEvent(PlatformEvent{EVENT_QUIT});
        int result = RunArgs(c.args);
        EXPECT_EQ(result, c.action == RUN ? 0 : 1);
        std::vector<HeadlessDialogRecord> boxes = HeadlessDialogs();
        // The assertion also guards boxes[0] below, which exists only for EXIT_INFO.
        ASSERT_EQ(boxes.size(), c.action == EXIT_INFO ? 1u : 0u);
        if (c.action == EXIT_INFO) {
            EXPECT_EQ(boxes[0].caption, INFO_CAPTION);
            EXPECT_EQ(boxes[0].text, INFO_TEXT);
        }
        EXPECT_EQ(HeadlessWindows().size(), windowsBefore + (c.action == PREVIEW ? 1 : 0));
        // The argument after /p is the parent window's number, read as decimal.
        if (c.action == PREVIEW) { EXPECT_EQ(g_screenSaverParentWindow, 4242u); }
    }
}

// The preview shows the picture unscaled at the top left, in a window of its size; the file's rows run
// bottom-up.
TEST_F(StartupScreenSaverTest, PreviewShowsThePicture)
{
    std::vector<uint8_t> bmp = Bmp24File(3, 2);
    UsePicture(bmp, uint32_t(bmp.size()));
    ASSERT_EQ(CreateScreenSaverPreviewWindow(), 0);
    int window = g_screenSaverPreviewWindow;
    ASSERT_NE(window, 0);
    std::vector<HeadlessWindowInfo> windows = HeadlessWindows();
    // Looked up by its id, since the list covers all windows of the platform.
    auto preview = std::find_if(windows.begin(), windows.end(), [&](const HeadlessWindowInfo& w) { return w.id == window; });
    ASSERT_NE(preview, windows.end());
    EXPECT_EQ(preview->className, "ORVANEScreenSaver");
    EXPECT_EQ(preview->title, "ORVANEScreenSaver");
    EXPECT_EQ(preview->width, 3);
    EXPECT_EQ(preview->height, 2);
    HeadlessFrame frame = HeadlessLastFrame(window);
    ASSERT_EQ(frame.width, 3);
    ASSERT_EQ(frame.height, 2);
    for (int y = 0; y < 2; y++) {
        for (int x = 0; x < 3; x++) {
            // The frame holds four bytes per pixel, three pixels to a row, with the top row first.
            const uint8_t* p = &frame.pixels[size_t(y * 3 + x) * 4];
            // The first byte numbers the pixels in file order, so the top row reads 4, 5, 6 and
            // the bottom row 1, 2, 3. A picture drawn without the flip would show them the other
            // way round.
            EXPECT_EQ(p[0], uint8_t((1 - y) * 3 + x + 1)) << x << "," << y;
            EXPECT_EQ(p[1], 0x40);
            EXPECT_EQ(p[2], 0x80);
        }
    }
}

// A picture whose rows from offset 54 do not lie inside S is not kept, and nothing is drawn.
TEST_F(StartupScreenSaverTest, PictureWithRowsPastItsSizeIsNotShown)
{
    std::vector<uint8_t> bmp = Bmp24File(3, 2);
    // S is shortened along with the data, so the block itself lies wholly inside the file and only
    // the check of the rows against S can refuse the picture.
    bmp.resize(bmp.size() - 1);
    UsePicture(bmp, uint32_t(bmp.size()));
    // Refusing the picture is no failure of the call: the window is still made, but nothing is
    // ever presented in it.
    ASSERT_EQ(CreateScreenSaverPreviewWindow(), 0);
    EXPECT_TRUE(g_screenSaverPixels.empty());
    EXPECT_EQ(HeadlessLastFrame(g_screenSaverPreviewWindow).presentCount, 0);
}

}  // namespace
