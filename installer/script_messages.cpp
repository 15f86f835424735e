#include "installer/script_messages.h"

#include "platform/dialogs.h"

// The platform's boxes are modal to the whole program, so the owner window only says that one exists.
void ShowInstallerError(int, const char* caption, const char* text)
{
    DialogMessageBox(caption, text, DIALOG_OK, DIALOG_ICON_ERROR);
}
