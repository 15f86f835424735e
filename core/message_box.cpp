// ShowMessageBoxF: the plain system-modal message box without owner window, used wherever a
// failure has no numbered error text.
#include "core/errors.h"
#include "platform/dialogs.h"

namespace {

bool g_messageBoxesLogged = false;

}  // namespace

void SetMessageBoxesLogged(bool on) { g_messageBoxesLogged = on; }

void ShowMessageBoxArgs(const char* caption, const char* format, const FormatArg* args, size_t count)
{
    // A buffer of 1024 bytes: longer output is cut.
    std::string text = FormatWithArgs(format, args, args ? count : 0, ERROR_BUFFER_BYTES - 1);
    if (g_messageBoxesLogged) WriteMessageLine(text.c_str());
    // No icon (MB_SYSTEMMODAL alone); caption NULL gives the platform's default caption. The platform
    // box is modal to the whole program and has no owner window.
    DialogMessageBox(caption, text.c_str(), DIALOG_OK, DIALOG_ICON_NONE);
}
