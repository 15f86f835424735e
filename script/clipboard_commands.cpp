// The clipboard commands: a text of the script onto the system clipboard, and the clipboard's text into a
// string variable.
#include <string>

#include "core/sjis.h"
#include "platform/system.h"
#include "script/arg_access.h"
#include "script/text_commands.h"
#include "script/variables.h"

// Moves text between the script and the system clipboard. Copying hands the argument's text
// straight to the system, while pasting filters the clipboard's text byte by byte before storing
// it in the target variable. Both do nothing and return 0 when a needed argument is not given.
int CmdClipboardCopy()
{
    if (FetchCommandArgs(SLOT_CLIPBOARD_COPY) != 0) return -1;
    if (!ArgGiven(0) || !ArgGiven(1)) return 0;
    SystemClipboardSetText(ArgText(1));
    return 0;
}

int CmdClipboardPaste()
{
    if (FetchCommandArgs(SLOT_CLIPBOARD_PASTE) != 0) return -1;
    if (!ArgGiven(0)) return 0;
    std::string text;
    if (SystemClipboardGetText(&text) != 1) return -1;
    std::string kept;
    // The limit counts bytes read, including dropped ones. Bytes below 0x20, such as tabs and line
    // breaks, are left out, and a two-byte character cut by the limit or the text's end is dropped
    // whole.
    for (size_t i = 0; i < text.size() && i < CLIPBOARD_PASTE_BYTES; i++) {
        if (IsSjisLeadByte(text[i])) {
            if (i + 1 >= text.size() || i + 1 >= CLIPBOARD_PASTE_BYTES) break;
            kept.append(text, i, 2);
            i++;
        } else if (static_cast<unsigned char>(text[i]) >= 0x20) {
            kept += text[i];
        }
    }
    SetVarElementString(ArgVarId(1), ArgVarElement(1), kept.c_str());
    return 0;
}
