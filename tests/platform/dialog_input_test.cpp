// How the dialogs answer keys and the mouse: which button a key presses, focus, mnemonics, pushing buttons
// with the mouse, and scrolling the error dialog's text.
#include <gtest/gtest.h>

#include <string>

#include "platform/dialog_input.h"
#include "font_test_support.h"

// Builds message boxes and error dialogs, feeds them keys and pointer positions, and checks both
// what a handler returns and what it leaves behind. A response carries the index of the pressed
// button, -1 for none, and whether the dialog must be redrawn. The DialogView itself holds the
// focus, the pushed-in button, the mouse capture and the scroll position between calls. The calls
// inside a test therefore build on one another, and moving one changes what the later ones should
// see.
class DialogInput : public FontsTest {};

namespace {

// Builds a key event with no character; a true repeat stands for the repeated key-down of a key
// that is held.
DialogKeyInput Key(DialogKey key, bool repeat = false)
{
    DialogKeyInput in;
    in.key = key;
    in.repeat = repeat;
    return in;
}

DialogKeyInput Character(char ch, bool alt = false, bool ctrl = false)
{
    DialogKeyInput in;
    in.key = DIALOG_KEY_CHARACTER;
    in.ch = ch;
    in.alt = alt;
    in.ctrl = ctrl;
    return in;
}

DialogKeyInput ShiftTab()
{
    DialogKeyInput in = Key(DIALOG_KEY_TAB);
    in.shift = true;
    return in;
}

// Lays out a fresh box for a 1024 x 768 screen. The focus starts on button 0, which the tests
// below count on.
DialogView MessageBox(DialogButtons buttons)
{
    DialogView v;
    DialogLayoutMessageBox(v, FontUiFace(), "text", buttons, DIALOG_ICON_NONE, 1024, 768);
    return v;
}

// The text ends in a line break, so the field gets one empty line after the numbered ones.
DialogView ErrorDialog(ErrorEditButton edit, int lines = 1)
{
    std::string text;
    for (int i = 0; i < lines; i++) text += "line " + std::to_string(i) + "\n";
    DialogView v;
    DialogLayoutError(v, FontUiFace(), text, edit, "&Edit", "E&xit");
    return v;
}

// Points in the middle of a button or scroll bar part, so a test does not depend on its exact
// edges.
int CentreX(const DialogRect& r) { return r.x + r.w / 2; }
int CentreY(const DialogRect& r) { return r.y + r.h / 2; }

}  // namespace

TEST_F(DialogInput, EnterPressesTheFocusedButtonElseTheDefault)
{
    DialogView box = MessageBox(DIALOG_YES_NO_CANCEL);
    EXPECT_EQ(DialogOnKeyDown(box, Key(DIALOG_KEY_ENTER)).pressed, 0);
    // Moves the focus from button 0 to 1, so the next Enter shows that the focus wins over the
    // default.
    DialogOnKeyDown(box, Key(DIALOG_KEY_TAB));
    EXPECT_EQ(DialogOnKeyDown(box, Key(DIALOG_KEY_ENTER)).pressed, 1);
    EXPECT_EQ(DialogOnKeyDown(box, Key(DIALOG_KEY_ENTER, true)).pressed, -1) << "a held Enter presses once";

    DialogView error = ErrorDialog(ERROR_EDIT_ENABLED);
    EXPECT_EQ(DialogOnKeyDown(error, Key(DIALOG_KEY_ENTER)).pressed, 0) << "the edit button is default";
    // With no button focused, Enter can only fall back on the default button, which the next line
    // disables.
    error.focusButton = -1;
    error.buttons[0].enabled = false;
    EXPECT_EQ(DialogOnKeyDown(error, Key(DIALOG_KEY_ENTER)).pressed, -1) << "a disabled default is not pressed";
    // Here the focus and the default both start on the quit button, index 1.
    DialogView disabled = ErrorDialog(ERROR_EDIT_DISABLED);
    EXPECT_EQ(DialogOnKeyDown(disabled, Key(DIALOG_KEY_ENTER)).pressed, 1);
}

TEST_F(DialogInput, EscapeAndTheCloseButtonPressTheCancelingButton)
{
    struct Case {
        DialogView view;
        int pressed;  // -1: they do nothing
    } cases[] = {
        {MessageBox(DIALOG_OK), 0},
        {MessageBox(DIALOG_OK_CANCEL), 1},
        {MessageBox(DIALOG_YES_NO), 1},
        {MessageBox(DIALOG_YES_NO_CANCEL), 2},
        {ErrorDialog(ERROR_EDIT_ENABLED), -1},
        {ErrorDialog(ERROR_EDIT_ABSENT), -1},
    };
    // Not const, since the handlers change the view. One view serves all three checks, because
    // reporting a press does not use up the canceling button.
    for (Case& c : cases) {
        EXPECT_EQ(DialogOnKeyDown(c.view, Key(DIALOG_KEY_ESCAPE)).pressed, c.pressed);
        EXPECT_EQ(DialogOnClose(c.view).pressed, c.pressed);
        EXPECT_EQ(DialogOnKeyDown(c.view, Key(DIALOG_KEY_ESCAPE, true)).pressed, -1);
    }
}

