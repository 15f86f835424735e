// The sound device and the sound thread until the streaming player is built. There is no device, so the
// engine runs without sound and no "ROOT" node is made. The sound thread still runs from start-up to
// shutdown as the real one does: it waits for the quit request and then marks itself finished inside
// g_engineLock, which is what shutdown waits for.
#include <mutex>

#include "core/startup.h"
#include "core/startup_steps.h"
#include "platform/clock.h"

int InitDirectSound() { return 0; }
void ReleaseDirectSound() {}

void SoundThreadMain(void*)
{
    {
        std::lock_guard<std::mutex> lock(g_engineLock);
        g_soundThreadState = 0;
    }
    while (!g_quitRequested) ClockSleep(1);
    std::lock_guard<std::mutex> lock(g_engineLock);
    g_soundThreadState = 1;
}

int AllocCommandQueueTexts() { return 0; }
void StartRootSilentClip(ObjectNode*) {}
