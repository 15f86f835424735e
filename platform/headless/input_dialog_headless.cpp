// The headless text-input dialog: the dialog's own model laid out without a font, the queued steps put
// through its field and keys as a user's would be, then OK. Each dialog is noted with its texts, its
// limit and what was typed.
#include <deque>
#include <mutex>
#include <vector>

#include "../input_dialog_view.h"
#include "../text.h"
#include "dialog_notes.h"

namespace {

// Guards the queue and the flag below. HeadlessInputText holds it only while taking its script, so
// layout and steps run unlocked.
std::mutex g_inputDialogMutex;
// One entry for one dialog, the front being the next to be used.
std::deque<std::vector<HeadlessInputStep>> g_inputSteps;
bool g_failNext = false;

// The answer is that of the key's press; what the release returns is dropped.
DialogResponse Key(InputDialogView& view, DialogKey key)
{
    DialogKeyInput in;
    in.key = key;
    DialogResponse r = InputDialogOnKeyDown(view, in);
    InputDialogOnKeyUp(view, in);
    return r;
}

// One step; true when it ended the dialog.
bool RunStep(InputDialogView& view, const HeadlessInputStep& step)
{
    // A pressed value of zero or more means that the step ended the dialog; a negative one leaves
    // it open.
    switch (step.kind) {
    case HEADLESS_INPUT_TYPE: return InputDialogOnText(view, step.text).pressed >= 0;
    case HEADLESS_INPUT_ESCAPE: return Key(view, DIALOG_KEY_ESCAPE).pressed >= 0;
    case HEADLESS_INPUT_BACKSPACE: return Key(view, DIALOG_KEY_BACKSPACE).pressed >= 0;
    case HEADLESS_INPUT_CLOSE: return InputDialogOnClose(view).pressed >= 0;
    }
    return false;
}

}  // namespace

void HeadlessQueueInputDialog(const std::vector<HeadlessInputStep>& steps)
{
    std::lock_guard<std::mutex> lock(g_inputDialogMutex);
    g_inputSteps.push_back(steps);
}

void HeadlessQueueTypedText(const std::string& utf8) { HeadlessQueueInputDialog({{HEADLESS_INPUT_TYPE, utf8}}); }

void HeadlessFailNextInputDialog()
{
    std::lock_guard<std::mutex> lock(g_inputDialogMutex);
    g_failNext = true;
}

// Returns 1 with the field's text in result, or -1 with result left as it was.
int HeadlessInputText(const InputDialogDesc& desc, std::string& result)
{
    std::vector<HeadlessInputStep> steps;
    bool scripted = false, fail = false;
    {
        std::lock_guard<std::mutex> lock(g_inputDialogMutex);
        fail = g_failNext;
        g_failNext = false;
        // A failing dialog takes no entry, so a queued script stays for the dialog after it.
        if (!fail && !g_inputSteps.empty()) {
            // The steps are moved out before the pop destroys the entry that held them.
            steps = std::move(g_inputSteps.front());
            g_inputSteps.pop_front();
            scripted = true;
        }
    }
    HeadlessDialogRecord record{};
    record.kind = HEADLESS_INPUT_DIALOG;
    record.hasCaption = desc.caption != nullptr;
    record.caption = TextCp932ToUtf8(desc.caption ? desc.caption : "");
    record.text = TextCp932ToUtf8(desc.prompt ? desc.prompt : "");
    record.rawText = desc.prompt ? desc.prompt : "";
    record.defaultText = TextCp932ToUtf8(desc.defaultText ? desc.defaultText : "");
    record.limit = desc.limit;
    record.scripted = scripted;
    if (fail) {
        record.answer = -1;
        HeadlessNoteDialog(record);
        return -1;
    }
    InputDialogView view;
    // The prompt goes in as UTF-8, but the default text goes in unconverted, as the caller gave
    // it.
    InputDialogLayout(view, 0, record.text, desc.defaultText ? desc.defaultText : "", desc.limit);
    bool ended = false;
    // Steps left over once one has ended the dialog are skipped, not kept for the next dialog.
    for (const HeadlessInputStep& step : steps)
        if (!ended) ended = RunStep(view, step);
    // Enter is pressed only if no step ended the dialog, as with an empty script.
    if (!ended) Key(view, DIALOG_KEY_ENTER);
    result = view.field.text;
    // The answer is 1 whichever step ended the dialog.
    record.answer = 1;
    record.rawTyped = view.field.text;
    record.typed = TextCp932ToUtf8(view.field.text);
    HeadlessNoteDialog(record);
    return 1;
}
