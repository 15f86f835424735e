// The clipboard commands (slots 5 and 6) and the CSV commands (slots 7 and 8).
#pragma once
#include <cstdint>

enum : uint8_t {
    SLOT_CLIPBOARD_COPY = 5,
    SLOT_CLIPBOARD_PASTE = 6,
    SLOT_CSV_LOAD = 7,
    SLOT_CSV_COUNT = 8,
};

// The clipboard paste keeps at most this many bytes of the clipboard's text.
constexpr size_t CLIPBOARD_PASTE_BYTES = 1024;

// Puts the text of id 1 on the clipboard (ids 0 and 1 must be given).
int CmdClipboardCopy();
// Stores the clipboard's text, cut to 1024 bytes without splitting a character and with every byte below
// 0x20 dropped, into the variable of id 1 (id 0 must be given); -1 without a report when there is none.
int CmdClipboardPaste();
// Splits the CSV file of id 0 into the elements of the text array of id 1, from index 0.
int CmdCsvLoad();
// Stores how many elements the CSV file of id 0 has into the integer variable of id 2 (id 1 must be given).
int CmdCsvCount();
