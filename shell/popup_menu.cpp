#include "shell/popup_menu.h"

// The engine makes no menus: every popup is dismissed at once.
int32_t TrackPopupMenuSet(int /*set*/, int32_t /*x*/, int32_t /*y*/) { return 0; }
