// The popup menus of the menu-show command and of the tray icon.
#pragma once
#include <cstdint>

// Shows the first submenu of menu set `set` as a popup at (x, y) and answers the chosen command id, 0 when
// the menu was dismissed.
int32_t TrackPopupMenuSet(int set, int32_t x, int32_t y);
