// The engine program: the platform layer first (it picks the backend and names the main thread), then the
// engine's own entry. The main thread takes part in the headless clock for the whole run, so the clock
// waits for its start-up and shutdown work as for its sleeps.
#include "core/startup.h"
#include "shell/process_shell.h"
#include "platform/clock.h"
#include "platform/platform.h"

int main(int argc, char** argv)
{
    if (PlatformInit() != 0) return 1;
    ClockTakePart();
    int exitCode = WinMain(argc, argv);
    PlatformShutdown();
    return exitCode;
}
