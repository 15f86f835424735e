// The menu handles of the three menu sets. No menus are made until the menu bars are built, so there is
// nothing to destroy.
#include "shell/menu_handles.h"

void DestroyMenuHandles() {}
