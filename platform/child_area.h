// Child areas of a window: rectangles in its client area, shown or hidden, each holding a picture (a BGRA
// image, or a fill colour), drawn over the window's backing image in the order they were raised (the
// newest on top) and clipped to the window. A movie's picture and the Flash host live in them. A new
// picture presents the window again; hiding or destroying a shown area posts EVENT_EXPOSED to the window,
// so its owner draws the game again. Every call is safe from any thread.
#pragma once
#include <cstdint>

// A new hidden area of the window at (0, 0, 0, 0), black, on top of the others. Returns its id (> 0).
int ChildAreaCreate(int window);
// Removes the area (nothing for an unknown id).
void ChildAreaDestroy(int area);
// 0, or -1 for no such area. A shown area's move presents the window again.
int ChildAreaSetRect(int area, int x, int y, int width, int height);
int ChildAreaGetRect(int area, int* x, int* y, int* width, int* height);
int ChildAreaShow(int area, bool shown);
// 1 shown, 0 hidden, -1 no such area.
int ChildAreaIsShown(int area);
// Takes a picture of width x height BGRA pixels (rows `stride` bytes apart), drawn scaled to the area,
// shows the area and presents its window. 0, or -1 for no such area or an empty picture.
int ChildAreaSetPicture(int area, const uint8_t* pixels, int width, int height, int stride);
// The area's window, 0 for no such area.
int ChildAreaWindow(int area);
