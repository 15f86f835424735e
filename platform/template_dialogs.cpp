// The template dialogs: laid out here, shown by the backend (sdl: our own window; headless: recorded).
#include "template_dialogs.h"

#include "fonts.h"
#include "platform.h"
#include "sync.h"
#include "template_dialog_layout.h"
#include "text.h"

namespace {

constexpr int TEMPLATE_POINTS = 9;

// The position and the size are converted separately, each axis with its own base unit.
DialogRect PixelRect(const DialogUnitRect& r, DialogBaseUnits base)
{
    return {DialogUnitsToPixelsX(r.x, base), DialogUnitsToPixelsY(r.y, base), DialogUnitsToPixelsX(r.w, base),
            DialogUnitsToPixelsY(r.h, base)};
}

// Expects a freshly reset view: pixelSize is read here but not set, so it comes from the defaults
// of DialogView.
void StartTemplateView(DialogView& view, int width, int height, int face)
{
    const DialogBaseUnits base = DialogBaseUnitsForPoints(TEMPLATE_POINTS);
    view.width = DialogUnitsToPixelsX(width, base);
    view.height = DialogUnitsToPixelsY(height, base);
    view.face = face;
    // Without a usable face the metrics are made up from the pixel size: 12 would give 10, 2 and
    // 12.
    if (face == 0 || FontGetMetrics(face, view.pixelSize, &view.metrics) != 0)
        view.metrics = {view.pixelSize - 2, 2, view.pixelSize};
}

}  // namespace

void DialogLayoutChoices(DialogView& view, const ChoiceDialogDesc& desc, int face)
{
    // The reset must come first, or the buttons of an earlier layout would stay in the list ahead
    // of the new ones.
    view = DialogView{};
    StartTemplateView(view, desc.width, desc.height, face);
    const DialogBaseUnits base = DialogBaseUnitsForPoints(TEMPLATE_POINTS);
    view.picture = desc.picture;
    view.pictureWidth = desc.pictureWidth;
    view.pictureHeight = desc.pictureHeight;
    view.pictureRect = PixelRect(desc.pictureRect, base);
    for (const ChoiceButtonDesc& b : desc.buttons) {
        DialogButton button;
        button.label = TextCp932ToUtf8(b.label ? b.label : "");
        button.rect = PixelRect(b.rect, base);
        button.id = b.answer;
        view.buttons.push_back(button);
        // When several buttons carry the escape answer the last one wins; when none does,
        // cancelButton keeps its default.
        if (b.answer == desc.escapeAnswer) view.cancelButton = int(view.buttons.size() - 1);
    }
    // -1 stands for no button, as index 0 would point past an empty list.
    view.defaultButton = view.buttons.empty() ? -1 : 0;
    view.focusButton = view.defaultButton;
    view.closeAnswer = desc.closeAnswer;
}

void DialogLayoutNote(DialogView& view, const NoteDialogDesc& desc, int face)
{
    view = DialogView{};
    StartTemplateView(view, desc.width, desc.height, face);
    view.textRect = PixelRect(desc.textRect, DialogBaseUnitsForPoints(TEMPLATE_POINTS));
    // The text goes in as a single line; it is not split here.
    view.lines = {TextCp932ToUtf8(desc.text ? desc.text : "")};
    view.captionless = true;
    view.closeAfterMs = desc.closeAfterMs;
}

namespace {

// Carries the description in and the answer out through the one untyped pointer that
// RunOnMainThread passes on.
struct ChoiceCall {
    const ChoiceDialogDesc* desc;
    int answer;
};

void RunChoices(void* ctx)
{
    auto* call = static_cast<ChoiceCall*>(ctx);
    call->answer = PlatformGetBackend() == PLATFORM_HEADLESS ? HeadlessShowChoices(*call->desc) : SdlShowChoices(*call->desc);
}

void RunNote(void* ctx)
{
    const auto* desc = static_cast<const NoteDialogDesc*>(ctx);
    if (PlatformGetBackend() == PLATFORM_HEADLESS) HeadlessShowNote(*desc);
    else SdlShowNote(*desc);
}

}  // namespace

int DialogShowChoices(const ChoiceDialogDesc& desc)
{
    // The call lives on this stack and its answer is read right after, so RunOnMainThread must not
    // return before RunChoices is done. The answer starts as closeAnswer, which stands until a
    // backend gives another.
    ChoiceCall call{&desc, desc.closeAnswer};
    RunOnMainThread(RunChoices, &call);
    return call.answer;
}

int DialogShowNote(const NoteDialogDesc& desc)
{
    // The cast only fits the untyped parameter; RunNote turns the pointer back to const and does
    // not write through it.
    RunOnMainThread(RunNote, const_cast<NoteDialogDesc*>(&desc));
    return DIALOG_ANSWER_OK;
}
