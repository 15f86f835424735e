// The SDL backend's text-input dialog: our own window in the dialogs' Japanese face, run by the dialogs'
// loop. Text comes from SDL's text input (an input method over IBus, Fcitx or XIM composes it; what it
// is composing shows at the caret), converted to CP932 by the field.
#include <cstdio>

#include "../fonts.h"
#include "../input_dialog_draw.h"
#include "../text.h"
#include "sdl_dialog_hooks.h"
#include "sdl_internal.h"

namespace {

// Draws the dialog and tells the input method where the caret stands, for its candidate window.
void Draw(BackingImage& image, void* ctx)
{
    const auto& view = *static_cast<const InputDialogView*>(ctx);
    InputDialogDraw(view, image);
    const DialogRect text = InputDialogFieldText(view);
    SDL_Rect caret{text.x + InputDialogCaretX(view) - view.field.scrollX, text.y, 1, text.h};
    SDL_SetTextInputRect(&caret);
}

bool Take(const SDL_Event& e, DialogResponse* out, void* ctx)
{
    auto& view = *static_cast<InputDialogView*>(ctx);
    switch (e.type) {
    case SDL_TEXTINPUT: *out = InputDialogOnText(view, e.text.text); return true;
    case SDL_TEXTEDITING: *out = InputDialogOnComposition(view, e.edit.text); return true;
    case SDL_KEYDOWN: *out = InputDialogOnKeyDown(view, SdlDialogKeyInput(e.key)); return true;
    case SDL_KEYUP: *out = InputDialogOnKeyUp(view, SdlDialogKeyInput(e.key)); return true;
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.button != SDL_BUTTON_LEFT) return false;
        *out = InputDialogOnMouseDown(view, e.button.x, e.button.y);
        return true;
    case SDL_MOUSEMOTION: *out = InputDialogOnMouseMove(view, e.motion.x, e.motion.y); return true;
    case SDL_MOUSEBUTTONUP:
        if (e.button.button != SDL_BUTTON_LEFT) return false;
        *out = InputDialogOnMouseUp(view, e.button.x, e.button.y);
        return true;
    case SDL_WINDOWEVENT:
        if (e.window.event != SDL_WINDOWEVENT_CLOSE) return false;
        *out = InputDialogOnClose(view);
        return true;
    default: return false;
    }
}

}  // namespace

int SdlInputText(const InputDialogDesc& desc, std::string& result)
{
    const int face = FontUiFace();
    if (!face) {
        std::fprintf(stderr, "orvane: no font for the input dialog\n");
        return -1;
    }
    InputDialogView view;
    InputDialogLayout(view, face, TextCp932ToUtf8(desc.prompt ? desc.prompt : ""),
                      desc.defaultText ? desc.defaultText : "", desc.limit);
    const SdlDialogHooks hooks{Draw, Take, &view, true};
    if (SdlRunDialog(view.dialog, TextCp932ToUtf8(desc.caption ? desc.caption : ""), hooks) < 0) return -1;
    result = view.field.text;
    return 1;
}
