#include "installer/installer.h"

#include <cstdio>
#include <string>
#include <vector>

#include "installer/install_run.h"
#include "installer/page_actions.h"
#include "installer/pages.h"
#include "installer/script_messages.h"
#include "installer/setup_controller.h"
#include "installer/sjis_text.h"
#include "installer/system_calls.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/window.h"

namespace {

// The menu modes wait this long for the next event: hover and input change only with an event.
constexpr uint32_t IDLE_WAIT_MS = 1000;

bool RunInProgress(const SetupController& s) { return s.mode >= MODE_COPY_NEXT && s.mode <= MODE_COPY_CHUNKS; }

// The source folders of the run: the current folder in the model's form, ending in '\'.
void SetSourceFolders(SetupController& s)
{
    std::string here = FilesLogicalFromNative(FilesCurrentFolder());
    if (!EndsWithChar(here.c_str(), '\\')) here += '\\';
    CopyText(s.sourceDir, here.c_str());
    CopyText(s.startDir, here.c_str());
}

// One pumped batch as the window procedure takes it: a key or a button latches the input and drops the
// key and mouse events behind it; the close button asks; an expose paints; a quit ends the loop.
void TakeEvents(SetupController& s, const std::vector<PlatformEvent>& events)
{
    bool inputTaken = false;
    for (const PlatformEvent& ev : events) {
        if (ev.type == EVENT_QUIT) g_installerQuit = 1;
        if (ev.window != s.window || g_installerQuit) continue;
        int latch = 0;
        if (ev.type == EVENT_KEY_DOWN) latch = REGION_INPUT_KEY;
        if (ev.type == EVENT_BUTTON_DOWN && ev.button == 1) latch = REGION_INPUT_LEFT;
        if (ev.type == EVENT_BUTTON_DOWN && ev.button == 2) latch = REGION_INPUT_RIGHT;
        if (inputTaken && EventIsKeyOrMouse(ev.type)) continue;
        if (latch) {
            s.inputLatch = (s.inputLatch & ~0xFFFF) | latch;
            if (ev.type == EVENT_KEY_DOWN) s.latchedKey = ev.key;
            FlushInputMessages(s.window);
            inputTaken = true;
        } else if (ev.type == EVENT_CLOSE) {
            ConfirmQuitOrAbort(s, REASON_CLOSE_BOX);
        } else if (ev.type == EVENT_EXPOSED) {
            s.surface.PaintSurface();
        }
    }
}

void RunMainLoop(SetupController& s)
{
    std::vector<PlatformEvent> events;
    while (!g_installerQuit) {
        if (!RunInProgress(s)) EventsWait(IDLE_WAIT_MS);
        events.clear();
        EventsPump(events);
        TakeEvents(s, events);
        if (g_installerQuit) break;
        if (RunInProgress(s)) ProcessRunPass(s);
        else ProcessMenuInput(s);
    }
}

}  // namespace

int RunInstaller(SetupController& setup, int, char**)
{
    setup.isNt6 = 1;  // the Windows 6.x forms of the record, menu and shortcut steps
    if (!setup.ParseInstallScript("install.ist")) {
        std::fprintf(stderr, "install: install.ist in the current folder is missing or broken\n");
        ShowInstallerError(0, "エラー",
                           "スクリプトファイルが見つからないか、壊れています\r\n"
                           "正常なインストーラスクリプトを用意して下さい");
        return 0;
    }
    SetSourceFolders(setup);
    WindowRegisterClass("setup_controller");
    WindowDesc desc{setup.caption, WINDOW_POS_CENTERED, WINDOW_POS_CENTERED, setup.screenWidth, setup.screenHeight,
                    WINDOW_FRAMED | WINDOW_VISIBLE, "setup_controller"};
    int window = WindowCreate(desc);
    if (window == 0) {
        std::fprintf(stderr, "install: the installer's window cannot be made\n");
        return 0;
    }
    setup.InitInstallerWindowResources(window);
    SetMessageOwner(window, "セットアップコントローラ");
    LoadBackgroundPicture(setup);
    if (!EnterStartPage(setup)) {
        setup.ResetInstallerScript();
        return 0;
    }
    setup.surface.PresentSurface();  // the window's first paint shows the whole page
    RunMainLoop(setup);
    return 1;
}
