// The template dialogs in the sdl backend: our own dialog windows, drawn with the dialogs' face.
#include <string>

#include "../fonts.h"
#include "../template_dialog_layout.h"
#include "../text.h"
#include "sdl_internal.h"

int SdlShowChoices(const ChoiceDialogDesc& desc)
{
    DialogView view;
    DialogLayoutChoices(view, desc, FontUiFace());
    int answer = SdlRunDialogView(view, TextCp932ToUtf8(desc.caption ? desc.caption : ""));
    return answer >= 0 ? answer : desc.closeAnswer;
}

void SdlShowNote(const NoteDialogDesc& desc)
{
    DialogView view;
    DialogLayoutNote(view, desc, FontUiFace());
    SdlRunDialogView(view, "");
}
