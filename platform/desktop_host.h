// What carries the cursors and the screen-saver inhibit to the desktop: a table the sdl backend's file
// fills once, none for headless. Internal to platform/.
#pragma once
#include <cstdint>

struct DesktopHostOps {
    // A colour cursor from premultiplied B, G, R, A pixels; NULL when refused.
    void* (*cursorCreate)(const uint8_t* bgra, int width, int height, int hotX, int hotY);
    void (*cursorFree)(void* cursor);
    // The system cursor of a CursorShape (made once, kept to the end).
    void* (*cursorSystem)(int shape);
    // Makes the cursor the current one.
    void (*cursorApply)(void* cursor);
    // The window the pointer is over, 0 none.
    int (*pointerWindow)();
    void (*screenSaverInhibit)(bool inhibit);
    // Frees every system cursor made (before the display closes).
    void (*release)();
};

// The sdl backend's host.
const DesktopHostOps* SdlDesktopHost();
// The pointer entered the window: the current cursor becomes the window's (the arrow for a window without
// one). Called by the sdl backend's event translation.
void CursorWindowEntered(int window);
