// The text-input dialog: a caption, a centred prompt, a one-line field holding a default text and an OK
// button that is the default. Only OK ends it: Escape and the window's close button do nothing. Texts are
// Shift-JIS (CP932); what is typed is taken in its CP932 form, a character without one is not taken, and
// the field holds at most `limit` bytes (0 or less: 4095), never half a character. Shown by the main
// thread; a caller on another thread waits.
#pragma once
#include <string>

struct InputDialogDesc {
    const char* caption = nullptr;      // CP932, NULL for none
    const char* prompt = nullptr;       // CP932
    const char* defaultText = nullptr;  // CP932
    int limit = 0;                      // bytes, 0 or less for 4095
};

// 1 with the field's text (CP932) in `result` when OK was pressed; -1 when the dialog's window cannot be
// made (`result` is then left as it is).
int DialogInputText(const InputDialogDesc& desc, std::string& result);
