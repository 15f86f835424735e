// The dialog command: the message box or the text-input dialog, shown with the cursor made visible.
#include "shell/system_dialog.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "common/sjis_lead.h"
#include "platform/dialogs.h"
#include "script/arg_access.h"
#include "script/args.h"
#include "script/variables.h"
#include "shell/cursor.h"

// The command fetches its arguments, then runs the text-input dialog if argument 16 is given and
// the message box otherwise. The input path passes its texts and limit through these globals,
// because InputDialogProc has no parameters for them. It is called once before the dialog to fill
// the description and once after it to copy the typed text, so the result buffer must exist by
// then. Both paths write results only to the variables the script gave.
const char* g_inputDialogCaption = nullptr;
const char* g_inputDialogPrompt = nullptr;
const char* g_inputDialogDefault = nullptr;
int32_t g_inputDialogLimit = 0;
std::unique_ptr<char[]> g_inputDialogResult;

namespace {

// Arguments 13 to 16 are only tested for being given; their values are not read.
enum DialogArg {
    ARG_CAPTION = 0,
    ARG_MESSAGE = 1,
    ARG_DEFAULT_TEXT = 9,
    ARG_TYPED_OUT = 10,
    ARG_BUTTON_OUT = 11,
    ARG_OK_CANCEL = 13,
    ARG_YES_NO = 14,
    ARG_YES_NO_CANCEL = 15,
    ARG_INPUT = 16,
    ARG_LIMIT = 17,
    ARG_DEFAULT_BUTTON = 18,
    ARG_ICON = 19,
};

// Later ids win: 15 over 14 over 13; none: OK only.
DialogButtons ButtonsAsked()
{
    if (ArgGiven(ARG_YES_NO_CANCEL)) return DIALOG_YES_NO_CANCEL;
    if (ArgGiven(ARG_YES_NO)) return DIALOG_YES_NO;
    if (ArgGiven(ARG_OK_CANCEL)) return DIALOG_OK_CANCEL;
    return DIALOG_OK;
}

int DefaultButtonAsked()
{
    // The range is checked on the 64-bit value before it is narrowed, so 4294967298 gives button
    // 1, not 2.
    const int64_t n = ArgGiven(ARG_DEFAULT_BUTTON) ? ArgInt(ARG_DEFAULT_BUTTON) : 1;
    return n >= 1 && n <= 3 ? int(n) : 1;
}

DialogIcon IconAsked()
{
    const int64_t n = ArgGiven(ARG_ICON) ? ArgInt(ARG_ICON) : 0;
    return n >= 1 && n <= 4 ? DialogIcon(n) : DIALOG_ICON_NONE;
}

// The number a script gets for a pressed button: OK and Yes 1, Cancel 2 beside OK, No 2, Cancel 3 beside No.
int64_t ButtonNumber(DialogButtons buttons, int answer)
{
    const bool yesNo = buttons == DIALOG_YES_NO || buttons == DIALOG_YES_NO_CANCEL;
    switch (answer) {
    case DIALOG_ANSWER_OK:
    case DIALOG_ANSWER_YES: return 1;
    case DIALOG_ANSWER_NO: return 2;
    case DIALOG_ANSWER_CANCEL: return yesNo ? 3 : 2;
    default: return 0;
    }
}

void StoreButton(int64_t number)
{
    if (ArgGiven(ARG_BUTTON_OUT)) SetVarElementInt(ArgVarId(ARG_BUTTON_OUT), ArgVarElement(ARG_BUTTON_OUT), number);
}

int ShowMessageBox(const char* caption, const char* message)
{
    // One button set both shows the box and translates the answer, since Cancel is 2 or 3
    // depending on it.
    const DialogButtons buttons = ButtonsAsked();
    RequestCursorShow();
    const int answer = DialogMessageBox(caption, message, buttons, IconAsked(), DefaultButtonAsked());
    StoreButton(ButtonNumber(buttons, answer));
    return 0;
}

int ShowInputDialog(const char* caption, const char* prompt)
{
    RequestCursorShow();
    g_inputDialogCaption = caption;
    g_inputDialogPrompt = prompt;
    g_inputDialogDefault = ArgText(ARG_DEFAULT_TEXT);
    // Only the low 32 bits are kept: 4294967301 becomes 5, and 2147483648 turns negative, which
    // counts as no limit.
    g_inputDialogLimit = ArgGiven(ARG_LIMIT) ? int32_t(uint32_t(uint64_t(ArgInt(ARG_LIMIT)))) : 0;
    // Made before the dialog runs, and zero-filled, so it already holds an empty string.
    g_inputDialogResult = std::make_unique<char[]>(INPUT_DIALOG_RESULT_BYTES);
    InputDialogDesc desc;
    InputDialogProc(INPUT_DIALOG_INIT, &desc, nullptr);
    std::string typed;
    // A negative answer ends the command before either output variable is written.
    if (DialogInputText(desc, typed) < 0) {
        g_inputDialogResult.reset();
        return -1;
    }
    InputDialogProc(INPUT_DIALOG_OK, nullptr, typed.c_str());
    StoreButton(1);
    // The script gets the buffer's text rather than `typed`, so the cut made at OK applies to it.
    if (ArgGiven(ARG_TYPED_OUT))
        SetVarElementString(ArgVarId(ARG_TYPED_OUT), ArgVarElement(ARG_TYPED_OUT), g_inputDialogResult.get());
    g_inputDialogResult.reset();
    return 0;
}

}  // namespace

int InputDialogProc(InputDialogCommand command, InputDialogDesc* desc, const char* typed)
{
    constexpr int32_t MOST = int32_t(INPUT_DIALOG_RESULT_BYTES - 1);
    switch (command) {
    case INPUT_DIALOG_INIT:
        if (!desc) return 0;
        desc->caption = g_inputDialogCaption;
        desc->prompt = g_inputDialogPrompt;
        desc->defaultText = g_inputDialogDefault;
        // A limit of 20 stays 20 and 5000 becomes 4095, the most the buffer holds beside its NUL.
        desc->limit = g_inputDialogLimit > 0 ? std::min(g_inputDialogLimit, MOST) : 0;
        return 0;
    case INPUT_DIALOG_OK: {
        if (!g_inputDialogResult || !typed) return 0;
        // The length is at most 4095, so the NUL lands inside the buffer even for the longest
        // text.
        const size_t n = SjisFitLength(typed, INPUT_DIALOG_RESULT_BYTES - 1);
        std::memcpy(g_inputDialogResult.get(), typed, n);
        g_inputDialogResult[n] = '\0';
        return 0;
    }
    }
    return 0;
}

int CmdDialogBox()
{
    if (FetchCommandArgs(SLOT_DIALOG_BOX) != 0) return -1;
    const char* caption = ArgText(ARG_CAPTION);
    // Argument 1 is the box's message or the input dialog's prompt.
    const char* message = ArgText(ARG_MESSAGE);
    if (ArgGiven(ARG_INPUT)) return ShowInputDialog(caption, message);
    return ShowMessageBox(caption, message);
}
