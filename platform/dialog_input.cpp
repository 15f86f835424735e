/*
 * Turns key and mouse events into changes to a DialogView and reports through a DialogResponse
 * what the caller has to do. Press refuses disabled buttons and ScrollBy refuses views without a
 * text field, so their callers need not check first. Between calls the view remembers an
 * unfinished gesture: a held Space, a button the mouse went down on, or a grabbed scroll thumb. A
 * down handler starts it and the matching up handler ends it, so events must reach the same view
 * in the order they came.
 */
#include "dialog_input.h"

#include <algorithm>

namespace {

constexpr int WHEEL_LINES = 3;

// An index of -1 (no button) fails here, so focusButton or cancelButton can be passed as it
// stands.
bool Usable(const DialogView& view, int button)
{
    return button >= 0 && button < int(view.buttons.size()) && view.buttons[size_t(button)].enabled;
}

DialogResponse Press(DialogView& view, int button)
{
    DialogResponse r;
    if (!Usable(view, button)) return r;
    // Drops a held Space too, so that its release does not press a second time.
    view.pressedButton = -1;
    view.spaceHeld = false;
    r.redraw = true;
    r.pressed = button;
    return r;
}

// Moves the focus to the next enabled button in the step's direction, round the end.
DialogResponse MoveFocus(DialogView& view, int step)
{
    int n = int(view.buttons.size());
    int i = view.focusButton;
    for (int k = 0; k < n; k++) {
        // With three buttons, forward from the last is (2 + 1 + 3) % 3 = 0 and back from the first
        // (0 - 1 + 3) % 3 = 2; adding n keeps the remainder from going negative. Without a focus
        // the search starts at the first button, or at the last when going back.
        i = i < 0 ? (step > 0 ? 0 : n - 1) : (i + step + n) % n;
        if (!Usable(view, i)) continue;
        if (i == view.focusButton) return {};
        view.focusButton = i;
        // A Space held on the old button is given up, so its release presses neither button.
        view.spaceHeld = false;
        view.pressedButton = -1;
        return {true, -1};
    }
    return {};
}

DialogResponse ScrollBy(DialogView& view, int lines)
{
    if (!view.textField) return {};
    return {DialogScrollTo(view, view.scrollTop + lines), -1};
}

DialogResponse PressMnemonic(DialogView& view, char ch)
{
    for (size_t i = 0; i < view.buttons.size(); i++)
        if (view.buttons[i].enabled && DialogMnemonic(view.buttons[i].label) == ch) return Press(view, int(i));
    return {};
}

DialogResponse StartSpace(DialogView& view)
{
    if (!Usable(view, view.focusButton)) return {};
    view.spaceHeld = true;
    view.pressedButton = view.focusButton;
    return {true, -1};
}

DialogResponse ArrowKey(DialogView& view, DialogKey key)
{
    int step = key == DIALOG_KEY_LEFT || key == DIALOG_KEY_UP ? -1 : 1;
    if (view.textField && (key == DIALOG_KEY_UP || key == DIALOG_KEY_DOWN)) return ScrollBy(view, step);
    return MoveFocus(view, step);
}

DialogResponse MouseDownOnScrollBar(DialogView& view, int x, int y)
{
    DialogScrollBar bar = DialogScrollBarOf(view);
    if (!view.textField || !DialogRectHas(bar.bar, x, y)) return {};
    int page = DialogVisibleLines(view);
    if (DialogRectHas(bar.up, x, y)) return ScrollBy(view, -1);
    if (DialogRectHas(bar.down, x, y)) return ScrollBy(view, 1);
    if (!bar.hasThumb) return {};
    if (DialogRectHas(bar.thumb, x, y)) {
        // A press 5 pixels below the thumb's top stores 5, and DragThumb keeps that distance so
        // the thumb does not jump to the pointer. 0 is a valid grab, hence -1 for no drag.
        view.thumbGrab = y - bar.thumb.y;
        return {};
    }
    return ScrollBy(view, y < bar.thumb.y ? -page : page);
}

DialogResponse DragThumb(DialogView& view, int y)
{
    DialogScrollBar bar = DialogScrollBarOf(view);
    if (!bar.hasThumb) return {};
    int span = bar.track.h - bar.thumb.h;
    int at = std::clamp(y - view.thumbGrab - bar.track.y, 0, std::max(span, 0));
    // Rounds to the nearest line: with span 100, range 20 and the thumb at 48, (48 * 20 * 2 + 100)
    // / 200 gives 10, where plain division would give 9.
    int top = span > 0 ? (at * DialogScrollRange(view) * 2 + span) / (span * 2) : 0;
    return {DialogScrollTo(view, top), -1};
}

}  // namespace

