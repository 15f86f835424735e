// The dialog command of the scripts (slot 10): a message box with its buttons, default button and icon,
// or the one-line text-input dialog, the pressed button and the typed text stored into variables.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/input_dialog.h"

constexpr uint8_t SLOT_DIALOG_BOX = 10;
// The input dialog's result buffer: its text with the NUL.
constexpr size_t INPUT_DIALOG_RESULT_BYTES = 4096;

// What the input dialog shows, set just before it runs.
extern const char* g_inputDialogCaption;
extern const char* g_inputDialogPrompt;
extern const char* g_inputDialogDefault;
extern int32_t g_inputDialogLimit;  // bytes; 0 or less: no limit but the buffer's
// The typed text: a buffer of INPUT_DIALOG_RESULT_BYTES made for one dialog and freed after it.
extern std::unique_ptr<char[]> g_inputDialogResult;

int CmdDialogBox();

// The input dialog's procedure: at its start it fills the dialog's description from the globals above;
// at OK it copies the typed text into g_inputDialogResult, at most INPUT_DIALOG_RESULT_BYTES - 1 bytes and
// never half a character. Answers 0.
enum InputDialogCommand { INPUT_DIALOG_INIT = 0, INPUT_DIALOG_OK = 1 };
int InputDialogProc(InputDialogCommand command, InputDialogDesc* desc, const char* typed);
