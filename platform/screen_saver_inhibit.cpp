// The screen-saver inhibit: SDL's on sdl, a record of each change on headless.
#include <mutex>
#include <vector>

#include "clock.h"
#include "desktop_host.h"
#include "display.h"
#include "headless/control.h"
#include "platform.h"
#include "window_calls.h"

namespace {

std::mutex g_saverMutex;
bool g_inhibited = false;
std::vector<HeadlessScreenSaverChange> g_changes;

}  // namespace

void DisplaySetScreenSaverInhibited(bool inhibit)
{
    {
        std::lock_guard<std::mutex> lock(g_saverMutex);
        // A repeated request ends here, so g_changes alternates: set true, true, false records
        // only true, then false.
        if (g_inhibited == inhibit) return;
        g_inhibited = inhibit;
        g_changes.push_back({inhibit, ClockNowMs()});
    }
    // The mutex is already released here, so main-thread work that needs it isn't blocked during
    // this call.
    if (PlatformGetBackend() == PLATFORM_SDL) OnMainThread([&] { SdlDesktopHost()->screenSaverInhibit(inhibit); });
}

std::vector<HeadlessScreenSaverChange> HeadlessScreenSaverChanges()
{
    std::lock_guard<std::mutex> lock(g_saverMutex);
    // Copied under the lock, so later changes don't disturb the caller's list.
    return g_changes;
}