TEST_F(DialogInput, TabMovesTheFocusRoundTheEnabledButtons)
{
    DialogView box = MessageBox(DIALOG_YES_NO_CANCEL);
    // From button 0 the focus goes to 1, then 2, wraps to 0 and reaches 1 again.
    int order[] = {1, 2, 0, 1};
    for (int expected : order) {
        EXPECT_TRUE(DialogOnKeyDown(box, Key(DIALOG_KEY_TAB)).redraw);
        EXPECT_EQ(box.focusButton, expected);
    }
    DialogOnKeyDown(box, ShiftTab());
    EXPECT_EQ(box.focusButton, 0);
    // From the first button, Left wraps to the last, just as Shift+Tab would.
    DialogOnKeyDown(box, Key(DIALOG_KEY_LEFT));
    EXPECT_EQ(box.focusButton, 2) << "arrows move the focus in a box without a text field";

    // The quit button is the only enabled one, so Tab comes back to where it began and there is
    // nothing to redraw.
    DialogView error = ErrorDialog(ERROR_EDIT_DISABLED);
    EXPECT_FALSE(DialogOnKeyDown(error, Key(DIALOG_KEY_TAB)).redraw) << "the disabled edit button takes no focus";
    EXPECT_EQ(error.focusButton, 1);
}

TEST_F(DialogInput, MnemonicsPressTheirButtons)
{
    // The labels are "&Edit" and "E&xit": E belongs to button 0 although both words begin with it,
    // and X to button 1.
    DialogView error = ErrorDialog(ERROR_EDIT_ENABLED);
    EXPECT_EQ(DialogOnKeyDown(error, Character('X', true)).pressed, 1);
    EXPECT_EQ(DialogOnKeyDown(error, Character('E', true)).pressed, 0);
    EXPECT_EQ(DialogOnKeyDown(error, Character('X')).pressed, 1) << "without Alt too, as buttons take no typing";
    EXPECT_EQ(DialogOnKeyDown(error, Character('X', false, true)).pressed, -1) << "Ctrl+X is no mnemonic";
    EXPECT_EQ(DialogOnKeyDown(error, Character('Q', true)).pressed, -1);

    DialogView disabled = ErrorDialog(ERROR_EDIT_DISABLED);
    EXPECT_EQ(DialogOnKeyDown(disabled, Character('E', true)).pressed, -1);

    // The letters come from the labels' ampersands, Y on button 0 and N on button 1. N presses its
    // button while the focus is still on button 0.
    DialogView box = MessageBox(DIALOG_YES_NO);
    EXPECT_EQ(DialogOnKeyDown(box, Character('N')).pressed, 1);
    EXPECT_EQ(DialogOnKeyDown(box, Character('Y', true)).pressed, 0);
}

TEST_F(DialogInput, SpacePressesWhenItComesUpOnTheSameButton)
{
    DialogView box = MessageBox(DIALOG_OK_CANCEL);
    // Going down only pushes the focused button in; the press is reported by the key-up.
    DialogResponse down = DialogOnKeyDown(box, Key(DIALOG_KEY_SPACE));
    EXPECT_EQ(down.pressed, -1);
    EXPECT_EQ(box.pressedButton, 0) << "shown pushed in while held";
    EXPECT_EQ(DialogOnKeyDown(box, Key(DIALOG_KEY_SPACE, true)).pressed, -1);
    EXPECT_EQ(DialogOnKeyUp(box, Key(DIALOG_KEY_SPACE)).pressed, 0);
    EXPECT_EQ(box.pressedButton, -1);

    // Space pushes in button 0, then Tab moves the focus to 1, so the release presses neither of
    // them.
    DialogOnKeyDown(box, Key(DIALOG_KEY_SPACE));
    DialogOnKeyDown(box, Key(DIALOG_KEY_TAB));
    EXPECT_EQ(DialogOnKeyUp(box, Key(DIALOG_KEY_SPACE)).pressed, -1) << "the focus moved away meanwhile";
}

TEST_F(DialogInput, AClickPressesOnlyWhenReleasedOverTheButton)
{
    DialogView box = MessageBox(DIALOG_OK_CANCEL);
    const DialogRect cancel = box.buttons[1].rect;
    EXPECT_TRUE(DialogOnMouseDown(box, CentreX(cancel), CentreY(cancel)).redraw);
    EXPECT_EQ(box.focusButton, 1);
    EXPECT_EQ(box.pressedButton, 1);
    EXPECT_EQ(DialogOnMouseUp(box, CentreX(cancel), CentreY(cancel)).pressed, 1);

    // This second click leaves the button and returns. The capture remembers which button was
    // pushed, while pressedButton follows whether the pointer is over it.
    DialogOnMouseDown(box, CentreX(cancel), CentreY(cancel));
    DialogOnMouseMove(box, 1, 1);
    EXPECT_EQ(box.pressedButton, -1) << "pushed in only while the pointer is over it";
    DialogOnMouseMove(box, CentreX(cancel), CentreY(cancel));
    EXPECT_EQ(box.pressedButton, 1);
    DialogOnMouseMove(box, 1, 1);
    // A release elsewhere presses nothing but must still end the capture, or later moves would
    // push the button in again.
    EXPECT_EQ(DialogOnMouseUp(box, 1, 1).pressed, -1);
    EXPECT_EQ(box.captureButton, -1);

    // A disabled button takes neither the push nor the focus, which stays on the quit button.
    DialogView disabled = ErrorDialog(ERROR_EDIT_DISABLED);
    const DialogRect edit = disabled.buttons[0].rect;
    EXPECT_FALSE(DialogOnMouseDown(disabled, CentreX(edit), CentreY(edit)).redraw);
    EXPECT_EQ(DialogOnMouseUp(disabled, CentreX(edit), CentreY(edit)).pressed, -1);
    EXPECT_EQ(disabled.focusButton, 1);
}

