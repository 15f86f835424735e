/*
 * Keeps the state of the text-input dialog and turns keys, text and mouse events into changes of
 * it. InputDialogLayout comes first: it resets the view, places the controls and fills the field.
 * The handlers then deal with the field themselves and pass what concerns the OK button to the
 * general dialog code. Changes to the field's text or caret are followed by a scroll that keeps
 * the caret visible.
 */
#include "input_dialog_view.h"

#include "fonts.h"
#include "text.h"

namespace {

// The dialog and its controls, in dialog units.
constexpr int DIALOG_W = 155, DIALOG_H = 84;
constexpr DialogRect PROMPT_UNITS{7, 7, 141, 30};
constexpr DialogRect FIELD_UNITS{7, 42, 141, 14};
constexpr DialogRect OK_UNITS{52, 62, 50, 14};
constexpr int OK_ID = 1;

// The field's border and the room between it and the text, in pixels.
constexpr int FIELD_BORDER = 1;
constexpr int FIELD_PAD = 2;

DialogRect Pixels(const DialogRect& units, DialogBaseUnits base)
{
    return {DialogUnitsToPixelsX(units.x, base), DialogUnitsToPixelsY(units.y, base),
            DialogUnitsToPixelsX(units.w, base), DialogUnitsToPixelsY(units.h, base)};
}

void KeepCaretInView(InputDialogView& view)
{
    // Call this after the change, not before: both the caret's place and the room for it are
    // worked out from the view as it stands.
    TextFieldScrollToCaret(view.field, InputDialogCaretX(view), InputDialogFieldText(view).w);
}

DialogResponse Changed(InputDialogView& view, bool changed)
{
    if (!changed) return {};
    KeepCaretInView(view);
    return {true, -1};
}

DialogResponse FocusField(InputDialogView& view, bool onField)
{
    if (view.fieldFocused == onField) return {};
    view.fieldFocused = onField;
    view.dialog.focusButton = onField ? -1 : 0;
    // A half-made press does not outlive the move of the focus, whether it was begun with the
    // mouse or the space bar.
    view.dialog.pressedButton = -1;
    view.dialog.spaceHeld = false;
    return {true, -1};
}

DialogResponse FieldKey(InputDialogView& view, DialogKey key)
{
    switch (key) {
    case DIALOG_KEY_LEFT: return Changed(view, TextFieldLeft(view.field));
    case DIALOG_KEY_RIGHT: return Changed(view, TextFieldRight(view.field));
    case DIALOG_KEY_HOME: return Changed(view, TextFieldHome(view.field));
    case DIALOG_KEY_END: return Changed(view, TextFieldEnd(view.field));
    case DIALOG_KEY_BACKSPACE: return Changed(view, TextFieldBackspace(view.field));
    case DIALOG_KEY_DELETE: return Changed(view, TextFieldDelete(view.field));
    default: return {};
    }
}

// The caret position nearest to a point `x` pixels into the shown text.
size_t CaretAt(const InputDialogView& view, int x)
{
    const std::string& text = view.field.text;
    size_t best = 0;
    for (size_t pos = 0; pos < text.size();) {
        const size_t next = pos + TextFieldCharLength(text, pos);
        // Both edges are measured as prefixes from the start of the text, and the middle between
        // them decides. With characters 10 pixels wide, x = 4 gives position 0, x = 6 the position
        // after the first character, and a point past the last one the end. Stepping by whole
        // characters keeps the caret from splitting a two-byte one.
        const int left = FontMeasure(view.dialog.face, view.dialog.pixelSize, TextCp932ToUtf8(text.substr(0, pos)));
        const int right = FontMeasure(view.dialog.face, view.dialog.pixelSize, TextCp932ToUtf8(text.substr(0, next)));
        if (x < (left + right) / 2) return pos;
        best = next;
        pos = next;
    }
    return best;
}

}  // namespace

void InputDialogLayout(InputDialogView& view, int face, std::string_view prompt, std::string_view defaultText,
                       int limit)
{
    view = InputDialogView{};
    DialogView& d = view.dialog;
    d.face = face;
    d.pixelSize = INPUT_DIALOG_TEXT_PIXELS;
    if (FontGetMetrics(face, d.pixelSize, &d.metrics) != 0) d.metrics = {d.pixelSize - 2, 2, d.pixelSize};
    const DialogBaseUnits base = DialogBaseUnitsForPoints(INPUT_DIALOG_POINTS);
    d.width = DialogUnitsToPixelsX(DIALOG_W, base);
    d.height = DialogUnitsToPixelsY(DIALOG_H, base);
    view.promptRect = Pixels(PROMPT_UNITS, base);
    view.fieldRect = Pixels(FIELD_UNITS, base);
    DialogButton ok;
    ok.label = "OK";
    ok.rect = Pixels(OK_UNITS, base);
    ok.id = OK_ID;
    d.buttons.push_back(ok);
    d.defaultButton = 0;
    // No button stands for cancel, and none has the focus at the start.
    d.cancelButton = -1;
    d.focusButton = -1;
    view.prompt = DialogWrapText(face, d.pixelSize, prompt, view.promptRect.w);
    // A negative limit must not reach the cast, where it would become a huge size, so it is passed
    // as 0.
    TextFieldReset(view.field, defaultText, limit > 0 ? size_t(limit) : 0);
    // Comes last because it needs the face, the field's rectangle and its text set above.
    KeepCaretInView(view);
}

