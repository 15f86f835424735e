// The main loop: pumps the events, polls the input devices and runs the frames (or leaves the frames to
// the engine thread) until the quit message arrives; and the quit request that ends it.
//
// A quit request can be set where nothing goes on to close the main window: by a fatal report during
// start-up, by the window procedure, or by the sound thread between two frames. The loop then only
// sleeps, so when it finds the request set and RequestQuit has not run, it runs it once: that closes the
// main window, whose destruction posts the quit message.
#include "core/config.h"
#include "shell/project_config.h"
#include "shell/engine_window.h"
#include "shell/frame.h"
#include "core/startup.h"
#include "shell/process_shell.h"
#include "core/window_record.h"
#include "platform/events.h"
#include "platform/instance_lock.h"
#include "platform/sync.h"
#include "platform/window.h"
#include "sound/sound_thread.h"

LoopMessage g_loopMessage;
std::atomic<uint8_t> g_quitPosted{0};

namespace {

// The quit message of the platform's loop.
constexpr uint32_t LOOP_MESSAGE_QUIT = 0x0012;
// While the run ends, the longest wait between looks at the quit request.
constexpr uint32_t QUIT_WAIT_MS = 10;

// A later start of the program asked for the running copy: the main window is restored when minimised and
// brought to the front.
void RaiseMainWindow()
{
    WindowRecord* main = g_windowRecords[0];
    if (!main || main->hwnd == 0) return;
    if (WindowGetShowState(main->hwnd) == WINDOW_STATE_MINIMIZED) WindowRestore(main->hwnd);
    WindowFocus(main->hwnd);
}

// Close mode 2 (quit without asking) for the main window. The window records belong to the main thread,
// which reads the mode when it handles the close; the engine thread asks the main thread to write it.
void SetQuitCloseMode(void*)
{
    if (WindowRecord* main = g_windowRecords[0]) main->closeMode = 2;
}

bool EngineThreadRunsFrames() { return g_useEngineThread && g_engineThreadState != -1; }

}  // namespace

int PumpMainLoop()
{
    uint32_t exitCode = 0;
    if (PumpEngineEvents(&exitCode)) {
        g_appRunning = 0;
        g_loopMessage.message = LOOP_MESSAGE_QUIT;
        g_loopMessage.wParam = exitCode;
        return 1;
    }
    if (InstanceLockTakeRaise(g_instanceMutexes[1])) RaiseMainWindow();
    WakeIdleSoundThreadOnChange();
    return 0;
}

// Between pumps the main thread either runs a frame (whose pacing sleeps to the frame's deadline) or, when
// the engine thread runs the frames or the run is ending, waits in one wait for its next work: an event, a
// request of another thread, or the engine thread's wake after each frame (RunEngineLoop).
void RunMainLoop()
{
    PumpMainLoop();
    while (g_appRunning) {
        if (g_quitRequested) {
            if (!g_quitPosted) RequestQuit();
            EventsWait(QUIT_WAIT_MS);
        } else {
            PollInputDevices();
            if (EngineThreadRunsFrames()) EventsWait(EVENTS_WAIT_FOREVER);
            else if (RunFrame() != 0) RequestQuit();
        }
        PumpMainLoop();
    }
}

void RequestQuit()
{
    g_quitRequested = 1;
    g_quitPosted = 1;
    RunOnMainThread(SetQuitCloseMode, nullptr);
    PostEngineWindowClose(0);
}
