// The menu handles of the three menu sets. The engine makes no menus, so there is nothing to destroy.
#include "shell/menu_handles.h"

void DestroyMenuHandles() {}
