// Shared between the SDL backend's files.
#pragma once
#include <SDL.h>

#include <string>

#include "../dialogs.h"
#include "../input_dialog.h"

// The Windows virtual-key number of a key, 0 for keys that have none.
int SdlScancodeToVirtualKey(SDL_Scancode scancode);

// The SDL window an event is for; 0 for events of no window.
Uint32 SdlEventWindow(const SDL_Event& e);
// Keeps an event that a dialog's own loop took for another window; the backend's next pump delivers it.
void SdlDeferEvent(const SDL_Event& e);

int SdlMessageBox(const char* caption, const char* text, DialogButtons buttons, DialogIcon icon, int defaultButton);
void SdlShowError(const ErrorDialogDesc& desc);
struct DialogView;
// Shows one of our own dialogs as laid out and runs it until a button, its close button or its own time
// ends it; that answer, or -1 when no window could be made.
int SdlRunDialogView(DialogView& view, const std::string& title);
// Our own folder chooser: a box with the title, a one-line field prefilled with the start folder, OK and
// Cancel; Enter chooses, Esc cancels. 1 with the field's text in `chosen`, 0 cancelled.
int SdlChooseFolder(const char* title, const std::string& start, std::string& chosen);
// Keeps the windows shown and serves the main-thread requests until done(ctx).
void SdlServeWhile(bool (*done)(void* ctx), void* ctx);
void SdlCloseFonts();

// The SDL window of an engine window made OpenGL-capable; NULL for any other.
SDL_Window* SdlGlWindowOf(int window);
// SDL's contexts on those windows, for the GPU device (sdl_gl_window.cpp).
struct GlWindowOps;
const GlWindowOps* SdlGlWindowOps();

// Our own text-input dialog.
int SdlInputText(const InputDialogDesc& desc, std::string& result);
