// Shutdown: the quit request first, then the sound and engine threads are awaited through their state
// bytes, then the render workers are woken and joined; only then are the devices released. Threads and
// devices that were never started or made are passed over.
#include <mutex>

#include "core/config.h"
#include "graphics/display_state.h"
#include "core/startup.h"
#include "graphics/render_worker.h"
#include "shell/process_shell.h"
#include "graphics/gpu_screen.h"
#include "resource/save_slots.h"
#include "shell/menu_handles.h"
#include "sound/media_release.h"
#include "sound/sound_stream.h"
#include "sound/sound_thread.h"
#include "graphics/fonts.h"
#include "shell/window_mode.h"
#include "core/window_record.h"
#include "platform/clock.h"
#include "platform/input.h"

namespace {

// Waits until a started thread has marked itself finished, looking inside the lock, 1 ms between looks.
void WaitForThreadFinished(const std::atomic<int8_t>& state)
{
    for (;;) {
        int8_t now;
        {
            std::lock_guard<std::mutex> lock(g_engineLock);
            now = state;
        }
        if (now == -1 || now == 1) return;
        ClockSleep(1);
    }
}

// The workers end on their own stop signal, not on the quit request: a frame may still post after that.
void StopRenderWorkers()
{
    g_renderWorkerStop = 1;
    for (int i = 0; i < MAX_RENDER_WORKERS; i++)
        if (g_workerThreads[i].thread.joinable()) EventSet(g_workerStartEvent[i]);
    for (int i = 0; i < MAX_RENDER_WORKERS; i++) ThreadJoin(g_workerThreads[i]);
}

void LeaveFullScreen()
{
    if (!g_fullScreen) return;
    if (EnterWindowMode(g_windowRecords[0]) == 0) {
        g_fullScreen = 0;
        g_scaledWindow = 0;
    }
}

}  // namespace

void ShutdownEngine()
{
    g_quitRequested = 1;
    WakeSoundThread();
    WaitForThreadFinished(g_soundThreadState);
    ThreadJoin(g_soundThread);
    WaitForThreadFinished(g_engineThreadState);
    ThreadJoin(g_engineThread);
    StopRenderWorkers();

    if (g_useGpu) ReleaseDirect3D();
    ReleaseDirectShowGraph();
    CloseMciMovie();
    ReleaseDirectSound();
    DestroyMenuHandles();
    LeaveFullScreen();
    CursorShow(true);
    EndTimerPeriod();
    DeleteFontSlotObjects();
    FreeSaveSlotBuffers(-1);
    ReleaseFlashControl();
    DestroyFlashWindow();
}
