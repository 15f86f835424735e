// The headless dialogs kept apart from the backend's table: a note of each dialog shown, and the
// text-input dialog. Internal to platform/.
#pragma once
#include <string>

#include "../input_dialog.h"
#include "control.h"

// Adds a dialog to those HeadlessDialogs reports.
void HeadlessNoteDialog(const HeadlessDialogRecord& record);
// The backend's text-input dialog: the next queued steps go through the dialog's field and keys, then OK.
int HeadlessInputText(const InputDialogDesc& desc, std::string& result);
