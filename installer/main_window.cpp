// The installer's main window: its class and making, its placement, what its events do (the window
// procedure) and the message loop.
#include <vector>

#include "installer/install_run.h"
#include "installer/page_actions.h"
#include "installer/pages.h"
#include "installer/start_up.h"
#include "installer/system_calls.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/events.h"
#include "platform/window.h"

const char g_installerClassName[] = "setup_controller";
const char g_installerWindowTitle[] = "セットアップコントローラ";
int g_installerActive = 0;
int g_pageRedrawPending = 0;

namespace {

// The menu modes wait this long for the next event: hover and input change only with an event.
constexpr uint32_t IDLE_WAIT_MS = 1000;
// What the end of the window waits before the loop ends.
constexpr uint32_t DESTROY_WAIT_MS = 1000;

bool RunInProgress(const SetupController& s) { return s.mode >= MODE_COPY_NEXT && s.mode <= MODE_COPY_CHUNKS; }

// The window procedure for one pumped batch: a key or a button latches the input and drops the key and
// mouse events behind it; the close button asks; an expose paints; the application's return to the front
// asks a run for a redraw; a quit (from outside) ends the loop as EndAtOutsideRequest says.
void MainWindowProc(SetupController& s, const std::vector<PlatformEvent>& events)
{
    bool inputTaken = false;
    for (const PlatformEvent& ev : events) {
        if (ev.type == EVENT_QUIT && !g_installerQuit) EndAtOutsideRequest(s);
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
        } else if (ev.type == EVENT_FOCUS_GAINED || ev.type == EVENT_FOCUS_LOST) {
            const int active = ev.type == EVENT_FOCUS_GAINED;
            if (active && !g_installerActive) g_pageRedrawPending = 1;
            g_installerActive = active;
        }
    }
}

}  // namespace

int RegisterMainWindowClass() { return WindowRegisterClass(g_installerClassName) == 0 ? 1 : 0; }

int CreateMainWindow(SetupController& s)
{
    WindowDesc desc{g_installerWindowTitle, 0, 0, s.screenWidth, s.screenHeight, WINDOW_FRAMED, g_installerClassName};
    const int window = WindowCreate(desc);
    if (window == 0) return 0;
    s.InitInstallerWindowResources(window);
    SetMessageOwner(window, g_installerWindowTitle);
    return window;
}

void CenterWindowForClient(int window, int width, int height, int hasCaption, int hasMenu)
{
    FrameExtents frame{0, 0, 0, 0};
    if (hasCaption || hasMenu) WindowGetFrameExtents(window, &frame);
    const int outerWidth = width + frame.left + frame.right, outerHeight = height + frame.top + frame.bottom;
    int desktopWidth = 0, desktopHeight = 0, bits = 0;
    DisplayGetDesktop(&desktopWidth, &desktopHeight, &bits);
    WindowSetRect(window, (desktopWidth - outerWidth) / 2, (desktopHeight - outerHeight) / 2, outerWidth, outerHeight);
}

int RunMessageLoop(SetupController& s)
{
    std::vector<PlatformEvent> events;
    while (!g_installerQuit) {
        if (!RunInProgress(s)) EventsWait(IDLE_WAIT_MS);
        events.clear();
        EventsPump(events);
        MainWindowProc(s, events);
        if (g_installerQuit) break;
        if (RunInProgress(s)) {
            if (g_pageRedrawPending) {
                g_pageRedrawPending = 0;
                DrawBackground(s, 0);
                DrawPage(s);
            }
            ProcessRunPass(s);
        } else {
            ProcessMenuInput(s);
        }
    }
    // The window's end: the model is reset and the loop ends after a while.
    if (s.window == 0) {
        s.ResetInstallerScript();
        ClockSleep(DESTROY_WAIT_MS);
    }
    return 0;
}