TEST_F(DialogInput, KeysAndTheWheelScrollTheErrorText)
{
    DialogView v = ErrorDialog(ERROR_EDIT_ABSENT, 60);
    int range = DialogScrollRange(v), page = DialogVisibleLines(v);
    // With a page or less to scroll, Page Down would stop at the end and its full step could not
    // be seen.
    ASSERT_GT(range, page);
    // Each step starts from the scroll position the one before left. A held Down keeps scrolling,
    // unlike a held Enter, which presses once.
    struct Step {
        DialogKeyInput key;
        int top;
    } steps[] = {
        {Key(DIALOG_KEY_UP), 0},
        {Key(DIALOG_KEY_DOWN), 1},
        {Key(DIALOG_KEY_DOWN, true), 2},
        {Key(DIALOG_KEY_PAGE_DOWN), 2 + page},
        {Key(DIALOG_KEY_PAGE_UP), 2},
        {Key(DIALOG_KEY_END), range},
        {Key(DIALOG_KEY_DOWN), range},
        {Key(DIALOG_KEY_PAGE_DOWN), range},
        {Key(DIALOG_KEY_HOME), 0},
    };
    for (const Step& s : steps) {
        DialogOnKeyDown(v, s.key);
        EXPECT_EQ(v.scrollTop, s.top) << "after key " << int(s.key.key);
    }
    EXPECT_TRUE(DialogOnWheel(v, -2).redraw);
    EXPECT_EQ(v.scrollTop, 6) << "three lines a notch, towards the user scrolls down";
    DialogOnWheel(v, 1);
    EXPECT_EQ(v.scrollTop, 3);
    DialogOnWheel(v, 5);
    EXPECT_EQ(v.scrollTop, 0) << "kept at the top";

    DialogView box = MessageBox(DIALOG_OK);
    EXPECT_FALSE(DialogOnWheel(box, -1).redraw) << "a message box does not scroll";
}

TEST_F(DialogInput, TheScrollBarStepsPagesAndDrags)
{
    DialogView v = ErrorDialog(ERROR_EDIT_ABSENT, 80);
    int range = DialogScrollRange(v), page = DialogVisibleLines(v);
    DialogScrollBar bar = DialogScrollBarOf(v);
    // The arrows and the track act on the button going down, so no release is needed between these
    // clicks.
    DialogOnMouseDown(v, CentreX(bar.down), CentreY(bar.down));
    EXPECT_EQ(v.scrollTop, 1);
    DialogOnMouseDown(v, CentreX(bar.up), CentreY(bar.up));
    EXPECT_EQ(v.scrollTop, 0);
    DialogOnMouseDown(v, CentreX(bar.track), bar.track.y + bar.track.h - 2);
    EXPECT_EQ(v.scrollTop, page) << "a click below the thumb pages down";
    // Read again because the thumb has moved down a page; the top of the track is now above it,
    // and a click there pages up.
    bar = DialogScrollBarOf(v);
    DialogOnMouseDown(v, CentreX(bar.track), bar.track.y + 1);
    EXPECT_EQ(v.scrollTop, 0);

    bar = DialogScrollBarOf(v);
    // Two pixels into the thumb. The drag is measured from this point, so the grab itself scrolls
    // nothing.
    int grabY = bar.thumb.y + 2;
    DialogOnMouseDown(v, CentreX(bar.thumb), grabY);
    EXPECT_EQ(v.scrollTop, 0) << "grabbing the thumb does not move it";
    // The thumb's travel is the track's height less its own, and half of it is half the range,
    // give or take a line for rounding. The pointer's x is off the bar here: only y counts in a
    // drag.
    DialogOnMouseMove(v, 0, grabY + (bar.track.h - bar.thumb.h) / 2);
    EXPECT_NEAR(v.scrollTop, range / 2, 1);
    // Far past either end of the track the drag stops at the last or first scroll position.
    DialogOnMouseMove(v, 0, grabY + 10000);
    EXPECT_EQ(v.scrollTop, range);
    DialogOnMouseMove(v, 0, -10000);
    EXPECT_EQ(v.scrollTop, 0);
    DialogOnMouseUp(v, 0, 0);
    DialogOnMouseMove(v, 0, grabY + 10000);
    EXPECT_EQ(v.scrollTop, 0) << "the drag ends when the button comes up";
}
