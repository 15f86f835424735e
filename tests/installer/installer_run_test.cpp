#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "installer/installer.h"
#include "installer/markup_text.h"
#include "tests/installer/installer_test_support.h"
#include "tests/installer/page_interface_run.h"
#include "tests/installer/start_frame_check.h"
#include "tests/support/child_process.h"
#include "tests/support/installer_picture_writer.h"
#include "tests/support/run_report.h"

namespace {

// Runs the program's entry as a game-menu start (no relaunch) in a folder of its own, with the user's
// folders inside it.
int RunIn(const TempFolder& folder, SetupController& setup)
{
    IsolateUserFolders(folder);
    g_installerQuit = 0;
    return RunWinMainIn(folder.path, setup, {"install", "/a"});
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

// A folder with "install.ist", a 640 x 480 ".cwl" background "bg" and "install.bmp".
std::vector<uint16_t> WriteStartFolder(const TempFolder& folder)
{
    folder.WriteScript(u8"#START \"セットアップ\" \"bg\"\n#INIT 10 10\n#APPLICATION \"app\"\n" + std::u8string(MINIMAL_PAGE) + u8"#END\n");
    std::vector<uint16_t> background = PatternPixels(640, 480, 4);
    folder.WriteRaw("bg.cwl", BuildLzExpand(BuildCwd(640, 480, background)));
    folder.WriteRaw("install.bmp", "");
    return background;
}

// The ink of the page's boxes: the runs their texts are laid out in.
std::vector<RecordedRun> PageRuns()
{
    std::vector<RecordedRun> runs;
    for (const RecordedBox& b : g_recordedBoxes) {
        TextBox box;
        box.x = b.x;
        box.y = b.y;
        box.width = b.w;
        box.height = b.h;
        MarkupRecorder rec;
        LayoutMarkupText(box, b.text.c_str(), 1, 1, rec.Sink());
        runs.insert(runs.end(), rec.runs.begin(), rec.runs.end());
    }
    return runs;
}

void QueueQuit()
{
    PlatformEvent quit;
    quit.type = EVENT_QUIT;
    HeadlessPushEvent(quit);
}

TEST(InstallerRun, ShowsItsStartPageUntilItIsAskedToEnd)
{
    RecordingPlatform platform;
    TempFolder folder;
    std::vector<uint16_t> background = WriteStartFolder(folder);
    auto s = NewSetup();
    g_recordedBoxes.clear();
    SetPageDrawHooks(RecordBox, nullptr);
    QueueQuit();
    EXPECT_EQ(RunIn(folder, *s), 0);
    EXPECT_EQ(g_startFailed, 0);
    SetPageDrawHooks(nullptr, nullptr);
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
    CheckStartFrame(640, 480, rgb, background, DEFAULT_BOXES, 12, PageRuns());
    EXPECT_EQ(g_recordedBoxes.front().text, "@s018@cff9933Title@cffffff@s020@n@s016 Quit@n@s020");
}

TEST(InstallerRun, TheCloseButtonAsksBeforeTheWindowEnds)
{
    RecordingPlatform platform;
    TempFolder folder;
    WriteStartFolder(folder);
    auto s = NewSetup();
    g_installerQuit = 0;
    HeadlessQueueDialogAnswer(DIALOG_ANSWER_NO);
    QueueClose(1);
    QueueClose(1);
    EXPECT_EQ(RunIn(folder, *s), 0);
    auto dialogs = HeadlessDialogs();
    ASSERT_EQ(dialogs.size(), 2u);
    for (const HeadlessDialogRecord& d : dialogs) EXPECT_EQ(d.rawText, "終了しますか？");
    EXPECT_EQ(dialogs[0].answer, DIALOG_ANSWER_NO);
    EXPECT_EQ(dialogs[1].answer, DIALOG_ANSWER_YES);
    EXPECT_TRUE(HeadlessWindows().empty());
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

// The real program, headless, on the page interface's folder, driven by a scripted input file: its
// frames after the start page and after each input are those this process presents for the same steps,
// at the same present numbers; it ends on Esc with exit status 0 after the scripted chooser answer. A
// game-menu start without an installation runs in the folder it is started in, without a relaunch.
TEST(InstallerRun, TheProgramRunsItsPagesFromScriptedInput)
{
    PageWorld world;
    WriteInterfaceFolder(world.folder);
    IsolateUserFolders(world.folder);  // the same home, the installation folder's start, for both
    std::vector<InterfaceFrame> expected = RunInterfaceSteps(world);
    ASSERT_EQ(expected.size(), INTERFACE_STEPS.size() + 1);
    const TempFolder& folder = world.folder;
    std::string input;
    std::string at;
    for (const InterfaceStep& step : INTERFACE_STEPS) {
        if (step.kind == InterfaceStep::KEY) input += "key " + std::to_string(step.a) + "\n";
        else input += std::string(step.kind == InterfaceStep::MOVE ? "move " : "click ") + std::to_string(step.a) + " " +
                      std::to_string(step.b) + "\n";
        if (step.folder) input += "folder " + folder.path + step.folder + "\n";
    }
    input += "key 27\n";
    for (const InterfaceFrame& f : expected) at += (at.empty() ? "" : ",") + std::to_string(f.presentCount);
    const std::string prefix = folder.path + "frame", report = folder.path + "report.txt";
    setenv("ORVANE_PLATFORM", "headless", 1);
    setenv("ORVANE_HEADLESS_INPUT", folder.WriteRaw("input.txt", input).c_str(), 1);
    setenv("ORVANE_HEADLESS_CAPTURE", prefix.c_str(), 1);
    setenv("ORVANE_HEADLESS_CAPTURE_AT", at.c_str(), 1);
    setenv("ORVANE_HEADLESS_REPORT", report.c_str(), 1);
    EXPECT_EQ(RunProgramIn(folder.path, {INSTALL_BINARY, "/a"}), 0);
    for (size_t i = 0; i < expected.size(); i++) {
        SCOPED_TRACE("frame " + std::to_string(expected[i].presentCount) + " after step " + std::to_string(i));
        std::ifstream in(prefix + std::to_string(expected[i].presentCount) + ".ppm", std::ios::binary);
        std::string ppm((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string header = "P6\n640 480\n255\n";
        ASSERT_EQ(ppm.substr(0, header.size()), header);
        ASSERT_EQ(ppm.size(), header.size() + 640u * 480u * 3u);
        const uint8_t* rgb = reinterpret_cast<const uint8_t*>(ppm.data() + header.size());
        int differing = 0;
        for (size_t p = 0; p < 640u * 480u; p++)
            for (int c = 0; c < 3; c++) differing += rgb[p * 3 + size_t(c)] != expected[i].pixels[p * 4 + size_t(2 - c)];
        EXPECT_EQ(differing, 0);
    }
    RunReport run = ReadRunReport(report);
    ASSERT_TRUE(run.complete);
    ASSERT_EQ(run.dialogs.size(), 1u);
    EXPECT_EQ(run.dialogs[0].kind, "folder-chooser");
    EXPECT_EQ(run.dialogs[0].answer, "1");
    EXPECT_TRUE(run.dialogs[0].scripted);
    EXPECT_EQ(run.dialogs[0].text, folder.path + "target");
    EXPECT_EQ(run.dialogs[0].caption, reinterpret_cast<const char*>(u8"インストールするフォルダを選択して下さい"));
}

}  // namespace
