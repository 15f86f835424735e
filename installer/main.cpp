#include <cstdio>

#include "installer/installer.h"
#include "installer/setup_controller.h"
#include "platform/end_signals.h"
#include "platform/platform.h"

// The installer's one object lives for the whole process.
static SetupController g_setupController;

// WinMain gives 1 for a first start and 0 for every other end; the exit status is 0 for a start that ended
// as it should (the first start that handed over to its copy included) and 1 for one that ended on an error.
// A start that an end signal ended ends by that signal after its shutdown.
int main(int argc, char** argv)
{
    if (const int started = PlatformInit(); started != 0) {
        if (started == PLATFORM_NO_DISPLAY) std::fprintf(stderr, "install: no display can be opened\n");
        return 1;
    }
    WinMain(g_setupController, argc, argv);
    PlatformShutdown();
    EndSignalRaiseAgain();
    return g_startFailed ? 1 : 0;
}
