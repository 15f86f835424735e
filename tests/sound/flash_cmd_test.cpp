// Flash on Linux: the host is a black child area of window 0, the control is never made (the box of the
// missing library at every play), and the queries answer from the kept state.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/child_area.h"
#include "platform/headless/control.h"
#include "tests/sound/movie_test_support.h"

namespace {

// Dialog texts are recorded in UTF-8.
const std::string NO_LIBRARY = reinterpret_cast<const char*>(u8"ATL.DLLが見つかりませんでした。");

struct FlashCommandTest : MovieCmdTest {
    static int Boxes(const std::string& text)
    {
        int n = 0;
        for (const HeadlessDialogRecord& d : HeadlessDialogs()) n += d.text == text;
        return n;
    }
};

TEST_F(FlashCommandTest, EveryPlayShowsTheMissingLibraryBoxAndMakesABlackHost)
{
    game.Write("swf\\intro.swf", "FWS");
    ASSERT_EQ(FlashPlay({Str(0, "SWF/Intro.swf"), Int(1, 1), Int(2, 10), Int(3, 20), Int(4, 100), Int(5, 50),
                         Int(6, 77)}), 0);
    EXPECT_STREQ(g_flashFile, "swf\\intro.swf");
    EXPECT_EQ(Boxes(NO_LIBRARY), 1);
    ASSERT_NE(g_flashWindow, 0);
    int x = 0, y = 0, w = 0, h = 0;
    ChildAreaGetRect(g_flashWindow, &x, &y, &w, &h);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 50);
    EXPECT_EQ(ChildAreaIsShown(g_flashWindow), 1);
    EXPECT_EQ(g_flashControlCount, 0);
    EXPECT_EQ(g_flashActive, 1);

    // A second play closes the first host before it makes one.
    const int first = g_flashWindow;
    ASSERT_EQ(FlashPlay({Int(1, 1)}), 0);
    EXPECT_EQ(Boxes(NO_LIBRARY), 2);
    EXPECT_EQ(ChildAreaWindow(first), 0);
    EXPECT_NE(g_flashWindow, first);
    EXPECT_EQ(ChildAreaIsShown(g_flashWindow), 1);
}

TEST_F(FlashCommandTest, QueriesBeforeAndAfterPlayAndClose)
{
    game.Write("a.swf", "FWS");
    struct Step {
        const char* what;
        int64_t values[9];  // ids 0..8
    };
    auto expect = [&](const Step& s) {
        for (int id = 0; id <= 8; id++) EXPECT_EQ(FlashQuery(id), s.values[id]) << s.what << " id " << id;
    };
    expect({"before any play", {0, 0, 0, 0, 0, 0, 0, 0, 0}});
    ASSERT_EQ(FlashPlay({Str(0, "a.swf"), Int(1, 1), Int(2, 4), Int(6, 9)}), 0);
    expect({"after a play", {0, 0, 4, 0, 320, 240, 0, 9, 0}});
    ASSERT_EQ(FlashClose(), 0);
    expect({"after close", {0, 0, 4, 0, 320, 240, 0, 0, 0}});
    EXPECT_EQ(g_flashWindow, 0);
    EXPECT_STREQ(g_flashFile, "");
    // Nothing but the missing-library boxes: the variable query of a missing control is silent.
    EXPECT_EQ(HeadlessDialogs().size(), 1u);
}

TEST_F(FlashCommandTest, CloseWithoutAWindowAndShutdownAreHarmless)
{
    EXPECT_EQ(FlashClose(), 0);
    EXPECT_EQ(ReleaseFlashControl(), 0);
    DestroyFlashWindow();
    game.Write("a.swf", "FWS");
    ASSERT_EQ(FlashPlay({Str(0, "a.swf"), Int(1, 1)}), 0);
    const int host = g_flashWindow;
    ReleaseFlashControl();
    DestroyFlashWindow();
    EXPECT_EQ(g_flashWindow, 0);
    EXPECT_EQ(ChildAreaWindow(host), 0);
}

TEST_F(FlashCommandTest, AMissingFileIsFatalAndWithoutWindowZeroTheHostFails)
{
    EXPECT_EQ(FlashPlay({Str(0, "none.swf"), Int(1, 1)}), -1);
    EXPECT_NE(std::strstr(g_errorMessageText, "[none.swf]"), nullptr) << g_errorMessageText;  // 104060
    EXPECT_EQ(g_quitRequested.load(), 1);
    ScriptWorld::ClearErrors();
    game.Write("a.swf", "FWS");
    record.hwnd = 0;
    ASSERT_EQ(FlashPlay({Str(0, "a.swf"), Int(1, 1)}), 0);
    EXPECT_EQ(g_flashWindow, 0);
    EXPECT_EQ(HeadlessDialogs().back().text, reinterpret_cast<const char*>(u8"ウィンドウを生成できませんでした。"));
    EXPECT_EQ(g_flashActive, 0);
}

}  // namespace
