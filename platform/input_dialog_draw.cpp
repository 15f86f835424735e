#include "input_dialog_draw.h"

#include "dialog_draw.h"
#include "fonts.h"
#include "image_draw.h"
#include "text.h"

namespace {

constexpr uint32_t COLOR_FACE = 0xF0F0F0;
constexpr uint32_t COLOR_WINDOW = 0xFFFFFF;
constexpr uint32_t COLOR_TEXT = 0x000000;
constexpr uint32_t COLOR_FIELD_BORDER = 0x7A7A7A;
constexpr uint32_t COLOR_FIELD_FOCUS = 0x0078D7;

void DrawPrompt(const InputDialogView& view, BackingImage& image)
{
    const DialogView& d = view.dialog;
    const DialogRect& band = view.promptRect;
    for (size_t k = 0; k < view.prompt.size(); k++) {
        const int top = band.y + int(k) * d.metrics.lineHeight;
        if (top >= band.y + band.h) break;
        const int width = FontMeasure(d.face, d.pixelSize, view.prompt[k]);
        DrawText(image, d.face, d.pixelSize, view.prompt[k], band.x + (band.w - width) / 2, top + d.metrics.ascent,
                 band, COLOR_TEXT);
    }
}

void DrawField(const InputDialogView& view, BackingImage& image)
{
    const DialogView& d = view.dialog;
    DrawFill(image, view.fieldRect, COLOR_WINDOW);
    DrawFrame(image, view.fieldRect, view.fieldFocused ? COLOR_FIELD_FOCUS : COLOR_FIELD_BORDER);
    const DialogRect inner = InputDialogFieldText(view);
    const int baseline = inner.y + (inner.h - d.metrics.ascent - d.metrics.descent) / 2 + d.metrics.ascent;
    const int x = inner.x - view.field.scrollX;
    DrawText(image, d.face, d.pixelSize, InputDialogFieldShown(view), x, baseline, inner, COLOR_TEXT);
    const int caretX = x + InputDialogCaretX(view);
    if (!view.composition.empty()) {
        const int width = FontMeasure(d.face, d.pixelSize, view.composition);
        DrawFill(image, DrawIntersect({caretX - width, baseline + 1, width, 1}, inner), COLOR_TEXT);
    }
    if (view.fieldFocused)
        DrawFill(image, DrawIntersect({caretX, baseline - d.metrics.ascent, 1, d.metrics.ascent + d.metrics.descent},
                                      inner), COLOR_TEXT);
}

}  // namespace

void InputDialogDraw(const InputDialogView& view, BackingImage& image)
{
    const DialogView& d = view.dialog;
    BackingResize(image, d.width, d.height);
    DrawFill(image, {0, 0, d.width, d.height}, COLOR_FACE);
    DrawPrompt(view, image);
    DrawField(view, image);
    DialogDrawButtons(d, image);
}
