// The error dialog: shown once per run through the platform's error dialog, which
// closes only by its quit button (never by the window manager) and runs the edit button's handler with
// the dialog kept open.
#include <string>

#include "core/config.h"
#include "core/errors.h"
#include "core/sjis.h"
#include "platform/dialogs.h"

namespace {

// The work buffer: 2048 bytes with the NUL.
constexpr size_t CRLF_BUFFER_BYTES = 2048;

// The dialog's text after SetDialogTextCrLf; it lives while the dialog is shown.
std::string g_errorDialogCrLf;

void OnEditPressed(void*) { ErrorDialogProc(ERROR_DIALOG_EDIT, nullptr); }

ErrorDialogShellCalls g_errorDialogShellCalls;

}  // namespace

void SetErrorDialogShellCalls(const ErrorDialogShellCalls& calls) { g_errorDialogShellCalls = calls; }

std::string SetDialogTextCrLf(const char* text)
{
    std::string out;
    if (!text) return out;
    const size_t limit = CRLF_BUFFER_BYTES - 1;
    for (size_t i = 0; text[i];) {
        if (text[i] == '\n') {
            if (out.size() + 2 > limit) break;
            out += "\r\n";
            i++;
        } else if (IsSjisLeadByte(text[i]) && static_cast<unsigned char>(text[i + 1]) >= 0x40) {
            if (out.size() + 2 > limit) break;
            out.append(text + i, 2);
            i += 2;
        } else {
            if (out.size() + 1 > limit) break;
            out += text[i++];
        }
    }
    return out;
}

int ErrorDialogProc(ErrorDialogCommand command, ErrorDialogDesc* desc)
{
    switch (command) {
    case ERROR_DIALOG_INIT: {
        if (!desc) return 0;
        g_errorDialogCrLf = SetDialogTextCrLf(g_errorDialogText ? g_errorDialogText : "");
        desc->title = g_errorDialogTitle;
        desc->text = g_errorDialogCrLf.c_str();
        // Debug features on: the edit button is the default with the focus when there is a file to open,
        // else disabled (the quit button takes the default); off: no edit button at all.
        if (g_debugFeatures == 1) desc->editButton = g_errorFile ? ERROR_EDIT_ENABLED : ERROR_EDIT_DISABLED;
        else desc->editButton = ERROR_EDIT_ABSENT;
        desc->editLabel = "編集(&E)";
        desc->quitLabel = "終了(&X)";
        desc->onEdit = OnEditPressed;
        desc->ctx = nullptr;
        return 0;
    }
    case ERROR_DIALOG_EDIT:
        // The dialog stays open; nothing is reported when the file cannot be opened.
        if (g_errorDialogShellCalls.openInEditor) g_errorDialogShellCalls.openInEditor();
        return 0;
    case ERROR_DIALOG_QUIT: return ERROR_DIALOG_QUIT;
    }
    return 0;
}

void ShowErrorDialog(const char* text)
{
    // Only the first report of a run is shown; the flag is never cleared.
    if (g_errorShown) return;
    g_errorShown = 1;
    if (g_errorDialogShellCalls.showCursor) g_errorDialogShellCalls.showCursor();
    g_errorDialogText = text;
    ErrorDialogDesc desc{};
    ErrorDialogProc(ERROR_DIALOG_INIT, &desc);
    DialogShowError(desc);
}
