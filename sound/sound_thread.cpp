// The sound thread.
#include <mutex>

#include "core/startup.h"
#include "core/startup_steps.h"
#include "platform/clock.h"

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
