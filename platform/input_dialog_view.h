// The text-input dialog's layout and state, free of any window system: 155 x 84 dialog units of its
// 10-point font, the prompt centred in its band, the field and the OK button. The field has the focus
// first; Tab moves it between the field and the button. Enter presses OK wherever the focus is; Escape
// and the window's close button do nothing. Texts are UTF-8 except the field's, which is CP932.
// Internal to platform/.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "dialog_input.h"
#include "dialog_layout.h"
#include "text_field.h"

// The dialog's font: 10 points at 96 dots an inch.
constexpr int INPUT_DIALOG_POINTS = 10;
constexpr int INPUT_DIALOG_TEXT_PIXELS = 13;

struct InputDialogView {
    DialogView dialog;                 // size, face, metrics and the OK button
    DialogRect promptRect;             // the prompt's band
    std::vector<std::string> prompt;   // its lines, each centred in the band
    DialogRect fieldRect;              // the field with its border
    TextField field;
    bool fieldFocused = true;
    std::string composition;           // what an input method is composing at the caret, UTF-8
};

// Lays the dialog out with its prompt (UTF-8) and the field's default text (CP932) and limit.
void InputDialogLayout(InputDialogView& view, int face, std::string_view prompt, std::string_view defaultText,
                       int limit);
// The field's inner area, where its text stands.
DialogRect InputDialogFieldText(const InputDialogView& view);
// The field's text as shown (UTF-8), and the caret's distance in pixels from its start.
std::string InputDialogFieldShown(const InputDialogView& view);
int InputDialogCaretX(const InputDialogView& view);

// Input. `pressed` of a response is the OK button's index when OK ends the dialog.
DialogResponse InputDialogOnKeyDown(InputDialogView& view, const DialogKeyInput& key);
DialogResponse InputDialogOnKeyUp(InputDialogView& view, const DialogKeyInput& key);
// Text typed into the field (UTF-8), taken only while the field has the focus.
DialogResponse InputDialogOnText(InputDialogView& view, std::string_view utf8);
DialogResponse InputDialogOnComposition(InputDialogView& view, std::string_view utf8);
DialogResponse InputDialogOnMouseDown(InputDialogView& view, int x, int y);
DialogResponse InputDialogOnMouseMove(InputDialogView& view, int x, int y);
DialogResponse InputDialogOnMouseUp(InputDialogView& view, int x, int y);
DialogResponse InputDialogOnClose(InputDialogView& view);
