// Two dialogs laid out from a template in dialog units of the dialogs' 9-point font: a choice dialog (a
// caption, a picture and push buttons, each answering its number) and a note without caption that closes
// itself. Both are centred on the screen and modal. Texts are Shift-JIS (CP932). headless: the choice
// takes the next scripted answer (the first button's without one) and the note closes on the virtual clock;
// both are recorded with their texts.
#pragma once
#include <cstdint>
#include <vector>

struct DialogUnitRect {
    int x = 0, y = 0, w = 0, h = 0;
};

struct ChoiceButtonDesc {
    const char* label;  // Shift-JIS
    DialogUnitRect rect;
    int answer;
};

struct ChoiceDialogDesc {
    const char* caption = "";  // Shift-JIS
    int width = 0, height = 0;   // the client area, dialog units
    // A picture shown at its own size at the rectangle's top left: B, G, R, X rows; none when empty.
    std::vector<uint8_t> picture;
    int pictureWidth = 0, pictureHeight = 0;
    DialogUnitRect pictureRect;
    std::vector<ChoiceButtonDesc> buttons;
    int escapeAnswer = 0;  // Esc
    int closeAnswer = 0;   // the window's close button
};
// The answer of the button pressed, escapeAnswer for Esc, closeAnswer when the window is closed.
int DialogShowChoices(const ChoiceDialogDesc& desc);

struct NoteDialogDesc {
    const char* text = "";  // Shift-JIS
    int width = 0, height = 0;  // dialog units
    DialogUnitRect textRect;
    uint32_t closeAfterMs = 0;
};
// Shows the note until it closes itself; DIALOG_ANSWER_OK.
int DialogShowNote(const NoteDialogDesc& desc);
