// How our own dialogs answer the keyboard and the mouse, free of any window system: focus, default and
// cancel buttons, mnemonics, pushing buttons with the mouse, and scrolling the error dialog's text.
// Internal to platform/.
#pragma once
#include "dialog_layout.h"

enum DialogKey {
    DIALOG_KEY_OTHER = 0,
    DIALOG_KEY_ENTER,
    DIALOG_KEY_ESCAPE,
    DIALOG_KEY_TAB,
    DIALOG_KEY_SPACE,
    DIALOG_KEY_LEFT,
    DIALOG_KEY_RIGHT,
    DIALOG_KEY_UP,
    DIALOG_KEY_DOWN,
    DIALOG_KEY_PAGE_UP,
    DIALOG_KEY_PAGE_DOWN,
    DIALOG_KEY_HOME,
    DIALOG_KEY_END,
    DIALOG_KEY_CHARACTER,  // a letter or digit key: ch
    DIALOG_KEY_BACKSPACE,  // the text-input dialog's field
    DIALOG_KEY_DELETE,
};

struct DialogKeyInput {
    DialogKey key = DIALOG_KEY_OTHER;
    char ch = 0;  // upper-case ASCII letter or digit, for DIALOG_KEY_CHARACTER
    bool shift = false, ctrl = false, alt = false;
    bool repeat = false;  // the key is held and repeats
};

// What an input asks of the dialog's loop.
struct DialogResponse {
    bool redraw = false;
    int pressed = -1;  // the button that was pressed (an index into the buttons), -1 for none
    int answer = -1;   // 0 or more: the dialog ends with this answer, no button pressed
};

// Enter presses the focused button (else the default one), Escape the cancel button; Tab and Shift+Tab move
// the focus across the enabled buttons, and so do the arrows in a box without a text field; a mnemonic
// (with or without Alt) presses its button; Space presses the focused button when it comes up again. In the
// text field Up, Down, Page Up, Page Down, Home and End scroll. A held key repeats only the scrolling.
DialogResponse DialogOnKeyDown(DialogView& view, const DialogKeyInput& key);
DialogResponse DialogOnKeyUp(DialogView& view, const DialogKeyInput& key);

// A button is pressed when the left button goes down and comes up on it; it shows pushed in only while the
// pointer is over it. On the scroll bar: the arrows step a line, the track above or below the thumb a page,
// and the thumb follows the pointer while held.
DialogResponse DialogOnMouseDown(DialogView& view, int x, int y);
DialogResponse DialogOnMouseMove(DialogView& view, int x, int y);
DialogResponse DialogOnMouseUp(DialogView& view, int x, int y);
// Notches of the wheel, positive away from the user: three lines each, up.
DialogResponse DialogOnWheel(DialogView& view, int notches);
// The window's close button: answers the view's closeAnswer where it has one, else presses the cancel
// button where there is one.
DialogResponse DialogOnClose(DialogView& view);
// The answer a dialog ends with when the program is asked to end (an end signal): what its close button
// answers; for a dialog its close button cannot end, its last button's (the error dialog's quit, the
// text-input dialog's OK). -1 for a dialog without buttons.
int DialogEndAnswer(const DialogView& view);
