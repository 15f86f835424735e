// Shared between the SDL backend's files.
#pragma once
#include <SDL.h>

#include "../dialogs.h"

// The Windows virtual-key number of a key, 0 for keys that have none.
int SdlScancodeToVirtualKey(SDL_Scancode scancode);

int SdlMessageBox(const char* caption, const char* text, DialogButtons buttons, DialogIcon icon);
void SdlShowError(const ErrorDialogDesc& desc);
void SdlCloseFonts();
