#include "shell/popup_menu.h"

// No menus are built yet: the popup is dismissed at once.
int32_t TrackPopupMenuSet(int /*set*/, int32_t /*x*/, int32_t /*y*/) { return 0; }
