#include "installer/installer.h"
#include "installer/setup_controller.h"
#include "platform/platform.h"

// The installer's one object lives for the whole process.
static SetupController g_setupController;

int main(int argc, char** argv)
{
    if (PlatformInit() != 0) return 1;
    int result = RunInstaller(g_setupController, argc, argv);
    PlatformShutdown();
    return result == 1 ? 0 : 1;
}
