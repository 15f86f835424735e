/*
 * Paints the text-input dialog from its view, back to front: background, prompt, field, then
 * buttons. The view is only read. The field's text area and the caret's place come from the same
 * functions that the scrolling uses, so the two agree.
 */
#include "input_dialog_draw.h"

#include "dialog_colors.h"
#include "dialog_draw.h"
#include "fonts.h"
#include "image_draw.h"
#include "text.h"

namespace {

void DrawPrompt(const InputDialogView& view, BackingImage& image)
{
    const DialogView& d = view.dialog;
    const DialogRect& band = view.promptRect;
    for (size_t k = 0; k < view.prompt.size(); k++) {
        const int top = band.y + int(k) * d.metrics.lineHeight;
        // A line that starts inside the band is drawn and cut at its edge: with a band 40 high and
        // lines of 18, the third starts at 36 and shows 4 pixels, the fourth is left out.
        if (top >= band.y + band.h) break;
        const int width = FontMeasure(d.face, d.pixelSize, view.prompt[k]);
        DrawText(image, d.face, d.pixelSize, view.prompt[k], band.x + (band.w - width) / 2, top + d.metrics.ascent,
                 band, DIALOG_COLOR_TEXT);
    }
}

void DrawField(const InputDialogView& view, BackingImage& image)
{
    const DialogView& d = view.dialog;
    DrawFill(image, view.fieldRect, DIALOG_COLOR_WINDOW);
    DrawFrame(image, view.fieldRect, view.fieldFocused ? DIALOG_COLOR_ACCENT : DIALOG_COLOR_FIELD_BORDER);
    const DialogRect inner = InputDialogFieldText(view);
    // Centres ascent plus descent in the field: height 20, ascent 10 and descent 3 put the
    // baseline 3 + 10 = 13 below the top.
    const int baseline = inner.y + (inner.h - d.metrics.ascent - d.metrics.descent) / 2 + d.metrics.ascent;
    const int x = inner.x - view.field.scrollX;
    DrawText(image, d.face, d.pixelSize, InputDialogFieldShown(view), x, baseline, inner, DIALOG_COLOR_TEXT);
    const int caretX = x + InputDialogCaretX(view);
    if (!view.composition.empty()) {
        const int width = FontMeasure(d.face, d.pixelSize, view.composition);
        // The caret stands after the composed text, so the underline runs back from it.
        DrawFill(image, DrawIntersect({caretX - width, baseline + 1, width, 1}, inner), DIALOG_COLOR_TEXT);
    }
    if (view.fieldFocused)
        DrawFill(image, DrawIntersect({caretX, baseline - d.metrics.ascent, 1, d.metrics.ascent + d.metrics.descent},
                                      inner), DIALOG_COLOR_TEXT);
}

}  // namespace

void InputDialogDraw(const InputDialogView& view, BackingImage& image)
{
    const DialogView& d = view.dialog;
    BackingResize(image, d.width, d.height);
    DrawFill(image, {0, 0, d.width, d.height}, DIALOG_COLOR_FACE);
    DrawPrompt(view, image);
    DrawField(view, image);
    DialogDrawButtons(d, image);
}
