// Draws one of our own dialogs, as its layout and state stand, into an image: the text (wrapped lines, or the
// error dialog's bordered field with its scroll bar, scrolled), the icon and the buttons with their mnemonics
// underlined, the focus mark, the button Enter presses outlined and disabled buttons greyed. The window's
// caption is the window's title and is not drawn here. No window system is involved. Internal to platform/.
#pragma once
#include "backing_image.h"
#include "dialog_layout.h"

// Resizes the image to the dialog's client size and draws the whole dialog (bytes B, G, R, 255).
void DialogDraw(const DialogView& view, BackingImage& image);
// Draws the buttons alone, as DialogDraw draws them.
void DialogDrawButtons(const DialogView& view, BackingImage& image);
