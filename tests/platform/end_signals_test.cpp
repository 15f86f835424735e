// The end signals in the process itself (each test runs in a process of its own, so a signal taken here
// stays with its test): SIGTERM, SIGINT and SIGHUP each wake the main thread's wait without a limit and
// come out of the next pump as one quit event; the folder chooser's program is ended and the chooser
// cancelled; on the SDL backend (its dummy driver) every dialog of our own ends at once with the answer
// its close button gives, the error dialog by its quit button and the text-input dialog by its OK.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/dialogs.h"
#include "platform/end_signals.h"
#include "platform/events.h"
#include "platform/fonts.h"
#include "platform/input_dialog.h"
#include "platform/platform.h"
#include "tests/support/child_process.h"
#include "tests/support/game_folder.h"
#include "tests/support/headless.h"
#include "tests/support/watchdog.h"

namespace {

int QuitEvents(const std::vector<PlatformEvent>& events)
{
    int quits = 0;
    for (const PlatformEvent& e : events) quits += e.type == EVENT_QUIT ? 1 : 0;
    return quits;
}

class EndSignal : public ::testing::TestWithParam<int> {};

TEST_P(EndSignal, WakesTheMainThreadsWaitAndIsOneQuitEvent)
{
    HeadlessPlatform platform;
    ASSERT_EQ(EndSignalReceived(), 0);
    std::thread sender([] { raise(GetParam()); });
    int woken = 0;
    FinishWithin("the main thread's wait without a limit", [&] { woken = EventsWait(EVENTS_WAIT_FOREVER); });
    sender.join();
    EXPECT_EQ(woken, 1);
    EXPECT_EQ(EndSignalReceived(), GetParam());
    std::vector<PlatformEvent> first, second;
    EventsPump(first);
    EventsPump(second);
    EXPECT_EQ(QuitEvents(first), 1);
    EXPECT_EQ(QuitEvents(second), 0);
}

INSTANTIATE_TEST_SUITE_P(EachSignal, EndSignal, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(sigabbrev_np(info.param)); });

bool FileExists(void* path)
{
    struct stat st;
    return stat(static_cast<const std::string*>(path)->c_str(), &st) == 0 && st.st_size > 0;
}

// A chooser program that never answers: it notes its pid and sleeps as that same process.
TEST(EndSignalChooser, EndsTheChooserProgramAndCancels)
{
    HeadlessPlatform platform;
    GameFolder folder(false);
    const std::string pidFile = folder.native + "zenity.pid";
    const std::string zenity = folder.Write("bin\\zenity", "#!/bin/sh\necho $$ > '" + pidFile + "'\nexec sleep 600\n");
    chmod(zenity.c_str(), 0755);
    const char* path = std::getenv("PATH");
    setenv("PATH", (folder.native + "bin:" + (path ? path : "")).c_str(), 1);
    unsetenv("XDG_CURRENT_DESKTOP");
    std::thread sender([&] {
        if (WaitUntil(FileExists, const_cast<std::string*>(&pidFile), WatchdogDefaultSeconds() * 1000)) raise(SIGTERM);
    });
    std::string chosen = "unchanged";
    int answer = -2;
    FinishWithin("the chooser program's run", [&] { answer = DialogRunChooserProgram("選ぶ", "/tmp", chosen); });
    sender.join();
    EXPECT_EQ(answer, 0);
    std::ifstream in(pidFile);
    int pid = 0;
    ASSERT_TRUE(in >> pid) << "the chooser program never started";
    EXPECT_NE(kill(pid, 0), 0) << "the chooser program still runs";
    EXPECT_EQ(errno, ESRCH);
}

class SdlDummyAfterEndSignal : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        if (PlatformInitWith(PLATFORM_SDL) != 0) GTEST_SKIP() << "SDL's dummy video driver does not start";
        started = true;
        if (FontUiFace() == 0) GTEST_SKIP() << "no font to draw the dialogs with";
        raise(SIGTERM);
    }
    void TearDown() override
    {
        if (started) PlatformShutdown();
    }
    bool started = false;
};

TEST_F(SdlDummyAfterEndSignal, MessageBoxesAnswerAsTheirCloseButton)
{
    struct Case {
        DialogButtons buttons;
        int answer;
    } cases[] = {{DIALOG_OK, DIALOG_ANSWER_OK}, {DIALOG_OK_CANCEL, DIALOG_ANSWER_CANCEL},
                 {DIALOG_YES_NO, DIALOG_ANSWER_NO}, {DIALOG_YES_NO_CANCEL, DIALOG_ANSWER_CANCEL}};
    for (const Case& c : cases) {
        int answer = -1;
        FinishWithin("the message box", [&] { answer = DialogMessageBox("cap", "text", c.buttons, DIALOG_ICON_NONE); });
        EXPECT_EQ(answer, c.answer) << "buttons " << c.buttons;
    }
}

TEST_F(SdlDummyAfterEndSignal, TheErrorDialogEndsByQuitAndTheInputDialogByOk)
{
    for (ErrorEditButton edit : {ERROR_EDIT_ENABLED, ERROR_EDIT_ABSENT}) {
        ErrorDialogDesc desc{"title", "text", edit, nullptr, nullptr, nullptr, nullptr};
        FinishWithin("the error dialog", [&] { DialogShowError(desc); });
    }
    InputDialogDesc desc;
    desc.caption = "cap";
    desc.prompt = "name?";
    desc.defaultText = "default";
    std::string typed;
    int answer = 0;
    FinishWithin("the text-input dialog", [&] { answer = DialogInputText(desc, typed); });
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(typed, "default");
}

}  // namespace
