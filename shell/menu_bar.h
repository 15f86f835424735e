// The menu bar of the engine windows, built from the menu tree into menu set 0.
#pragma once
#include <cstdint>

// Builds set 0 from the menu node at `menuPath` (resolved, from the menu tree's root) and attaches it to
// the window; "" takes the bar away. 0; -1 after 100230 (a missing folder) or 101250 (no such node), both
// fatal. A menu too deep for the set is not attached and not reported.
int32_t SetWindowMenuFromNode(const char* menuPath, int window);
// Shows the menu as the window's bar in window mode, on the menu strip in full screen; 0 takes it away.
void AttachMenuBar(int window, int menu);
// Whether window 0 has a menu bar: set 0 has its top menu.
bool MainMenuBarExists();
