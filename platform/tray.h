// The notification-area icon: one per program. It shows a 16 x 16 picture (or the program's icon) and a
// tooltip; a press on it comes back as EVENT_TRAY for the window it was shown for, with the id it was
// shown with as the key. Where the desktop has no host for such icons only the state is kept.
#pragma once
#include <cstdint>
#include <vector>

constexpr int TRAY_ICON_SIDE = 16;
constexpr int TRAY_TOOLTIP_BYTES = 128;  // the tooltip's bytes, the closing NUL included

// Storage for the copy an icon is made from: width × height × 4 bytes. False when none can be had.
bool IconBufferAllocate(std::vector<uint8_t>& buffer, int width, int height);
// Makes an icon from width × height BGRA pixels (rows top-down): its id (1 or above), 0 when it cannot be
// made. The pixels are copied.
int IconCreate(const uint8_t* bgra, int width, int height);
void IconDestroy(int icon);

// Shows the icon, or updates it while shown: `icon` as IconCreate made it, 0 for the program's icon; the
// tooltip in Shift-JIS (at most TRAY_TOOLTIP_BYTES - 1 bytes are shown).
void TrayShow(int window, int id, int icon, const char* tooltip);
// Takes the icon away; nothing when it is not shown.
void TrayRemove();
