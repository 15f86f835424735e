// The pointer's picture over each window: a system shape or a colour picture the program made. A window
// without one of its own (sub-windows, dialogs) shows the arrow. sdl: SDL has one cursor for the whole
// program, so the window the pointer enters switches it to that window's.
#pragma once
#include <cstdint>

enum CursorShape {
    CURSOR_SHAPE_ARROW = 0,
    CURSOR_SHAPE_IBEAM = 1,
    CURSOR_SHAPE_WAIT = 2,
    CURSOR_SHAPE_CROSSHAIR = 3,
    CURSOR_SHAPE_UP_ARROW = 4,   // sdl has none: the arrow
    CURSOR_SHAPE_SIZE_NWSE = 5,
    CURSOR_SHAPE_SIZE_NESW = 6,
    CURSOR_SHAPE_SIZE_WE = 7,
    CURSOR_SHAPE_SIZE_NS = 8,
    CURSOR_SHAPE_SIZE_ALL = 9,
    CURSOR_SHAPE_NO = 10,
    CURSOR_SHAPE_HAND = 11,
    CURSOR_SHAPE_WAIT_ARROW = 12,
    CURSOR_SHAPE_HELP = 13,      // sdl has none: the arrow
    CURSOR_SHAPE_COUNT = 14,
};

// Larger pictures are refused (an X server may refuse a large cursor, which would end the program).
constexpr int CURSOR_MAX_SIDE = 256;

// A colour cursor from width x height B, G, R, A pixels (rows top-down, alpha not premultiplied; the
// module premultiplies them). A hot spot outside the picture is moved to its nearest pixel. The cursor's
// number, or 0 when it cannot be made (a side of 0 or above CURSOR_MAX_SIDE, no pixels, the system refused).
int CursorCreatePicture(const uint8_t* bgra, int width, int height, int hotX, int hotY);
// Releases a cursor made by CursorCreatePicture. A window still naming it shows the arrow.
void CursorDestroy(int cursor);
// The window's cursor: a system shape (another number: the arrow), or a picture (0, or -1 for no such
// cursor, which changes nothing). Shown at once while the pointer is over the window.
void CursorSetWindowShape(int window, int shape);
int CursorSetWindowPicture(int window, int cursor);
