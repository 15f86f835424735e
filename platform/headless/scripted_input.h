// Scripted input of headless runs: the file named by ORVANE_HEADLESS_INPUT, one event a line.
//   <ms> key down <vk>     a key press at virtual time <ms>
//   <ms> key up <vk>       its release
// A line without its time ("key down <vk>") goes to the next pump. Keys are Windows virtual-key numbers
// (decimal, or hexadecimal with 0x); events go to the window that has the focus, else the first window.
// Blank lines and lines starting with '#' are skipped; a line of another form is skipped and said on
// standard error.
#pragma once
#include <cstdint>
#include <deque>

#include "../events.h"

// Appends the scripted events due at `now` (virtual ms), in file order, addressed to `window`.
void HeadlessTakeScriptedInput(uint32_t now, int window, std::deque<PlatformEvent>& out);
