#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "installer/installer.h"
#include "installer/markup_text.h"
#include "tests/installer/installer_test_support.h"
#include "tests/installer/start_frame_check.h"
#include "tests/support/child_process.h"
#include "tests/support/installer_picture_writer.h"

namespace {

// Runs the program's entry in a folder of its own.
int RunIn(const TempFolder& folder, SetupController& setup)
{
    char previous[4096];
    if (!getcwd(previous, sizeof previous)) std::abort();
    if (chdir(folder.path.c_str()) != 0) std::abort();
    char name[] = "install";
    char* argv[] = {name, nullptr};
    int result = RunInstaller(setup, 1, argv);
    if (chdir(previous) != 0) std::abort();
    return result;
}

void QueueClose(int window)
{
    PlatformEvent close;
    close.type = EVENT_CLOSE;
    close.window = window;
    HeadlessPushEvent(close);
}

// The boxes a script without "#BOX" lines gets, and the start page's caption box in the menu box.
const std::vector<BoxRect> DEFAULT_BOXES = {{16, 16, 160, 220}, {176, 16, 618, 340}, {176, 356, 618, 438}};

std::vector<RecordedRun> CaptionRuns(const char* caption)
{
    TextBox box;
    box.x = 16 + 6;
    box.y = 16 + 6;
    box.width = 160 - 16 - 6;
    box.height = 220 - 16 - 6;
    MarkupRecorder rec;
    LayoutMarkupText(box, caption, 1, 1, rec.Sink());
    return rec.runs;
}

// A folder with "install.ist" and a 640 x 480 ".cwl" background "bg".
std::vector<uint16_t> WriteStartFolder(const TempFolder& folder)
{
    folder.WriteScript(u8"#START \"セットアップ\" \"bg\"\n#APPLICATION \"app\"\n" + std::u8string(MINIMAL_PAGE) + u8"#END\n");
    std::vector<uint16_t> background = PatternPixels(640, 480, 4);
    folder.WriteRaw("bg.cwl", BuildLzExpand(BuildCwd(640, 480, background)));
    return background;
}

TEST(InstallerRun, OpensItsWindowUntilItIsClosed)
{
    RecordingPlatform platform;
    TempFolder folder;
    std::vector<uint16_t> background = WriteStartFolder(folder);
    auto s = NewSetup();
    QueueClose(1);
    EXPECT_EQ(RunIn(folder, *s), 1);
    EXPECT_EQ(s->mode, MODE_MENU_MODE);
    EXPECT_TRUE(HeadlessDialogs().empty());
    auto windows = HeadlessWindows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].id, 1);
    EXPECT_EQ(windows[0].title, reinterpret_cast<const char*>(u8"セットアップ"));  // read back in UTF-8
    EXPECT_EQ(windows[0].width, 640);
    EXPECT_EQ(windows[0].height, 480);
    EXPECT_TRUE(windows[0].visible);
    EXPECT_EQ(windows[0].className, "setup_controller");
    HeadlessFrame frame = HeadlessLastFrame(1);
    ASSERT_EQ(frame.width, 640);
    ASSERT_EQ(frame.height, 480);
    auto rgb = [&](int x, int y, int c) { return int(frame.pixels[size_t(y * 640 + x) * 4 + size_t(2 - c)]); };
    CheckStartFrame(640, 480, rgb, background, DEFAULT_BOXES, 12, CaptionRuns(s->caption));
}

