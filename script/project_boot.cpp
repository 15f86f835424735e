// Booting the scripts. Until the project files and the script threads exist there is nothing to load
// and no main script thread to start: the boot succeeds and the frames run without scripts.
#include "core/startup_steps.h"

int BootScripts() { return 0; }
