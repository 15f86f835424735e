// The template dialogs headless: recorded with their texts; the choice answers as scripted, the note
// closes on the virtual clock.
#include <string>

#include "../clock.h"
#include "../template_dialog_layout.h"
#include "../text.h"
#include "dialog_record.h"

int HeadlessShowChoices(const ChoiceDialogDesc& desc)
{
    HeadlessDialogRecord record{};
    record.kind = HEADLESS_CHOICE_DIALOG;
    record.hasCaption = desc.caption != nullptr;
    record.caption = TextCp932ToUtf8(desc.caption ? desc.caption : "");
    for (const ChoiceButtonDesc& b : desc.buttons) {
        // The separator goes in only once some text is there, so labels "A" and "B" give "A\nB"
        // with no leading or trailing newline.
        if (!record.rawText.empty()) record.rawText += "\n";
        record.rawText += b.label ? b.label : "";
    }
    record.text = TextCp932ToUtf8(record.rawText);
    // With no buttons there is no first element to read, so closeAnswer is passed on instead.
    return HeadlessRecordDialog(record, desc.buttons.empty() ? desc.closeAnswer : desc.buttons[0].answer);
}

void HeadlessShowNote(const NoteDialogDesc& desc)
{
    // The sleep comes first, so the note is recorded only after closeAfterMs has been spent.
    ClockSleep(desc.closeAfterMs);
    HeadlessDialogRecord record{};
    record.kind = HEADLESS_NOTE_DIALOG;
    record.rawText = desc.text ? desc.text : "";
    record.text = TextCp932ToUtf8(record.rawText);
    HeadlessRecordDialog(record, DIALOG_ANSWER_OK);
}
