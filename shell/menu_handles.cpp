// The menu handles of the three menu sets. The engine makes no menus, so there is nothing to destroy.
#include "core/startup_steps.h"

void DestroyMenuHandles() {}
