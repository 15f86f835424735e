// The keyboard, the mouse buttons and the pointer as the engine samples them. The down table holds Windows
// virtual-key numbers (games store them), kept from the pumped events: the sided Shift, Control and Alt
// (0xA0/0xA1, 0xA2/0xA3, 0xA4/0xA5) with their generic entries (0x10, 0x11, 0x12) down while either side is,
// and the mouse buttons at 1 left, 2 right, 4 middle, 5 and 6 the extra buttons. Main thread only.
#pragma once
#include <cstdint>

#include "events.h"

constexpr int INPUT_KEY_COUNT = 256;
constexpr uint8_t INPUT_KEY_DOWN = 0x80;

// Copies the table: bit 7 (INPUT_KEY_DOWN) of an entry is set while the key is down.
void InputGetKeyboardState(uint8_t out[INPUT_KEY_COUNT]);
// Every key up, as when no window of ours has the focus.
void InputResetKeyboardState();
// Applies one event to the table and marks a key press made while Alt is held (EVENT_FLAG_ALT).
// EventsPump does this for every event it hands out.
void InputFeedEvent(PlatformEvent& event);

// The pointer on the virtual screen. 0, or -1 when it is not known.
int CursorGetPosition(int* x, int* y);
void CursorSetPosition(int x, int y);
// Shows or hides the pointer over our windows.
void CursorShow(bool shown);
