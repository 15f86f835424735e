// Modal dialogs: the message box and the engine's error dialog. Texts are Shift-JIS (CP932). A dialog asked
// for on another thread is shown by the main thread while the caller waits.
#pragma once
#include <string>

enum DialogButtons { DIALOG_OK = 0, DIALOG_OK_CANCEL = 1, DIALOG_YES_NO_CANCEL = 3, DIALOG_YES_NO = 4 };
// Icons, numbered as the scripts' dialog command numbers them.
enum DialogIcon { DIALOG_ICON_NONE = 0, DIALOG_ICON_INFORMATION = 1, DIALOG_ICON_QUESTION = 2,
                  DIALOG_ICON_WARNING = 3, DIALOG_ICON_ERROR = 4 };
// Answers, numbered as the system's message box numbers them.
enum DialogAnswer { DIALOG_ANSWER_OK = 1, DIALOG_ANSWER_CANCEL = 2, DIALOG_ANSWER_YES = 6, DIALOG_ANSWER_NO = 7 };

// caption NULL: the default caption "Error". Returns the answer; closing the box answers Cancel where
// there is one, else the only button. `defaultButton` 2 or 3 makes the second or third button the default
// with the focus (Enter presses it); 1, or a number past the box's buttons, the first.
int DialogMessageBox(const char* caption, const char* text, DialogButtons buttons, DialogIcon icon,
                     int defaultButton = 1);
// The index (0-based) of the button that `defaultButton` names in a box of `count` buttons.
int DialogDefaultButtonIndex(int defaultButton, int count);

// The error dialog: a read-only scrollable text with an edit button and a quit button. It closes only by
// its quit button, never by the window manager. The edit button runs onEdit (on the main thread) and the
// dialog stays open.
enum ErrorEditButton { ERROR_EDIT_ABSENT = 0, ERROR_EDIT_DISABLED = 1, ERROR_EDIT_ENABLED = 2 };
struct ErrorDialogDesc {
    const char* title;      // Shift-JIS
    const char* text;       // Shift-JIS, lines separated by "\r\n" or "\n"
    ErrorEditButton editButton;
    const char* editLabel;  // Shift-JIS, with '&' before the mnemonic
    const char* quitLabel;
    void (*onEdit)(void* ctx);
    void* ctx;
};
void DialogShowError(const ErrorDialogDesc& desc);

// The folder chooser, titled `title` (Shift-JIS), starting at the native folder `start`: the desktop's
// chooser program (kdialog first where XDG_CURRENT_DESKTOP names KDE, then zenity), else a small window of
// our own with a one-line field prefilled with the start folder (Enter chooses, Esc cancels); headless, the
// next scripted answer. 1 with the native choice in `chosen`, 0 when cancelled.
int DialogChooseFolder(const char* title, const std::string& start, std::string& chosen);
// The chooser programs alone, each found on PATH and run with an argument vector and waited for: the first
// line of its output is the choice, a nonzero exit status a cancel. 1 chosen, 0 cancelled, -1 when
// neither program could be started.
int DialogRunChooserProgram(const std::string& titleUtf8, const std::string& start, std::string& chosen);
