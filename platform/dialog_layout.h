// The layout and state of our own dialogs (the message box and the error dialog), free of any window system:
// where the text, the icon and the buttons go, how the text wraps and scrolls, and what the buttons say.
// Texts here are UTF-8. Internal to platform/.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs.h"
#include "fonts.h"

// The dialogs' text: 9 points at 96 dots an inch.
constexpr int DIALOG_TEXT_PIXELS = 12;

// Dialog templates measure in dialog units: a quarter of the font's average character width across, an
// eighth of its height down. The dialogs' Japanese face sets its half-width characters at half the height,
// so a font of `points` (at 96 dots an inch) is MulDiv(points, 96, 72) pixels high and half that, rounded
// down, wide: 9 points give 6 x 12 (1.5 pixels a unit both ways), 10 points 6 x 13.
struct DialogBaseUnits {
    int x = 0, y = 0;
};
DialogBaseUnits DialogBaseUnitsForPoints(int points);
// Dialog units to pixels, rounded half away from zero as MulDiv rounds.
int DialogUnitsToPixelsX(int units, DialogBaseUnits base);
int DialogUnitsToPixelsY(int units, DialogBaseUnits base);

struct DialogRect {
    int x = 0, y = 0, w = 0, h = 0;
};
bool DialogRectHas(const DialogRect& r, int x, int y);

struct DialogButton {
    std::string label;  // '&' marks the next character as the mnemonic; "&&" is a plain '&'
    DialogRect rect;
    int id = 0;         // what pressing it answers
    bool enabled = true;
};

struct DialogView {
    int width = 0, height = 0;  // the client area
    int face = 0;               // 0: no font, nothing of the text is drawn
    int pixelSize = DIALOG_TEXT_PIXELS;
    FontMetrics metrics{0, 0, 1};

    DialogIcon icon = DIALOG_ICON_NONE;
    DialogRect iconRect;
    DialogRect buttonStrip;   // the message box's band behind its buttons; empty for none
    DialogRect textRect;      // the message box: where the lines stand; the error dialog: its text field
    bool textField = false;   // a bordered read-only field with a vertical scroll bar
    std::vector<std::string> lines;
    int scrollTop = 0;        // the first line the field shows

    std::vector<DialogButton> buttons;
    int defaultButton = -1;   // indexes into buttons, -1 for none
    int cancelButton = -1;    // what Escape and the window's close button press; -1: they do nothing
    int closeAnswer = -1;     // 0 or more: the window's close button answers this and presses no button

    // A picture shown at its own size (B, G, R, X rows), its top left at the rectangle's.
    std::vector<uint8_t> picture;
    int pictureWidth = 0, pictureHeight = 0;
    DialogRect pictureRect;
    bool captionless = false;   // a window without caption or frame
    uint32_t closeAfterMs = 0;  // the dialog closes itself this long after it opened, answering OK; 0 never

    // What the user is doing.
    int focusButton = -1;
    int pressedButton = -1;   // shown pushed in
    int captureButton = -1;   // the mouse went down on it and is still held
    bool spaceHeld = false;   // Space went down on the focused button
    int thumbGrab = -1;       // while the scroll thumb is dragged: the pointer's offset into it
};

// A message box's buttons, in order, as a Japanese system labels them: `label` with its mnemonic for our
// own box, `plainLabel` for a box that shows no mnemonics. Enter presses the default button; Escape and the
// window's close button press the cancel button.
enum MessageButtonRole { MESSAGE_BUTTON_DEFAULT = 1, MESSAGE_BUTTON_CANCEL = 2 };
struct MessageButton {
    const char* label;
    const char* plainLabel;
    int answer;  // DIALOG_ANSWER_*
    int roles;   // MessageButtonRole bits
};
struct MessageButtonList {
    const MessageButton* buttons;
    int count;
};
// The buttons of a message box of `buttons`; an OK box for a value it does not know.
MessageButtonList DialogMessageButtons(DialogButtons buttons);

// Message box buttons answer DIALOG_ANSWER_*; the error dialog's these.
enum ErrorDialogButtonId { ERROR_BUTTON_EDIT = 1, ERROR_BUTTON_QUIT = 2 };

// Lays a message box out. The text wraps at about 5/8 of the screen's width, and the box never grows past
// the screen (the text is cut instead).
void DialogLayoutMessageBox(DialogView& view, int face, std::string_view text, DialogButtons buttons,
                            DialogIcon icon, int screenWidth, int screenHeight);
// Lays the error dialog out on its fixed grid, the text wrapped to the field.
void DialogLayoutError(DialogView& view, int face, std::string_view text, ErrorEditButton edit,
                       std::string_view editLabel, std::string_view quitLabel);

// Splits at "\r\n" and "\n" (a lone '\r' is dropped, a tab becomes four spaces) and wraps each line to
// `width` pixels: after a space or beside a Japanese character where it can, inside a word where it must.
std::vector<std::string> DialogWrapText(int face, int pixelSize, std::string_view text, int width);

// The text field, where its lines stand: inside the border, left of the scroll bar.
DialogRect DialogFieldLines(const DialogView& view);
// Whole lines the field shows at once (at least 1).
int DialogVisibleLines(const DialogView& view);
// The largest scrollTop: 0 when everything fits.
int DialogScrollRange(const DialogView& view);
// Sets scrollTop, kept within 0 and the range. True when it changed.
bool DialogScrollTo(DialogView& view, int top);

struct DialogScrollBar {
    DialogRect bar, up, down, track, thumb;
    bool hasThumb = false;  // false when nothing scrolls
};
DialogScrollBar DialogScrollBarOf(const DialogView& view);

// A label as shown: without its '&'s, and where the mnemonic character stands in that text.
struct DialogLabel {
    std::string shown;
    size_t mnemonicBegin = std::string::npos, mnemonicEnd = std::string::npos;
};
DialogLabel DialogParseLabel(std::string_view label);
// The mnemonic as an upper-case ASCII letter or digit; 0 when the label has none of those.
char DialogMnemonic(std::string_view label);