DialogRect InputDialogFieldText(const InputDialogView& view)
{
    const DialogRect& f = view.fieldRect;
    const int inset = FIELD_BORDER + FIELD_PAD;
    // A field of 100 by 20 pixels leaves 94 by 18 for text; one too small for its border and
    // padding gives 0, not a negative size.
    return {f.x + inset, f.y + FIELD_BORDER, f.w > 2 * inset ? f.w - 2 * inset : 0,
            f.h > 2 * FIELD_BORDER ? f.h - 2 * FIELD_BORDER : 0};
}

std::string InputDialogFieldShown(const InputDialogView& view)
{
    const std::string& text = view.field.text;
    // The composition is shown at the caret but is not part of the field's text until it arrives
    // through InputDialogOnText. Cutting at the caret relies on it standing between whole
    // characters.
    return TextCp932ToUtf8(text.substr(0, view.field.caret)) + view.composition +
           TextCp932ToUtf8(text.substr(view.field.caret));
}

int InputDialogCaretX(const InputDialogView& view)
{
    const std::string before = TextCp932ToUtf8(view.field.text.substr(0, view.field.caret)) + view.composition;
    return FontMeasure(view.dialog.face, view.dialog.pixelSize, before);
}

DialogResponse InputDialogOnKeyDown(InputDialogView& view, const DialogKeyInput& key)
{
    if (key.key == DIALOG_KEY_TAB) return FocusField(view, !view.fieldFocused);
    // Tested before the focus, so Escape never reaches the general dialog code, whichever control
    // has the focus.
    if (key.key == DIALOG_KEY_ESCAPE) return {};
    if (!view.fieldFocused) return DialogOnKeyDown(view.dialog, key);
    if (!view.composition.empty()) return {};  // the input method's own keys
    // Enter goes to the dialog even from the field, where defaultButton names OK.
    if (key.key == DIALOG_KEY_ENTER) return DialogOnKeyDown(view.dialog, key);
    return FieldKey(view, key.key);
}

DialogResponse InputDialogOnKeyUp(InputDialogView& view, const DialogKeyInput& key)
{
    return view.fieldFocused ? DialogResponse{} : DialogOnKeyUp(view.dialog, key);
}

DialogResponse InputDialogOnText(InputDialogView& view, std::string_view utf8)
{
    // Arriving text takes the composition's place. It is cleared first, or the caret would be
    // measured with both. This happens without the focus too, hence the non-empty response there.
    view.composition.clear();
    if (!view.fieldFocused) return {true, -1};
    TextFieldType(view.field, utf8);
    KeepCaretInView(view);
    return {true, -1};
}

DialogResponse InputDialogOnComposition(InputDialogView& view, std::string_view utf8)
{
    // An unchanged composition needs no new scroll or drawing.
    if (!view.fieldFocused || view.composition == utf8) return {};
    view.composition = std::string(utf8);
    KeepCaretInView(view);
    return {true, -1};
}

DialogResponse InputDialogOnMouseDown(InputDialogView& view, int x, int y)
{
    if (DialogRectHas(view.fieldRect, x, y)) {
        FocusField(view, true);
        // Turns the window's x into one within the scrolled text: a click at 50 with the text area
        // at 10 and a scroll of 30 is pixel 70 of the text.
        view.field.caret = CaretAt(view, x - InputDialogFieldText(view).x + view.field.scrollX);
        KeepCaretInView(view);
        return {true, -1};
    }
    DialogResponse r = DialogOnMouseDown(view.dialog, x, y);
    // Only a press that captured a button takes the focus from the field; a click on the bare
    // background leaves it there.
    if (view.dialog.captureButton >= 0) view.fieldFocused = false;
    return r;
}

DialogResponse InputDialogOnMouseMove(InputDialogView& view, int x, int y)
{
    return DialogOnMouseMove(view.dialog, x, y);
}

DialogResponse InputDialogOnMouseUp(InputDialogView& view, int x, int y)
{
    return DialogOnMouseUp(view.dialog, x, y);
}

DialogResponse InputDialogOnClose(InputDialogView&) { return {}; }