TEST(InstallerRun, TheStartFormIsPresented)
{
    RecordingPlatform platform;
    TempFolder folder;
    std::vector<uint16_t> background = WriteStartFolder(folder);
    auto s = NewSetup();
    char previous[4096];
    ASSERT_TRUE(getcwd(previous, sizeof previous));
    ASSERT_EQ(chdir(folder.path.c_str()), 0);
    ASSERT_EQ(s->ParseInstallScript("install.ist"), 1);
    ASSERT_EQ(chdir(previous), 0);
    // What RunInstaller does, up to its loop, so the window can be looked at.
    WindowDesc desc{s->caption, WINDOW_POS_CENTERED, WINDOW_POS_CENTERED, s->screenWidth, s->screenHeight,
                    WINDOW_FRAMED | WINDOW_VISIBLE, "setup_controller"};
    int window = WindowCreate(desc);
    s->InitInstallerWindowResources(window);
    ASSERT_EQ(chdir(folder.path.c_str()), 0);
    ASSERT_EQ(s->pictures[3].LoadPictureDefault(s->backgroundName), 1);
    ASSERT_EQ(chdir(previous), 0);
    Picture& page = s->pictures[0];
    s->pictures[3].BlitPictureToPicture(page, 0, 0, 640, 480, 0, 0);
    page.ShadeRectangle(16, 16, 144, 204, s->windowColor);
    page.BlitPictureToSurface(s->surface, 0, 0, 640, 480, 0, 0);
    TextBox box;
    box.InitTextBox(s->surface, page, 22, 22, 138, 198);
    box.SetTextBoxHanging(1);
    box.DrawTextBox(s->caption);
    s->surface.PresentSurface();
    auto windows = HeadlessWindows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].title, reinterpret_cast<const char*>(u8"セットアップ"));  // read back in UTF-8
    EXPECT_EQ(windows[0].width, 640);
    EXPECT_EQ(windows[0].height, 480);
    HeadlessFrame frame = HeadlessLastFrame(window);
    ASSERT_EQ(frame.width, 640);
    auto rgb = [&](int x, int y, int c) { return int(frame.pixels[size_t(y * 640 + x) * 4 + size_t(2 - c)]); };
    CheckStartFrame(640, 480, rgb, background, {DEFAULT_BOXES[0]}, 12, CaptionRuns(s->caption));
}

TEST(InstallerRun, AMissingOrBrokenScriptIsReported)
{
    RecordingPlatform platform;
    TempFolder folder;
    auto s = NewSetup();
    EXPECT_EQ(RunIn(folder, *s), 0);
    folder.WriteScript(u8"#START \"c\" \"bg\"\n");
    EXPECT_EQ(RunIn(folder, *s), 0);
    auto dialogs = HeadlessDialogs();
    ASSERT_EQ(dialogs.size(), 2u);
    for (const HeadlessDialogRecord& d : dialogs) {
        EXPECT_EQ(d.rawText, "スクリプトファイルが見つからないか、壊れています\r\n正常なインストーラスクリプトを用意して下さい");
        EXPECT_EQ(d.rawText.substr(0, 2), "\x83\x58");  // "ス" in Shift-JIS
        EXPECT_EQ(d.caption, "\xE3\x82\xA8\xE3\x83\xA9\xE3\x83\xBC");  // the caption, read back in UTF-8
        EXPECT_EQ(d.icon, DIALOG_ICON_ERROR);
    }
}

// The real program, headless, in a folder the writers made: it writes its start frame and ends with 0 when
// the capture closes its window.
TEST(InstallerRun, TheProgramShowsItsStartFrame)
{
    TempFolder folder;
    std::vector<uint16_t> background = WriteStartFolder(folder);
    std::string prefix = folder.path + "frame";
    setenv("ORVANE_PLATFORM", "headless", 1);
    setenv("ORVANE_HEADLESS_CAPTURE", prefix.c_str(), 1);
    setenv("ORVANE_HEADLESS_CAPTURE_AT", "2", 1);
    char previous[4096];
    ASSERT_TRUE(getcwd(previous, sizeof previous));
    ASSERT_EQ(chdir(folder.path.c_str()), 0);
    int pid = StartChild({INSTALL_BINARY});
    ASSERT_EQ(chdir(previous), 0);
    ASSERT_GT(pid, 0);
    int status = WaitChild(pid, 60000);
    if (status == -1) KillChild(pid);
    EXPECT_EQ(status, 0);
    std::ifstream in(prefix + "2.ppm", std::ios::binary);
    std::string ppm((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string header = "P6\n640 480\n255\n";
    ASSERT_EQ(ppm.substr(0, header.size()), header);
    ASSERT_EQ(ppm.size(), header.size() + 640u * 480u * 3u);
    const uint8_t* pixels = reinterpret_cast<const uint8_t*>(ppm.data() + header.size());
    auto rgb = [&](int x, int y, int c) { return int(pixels[size_t(y * 640 + x) * 3 + size_t(c)]); };
    // The caption in Shift-JIS, as the script gives it to the layout.
    CheckStartFrame(640, 480, rgb, background, DEFAULT_BOXES, 12, CaptionRuns("セットアップ"));
}

}  // namespace
