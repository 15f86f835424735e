// The SDL backend's dialog loop lent to a dialog of its own kind: the loop opens the window, serves the
// main-thread requests, keeps other windows' events for the backend and ends when a button ends the
// dialog; the hooks draw the dialog and take its window's events before the buttons do. Internal to the
// SDL backend.
#pragma once
#include <SDL.h>

#include <string>

#include "../backing_image.h"
#include "../dialog_input.h"

struct SdlDialogHooks {
    void (*draw)(BackingImage& image, void* ctx);
    // True when it took the event, its response in *out; false leaves it to the buttons.
    bool (*take)(const SDL_Event& e, DialogResponse* out, void* ctx);
    void* ctx;
    bool textInput;  // SDL's text input is on while the dialog is shown
};

// Runs the dialog until a button ends it: that button's id, -1 when no window could be made.
int SdlRunDialog(DialogView& view, const std::string& title, const SdlDialogHooks& hooks);
// A key event as the dialogs read keys.
DialogKeyInput SdlDialogKeyInput(const SDL_KeyboardEvent& key);
