// Draws the text-input dialog into an image: the dialog's grey, the prompt's lines centred in its band,
// the field (white, bordered, its text scrolled sideways, the caret while it has the focus, what an input
// method composes underlined at the caret) and the OK button. Internal to platform/.
#pragma once
#include "backing_image.h"
#include "input_dialog_view.h"

void InputDialogDraw(const InputDialogView& view, BackingImage& image);