DialogResponse DialogOnKeyDown(DialogView& view, const DialogKeyInput& key)
{
    switch (key.key) {
    case DIALOG_KEY_ENTER:
        if (key.repeat) return {};
        return Press(view, Usable(view, view.focusButton) ? view.focusButton : view.defaultButton);
    case DIALOG_KEY_ESCAPE:
        return key.repeat ? DialogResponse{} : Press(view, view.cancelButton);
    case DIALOG_KEY_TAB:
        return MoveFocus(view, key.shift ? -1 : 1);
    case DIALOG_KEY_SPACE:
        return key.repeat ? DialogResponse{} : StartSpace(view);
    case DIALOG_KEY_LEFT:
    case DIALOG_KEY_RIGHT:
    case DIALOG_KEY_UP:
    case DIALOG_KEY_DOWN:
        return ArrowKey(view, key.key);
    case DIALOG_KEY_PAGE_UP:
        return ScrollBy(view, -DialogVisibleLines(view));
    case DIALOG_KEY_PAGE_DOWN:
        return ScrollBy(view, DialogVisibleLines(view));
    case DIALOG_KEY_HOME:
        return ScrollBy(view, -view.scrollTop);
    case DIALOG_KEY_END:
        return ScrollBy(view, DialogScrollRange(view) - view.scrollTop);
    case DIALOG_KEY_CHARACTER:
        return key.repeat || key.ctrl ? DialogResponse{} : PressMnemonic(view, key.ch);
    default:
        return {};
    }
}

DialogResponse DialogOnKeyUp(DialogView& view, const DialogKeyInput& key)
{
    if (key.key != DIALOG_KEY_SPACE || !view.spaceHeld) return {};
    view.spaceHeld = false;
    // Mouse movement can have changed pressedButton since Space went down; then the release only
    // redraws.
    int button = view.pressedButton;
    view.pressedButton = -1;
    if (button == view.focusButton) return Press(view, button);
    return {true, -1};
}

DialogResponse DialogOnMouseDown(DialogView& view, int x, int y)
{
    for (size_t i = 0; i < view.buttons.size(); i++) {
        if (!DialogRectHas(view.buttons[i].rect, x, y)) continue;
        // A disabled button swallows the click and leaves the focus where it was.
        if (!view.buttons[i].enabled) return {};
        view.focusButton = view.captureButton = view.pressedButton = int(i);
        view.spaceHeld = false;
        return {true, -1};
    }
    return MouseDownOnScrollBar(view, x, y);
}

DialogResponse DialogOnMouseMove(DialogView& view, int x, int y)
{
    if (view.thumbGrab >= 0) return DragThumb(view, y);
    if (view.captureButton < 0) return {};
    bool inside = DialogRectHas(view.buttons[size_t(view.captureButton)].rect, x, y);
    int pressed = inside ? view.captureButton : -1;
    if (pressed == view.pressedButton) return {};
    view.pressedButton = pressed;
    return {true, -1};
}

DialogResponse DialogOnMouseUp(DialogView& view, int x, int y)
{
    view.thumbGrab = -1;
    if (view.captureButton < 0) return {};
    int button = view.captureButton;
    // Press does not clear the capture, so it ends here; otherwise later moves would still push
    // the button in.
    view.captureButton = -1;
    view.pressedButton = -1;
    if (DialogRectHas(view.buttons[size_t(button)].rect, x, y)) return Press(view, button);
    return {true, -1};
}

DialogResponse DialogOnWheel(DialogView& view, int notches) { return ScrollBy(view, -notches * WHEEL_LINES); }

DialogResponse DialogOnClose(DialogView& view)
{
    if (view.closeAnswer >= 0) return {false, -1, view.closeAnswer};
    return Press(view, view.cancelButton);
}

int DialogEndAnswer(const DialogView& view)
{
    if (view.closeAnswer >= 0) return view.closeAnswer;
    // Gives the button's id, not its index, and does not ask whether the button is enabled.
    if (view.cancelButton >= 0 && size_t(view.cancelButton) < view.buttons.size())
        return view.buttons[size_t(view.cancelButton)].id;
    return view.buttons.empty() ? -1 : view.buttons.back().id;
}
