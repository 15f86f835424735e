// Window mode and full screen of the main window: the switch, the full-screen display mode and its
// search, and the placements of other programs' windows across a mode change.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/display.h"

struct WindowRecord;

// Window 0 to full screen (1) or window mode (any other). 0 when it is in that mode already, else 1.
int SetScreenMode(uint8_t mode);
void EnterFullScreen(WindowRecord* record);
// Switches display `display` (-1 the window's own) to g_displaySize at g_displayBpp and puts the window in
// full screen there. 0, or -1 after a failure, which is shown and has gone back to window mode.
int ChangeDisplayModeGdi(WindowRecord* record, int32_t display);
// Leaves full screen (also at shutdown). 0, or -1 when the screen buffer could not be had (reported).
int EnterWindowMode(WindowRecord* record);
// The display and style part of leaving full screen.
void EnterWindowModeGdi(WindowRecord* record);

// The smallest mode of the monitor's aspect (width * 1000 / height) at least the game size and of the
// depth `bpp`; the first of several of one size. 1 and its size, or 0 when none qualifies (or the monitor
// has no height).
int SearchDisplayMode(int32_t monitorW, int32_t monitorH, int32_t gameW, int32_t gameH, int32_t bpp,
                      const std::vector<DisplayMode>& modes, int32_t* width, int32_t* height);

// Other programs' window placements cannot be read or set here: the window manager keeps them. The save
// records none and the restore changes nothing.
extern int32_t g_savedPlacementCount;
void SaveOtherWindowPlacements();
void RestoreOtherWindowPlacements();
