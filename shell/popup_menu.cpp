#include "shell/popup_menu.h"

#include "core/window_record.h"
#include "platform/menus.h"
#include "shell/menu_handles.h"

int32_t TrackPopupMenuSet(int set, int32_t x, int32_t y)
{
    if (set < 1 || set >= MENU_SET_COUNT || !g_windowRecords[0]) return 0;
    // The set's top menu opens its popup through its first item.
    int popup = MenuGetSubmenu(g_menuHandles[set][0], 0);
    if (!popup) return 0;
    return int32_t(MenuTrackPopup(g_windowRecords[0]->hwnd, popup, x, y));
}
