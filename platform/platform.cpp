/*
 * Picks the backend at start-up, remembers the calling thread as the main one, and takes the
 * platform down again in a fixed order. Backend() hands the chosen operations to the rest of the
 * platform layer. Shutdown does nothing unless an init succeeded before it.
 */
#include "platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "backend.h"
#include "end_signals.h"
#include "fonts.h"
#include "headless/audio_control.h"
#include "headless/run_report.h"
#include "platform_internal.h"
#include "present_log.h"
#include "sync.h"

namespace {
const BackendOps* g_backendOps = nullptr;
PlatformBackend g_backendKind = PLATFORM_HEADLESS;
std::thread::id g_mainThreadId;
bool g_platformStarted = false;
std::mutex g_shutdownStepsMutex;
std::vector<void (*)()> g_shutdownSteps;

void RunShutdownSteps()
{
    std::vector<void (*)()> steps;
    {
        std::lock_guard<std::mutex> lock(g_shutdownStepsMutex);
        // Swapped out so the steps run without the lock; a step may then add another without
        // deadlock, and the list is empty for a later start.
        steps.swap(g_shutdownSteps);
    }
    for (void (*step)() : steps) step();
}
}  // namespace

void PlatformAddShutdownStep(void (*step)())
{
    std::lock_guard<std::mutex> lock(g_shutdownStepsMutex);
    for (void (*known)() : g_shutdownSteps)
        if (known == step) return;
    g_shutdownSteps.push_back(step);
}

const BackendOps& Backend()
{
    // A call before any init gets the headless backend.
    if (!g_backendOps) g_backendOps = HeadlessBackend();
    return *g_backendOps;
}

int PlatformInit()
{
    const char* name = std::getenv("ORVANE_PLATFORM");
    // Unset and empty both mean sdl.
    if (!name || !*name || std::strcmp(name, "sdl") == 0) return PlatformInitWith(PLATFORM_SDL);
    if (std::strcmp(name, "headless") == 0) return PlatformInitWith(PLATFORM_HEADLESS);
    std::fprintf(stderr, "ORVANE_PLATFORM=%s: unknown platform (use sdl or headless)\n", name);
    return -1;
}

int PlatformInitWith(PlatformBackend backend)
{
    g_backendKind = backend;
    g_backendOps = backend == PLATFORM_SDL ? SdlBackend() : HeadlessBackend();
    g_mainThreadId = std::this_thread::get_id();
    ClockResetForBackend();
    ReportMarkRunStart();
    // On failure the started flag stays false and no signal handler is installed.
    if (const int started = g_backendOps->init(); started != 0) return started;
    EndSignalsInstall();
    g_platformStarted = true;
    return 0;
}

void PlatformShutdown()
{
    if (!g_platformStarted) return;
    ServeMainThreadRequests();
    RunShutdownSteps();
    HeadlessWriteRunReport();
    if (g_backendKind == PLATFORM_HEADLESS) HeadlessWriteAudioWav();
    PresentLogWrite();
    g_backendOps->shutdown();
    FontsClose();
    g_platformStarted = false;
}

PlatformBackend PlatformGetBackend() { return g_backendKind; }

bool PlatformIsMainThread()
{
    // Before a start and after a shutdown, any thread counts as the main one.
    return !g_platformStarted || std::this_thread::get_id() == g_mainThreadId;
}
