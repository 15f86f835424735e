// The engine program: the platform layer first (it picks the backend and names the main thread), then the
// engine's own entry.
#include "core/startup.h"
#include "shell/process_shell.h"
#include "platform/platform.h"

int main(int argc, char** argv)
{
    if (PlatformInit() != 0) return 1;
    int exitCode = WinMain(argc, argv);
    PlatformShutdown();
    return exitCode;
}
