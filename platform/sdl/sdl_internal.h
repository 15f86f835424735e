// Shared between the SDL backend's files.
#pragma once
#include <SDL.h>

#include "../dialogs.h"

// The Windows virtual-key number of a key, 0 for keys that have none.
int SdlScancodeToVirtualKey(SDL_Scancode scancode);

// The SDL window an event is for; 0 for events of no window.
Uint32 SdlEventWindow(const SDL_Event& e);
// Keeps an event that a dialog's own loop took for another window; the backend's next pump delivers it.
void SdlDeferEvent(const SDL_Event& e);

int SdlMessageBox(const char* caption, const char* text, DialogButtons buttons, DialogIcon icon);
void SdlShowError(const ErrorDialogDesc& desc);
void SdlCloseFonts();
