// The engine program: the platform layer first (it picks the backend and names the main thread), then the
// engine's own entry. The main thread takes part in the headless clock for the whole run, so the clock
// waits for its start-up and shutdown work as for its sleeps. A run that an end signal ended ends by that
// signal after its shutdown.
#include <cstdio>

#include "core/startup.h"
#include "shell/process_shell.h"
#include "platform/clock.h"
#include "platform/end_signals.h"
#include "platform/platform.h"

int main(int argc, char** argv)
{
    if (const int started = PlatformInit(); started != 0) {
        if (started == PLATFORM_NO_DISPLAY)
            std::fprintf(stderr, "orvane: no display can be opened; set ORVANE_PLATFORM=headless to run without one\n");
        return 1;
    }
    ClockTakePart();
    int exitCode = WinMain(argc, argv);
    PlatformShutdown();
    EndSignalRaiseAgain();
    return exitCode;
}
