// What SDL2 has no call for, asked of X11 on the X window SDL made (X11 and XWayland; nothing on a
// native Wayland display). Each answers 0, or -1 where the window is not on X11. Main thread.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <string>

#include "../window.h"

// Stacking without the focus: a _NET_RESTACK_WINDOW request to the window manager, or XConfigureWindow
// where none runs. `sibling` is for WINDOW_STACK_BEHIND.
int SdlX11Restack(SDL_Window* window, int order, SDL_Window* sibling);
// The maximise button through _MOTIF_WM_HINTS (the functions the window manager offers).
int SdlX11SetMaximizeButton(SDL_Window* window, bool shown, bool resizable);
// The bounding shape of the client window: the rectangles, or the whole window for a count of -1.
int SdlX11SetShape(SDL_Window* window, const WindowShapeRect* rects, int count, int offsetY);
// WM_NAME from the UTF-8 title, as COMPOUND_TEXT where it is not all Latin-1 (STRING then). SDL writes
// the title there in the locale's encoding labelled STRING, which readers of WM_NAME take for Latin-1;
// _NET_WM_NAME, which SDL sets right, stays as it is. Called after every title SDL sets.
int SdlX11SetWmName(SDL_Window* window, const std::string& titleUtf8);
