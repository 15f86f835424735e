// The layout of the template dialogs (template_dialogs.h) as our own dialogs' view, and how each backend
// shows them. Internal to platform/.
#pragma once
#include "dialog_layout.h"
#include "template_dialogs.h"

// Sizes and rectangles from dialog units of the 9-point font; the choice dialog's first button is the
// default and focused, its Esc answer's button the cancel button; the note has no caption and closes itself.
void DialogLayoutChoices(DialogView& view, const ChoiceDialogDesc& desc, int face);
void DialogLayoutNote(DialogView& view, const NoteDialogDesc& desc, int face);

// The backends' forms, called on the main thread.
int HeadlessShowChoices(const ChoiceDialogDesc& desc);
void HeadlessShowNote(const NoteDialogDesc& desc);
int SdlShowChoices(const ChoiceDialogDesc& desc);
void SdlShowNote(const NoteDialogDesc& desc);
