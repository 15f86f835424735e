// The template dialogs' layout from dialog units of the 9-point font, and how Esc and the window's close
// button answer the choice dialog.
#include <gtest/gtest.h>

#include "platform/dialog_input.h"
#include "platform/template_dialog_layout.h"

namespace {

// Builds small dialog descriptions, lays each out into a DialogView and checks the pixel
// rectangles, buttons and text that come out. The choice tests share one three-button description,
// so the expected pixels and answers follow from the numbers given here. The layout has to run
// first, because the key and close handlers are given only the laid-out view. Their response names
// a button by its index, not its id.
ChoiceDialogDesc MenuDesc()
{
    ChoiceDialogDesc desc;
    desc.caption = "menu";
    desc.width = 215;
    desc.height = 263;
    desc.pictureRect = {15, 12, 184, 161};
    desc.picture.assign(2 * 2 * 4, 0);
    desc.pictureWidth = desc.pictureHeight = 2;
    desc.buttons = {{"start", {15, 177, 184, 24}, 1}, {"remove", {15, 204, 184, 24}, 2}, {"quit", {15, 231, 184, 24}, 3}};
    desc.escapeAnswer = 3;
    desc.closeAnswer = 0;
    return desc;
}

TEST(TemplateDialogs, TheChoiceDialogIsLaidOutInDialogUnits)
{
    DialogView view;
    DialogLayoutChoices(view, MenuDesc(), 0);
    // 1.5 pixels a unit both ways, halves rounded up.
    EXPECT_EQ(view.width, 323);
    EXPECT_EQ(view.height, 395);
    EXPECT_EQ(view.pictureRect.x, 23);
    EXPECT_EQ(view.pictureRect.y, 18);
    ASSERT_EQ(view.buttons.size(), 3u);
    // Each top is rounded by itself: 177 gives 265.5 and so 266, 204 gives exactly 306, 231 gives
    // 346.5 and so 347. Equal steps of 27 units thus become 40 and 41 pixels.
    const int tops[] = {266, 306, 347};
    for (size_t i = 0; i < 3; i++) {
        EXPECT_EQ(view.buttons[i].rect.x, 23);
        EXPECT_EQ(view.buttons[i].rect.y, tops[i]);
        EXPECT_EQ(view.buttons[i].rect.w, 276);
        EXPECT_EQ(view.buttons[i].rect.h, 36);
        EXPECT_EQ(view.buttons[i].id, int(i) + 1);
    }
    EXPECT_EQ(view.defaultButton, 0);
}

TEST(TemplateDialogs, EscapeQuitsAndClosingAnswersItsOwnValue)
{
    DialogView view;
    DialogLayoutChoices(view, MenuDesc(), 0);
    DialogKeyInput escape;
    escape.key = DIALOG_KEY_ESCAPE;
    DialogResponse r = DialogOnKeyDown(view, escape);
    // A response without a button has pressed at -1, which cast to size_t would index far outside
    // the vector, so the test stops here first.
    ASSERT_GE(r.pressed, 0);
    EXPECT_EQ(view.buttons[size_t(r.pressed)].id, 3);
    r = DialogOnClose(view);
    EXPECT_EQ(r.pressed, -1);
    EXPECT_EQ(r.answer, 0);
    DialogKeyInput enter;
    enter.key = DIALOG_KEY_ENTER;
    r = DialogOnKeyDown(view, enter);
    ASSERT_GE(r.pressed, 0);
    EXPECT_EQ(view.buttons[size_t(r.pressed)].id, 1);
}

TEST(TemplateDialogs, TheNoteHasNoCaptionAndClosesItself)
{
    NoteDialogDesc desc;
    desc.text = "adding";
    desc.width = 91;
    desc.height = 29;
    desc.textRect = {11, 11, 76, 8};
    desc.closeAfterMs = 1500;
    DialogView view;
    DialogLayoutNote(view, desc, 0);
    EXPECT_EQ(view.width, 137);
    EXPECT_EQ(view.height, 44);
    EXPECT_EQ(view.textRect.x, 17);
    EXPECT_EQ(view.textRect.y, 17);
    EXPECT_TRUE(view.captionless);
    EXPECT_EQ(view.closeAfterMs, 1500u);
    EXPECT_EQ(view.lines, std::vector<std::string>{"adding"});
    EXPECT_TRUE(view.buttons.empty());
}

}  // namespace
