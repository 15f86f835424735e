// The menu handles of the three menu sets. No menus are made until the menu bars are built, so there is
// nothing to destroy.
#include "core/startup_steps.h"

void DestroyMenuHandles() {}
