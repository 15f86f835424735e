#include "installer/installer.h"
#include "installer/setup_controller.h"
#include "platform/platform.h"

// The installer's one object lives for the whole process.
static SetupController g_setupController;

// WinMain gives 1 for a first start and 0 for every other end; the exit status is 0 for a start that ended
// as it should (the first start that handed over to its copy included) and 1 for one that ended on an error.
int main(int argc, char** argv)
{
    if (PlatformInit() != 0) return 1;
    WinMain(g_setupController, argc, argv);
    PlatformShutdown();
    return g_startFailed ? 1 : 0;
}
