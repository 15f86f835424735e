// The scripted input of a headless run: ORVANE_HEADLESS_INPUT names a text file of lines, each an event
// for a window or an answer for a dialog to come ('#' starts a comment line):
//   [at MS] key VK        a key pressed and released (a Windows virtual-key number 0..255, decimal or
//                         0x hex); "key down VK" and "key up VK" press or release it alone
//   [at MS] move X Y      the pointer moved to a point of the client area
//   [at MS] click X Y     the left button pressed and released at a client point; rclick: the right one
//   [at MS] close         the window's close button
//   answer N              the next message box answers N (1 OK, 2 Cancel, 6 Yes, 7 No)
//   folder PATH           the next folder chooser chooses the native PATH (the rest of the line; none: a
//                         cancel)
//   type TEXT             the next text-input dialog gets TEXT (the rest of the line, UTF-8) typed into
//                         its field, then OK
//   popup ID              the next popup menu chooses the item of command ID (0 dismisses it)
// Events go to the focused window, else the first. An event line is handed out one line at a time, to a
// wait for events or to a pump that finds nothing queued: an untimed one at the next of them, a timed one
// once the virtual clock reads MS. After the last event line the window is asked to close. A line of
// another form is skipped and said on standard error. Internal to platform/.
#pragma once
#include <cstdint>
#include <vector>

#include "../events.h"

// Reads the file named by the environment, once; its answers are queued for the dialogs.
void HeadlessLoadInputScript();
// True when a script was given.
bool HeadlessInputScriptGiven();
// The events of the next line, addressed to `window`, when it is due at `now` (true); else false, with
// *untilDue the milliseconds until it is due (EVENTS_WAIT_FOREVER when no line is left).
bool HeadlessTakeScriptedEvents(uint32_t now, int window, std::vector<PlatformEvent>& out, uint32_t* untilDue);
