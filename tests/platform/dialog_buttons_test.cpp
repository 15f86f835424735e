// The list of a message box's buttons that our own box and the system's box both show: labels with and
// without mnemonics, answers, and which button Enter and Escape press.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dialog_layout.h"
#include "font_test_support.h"

namespace {

TEST(DialogMessageButtons, EachBoxTypeHasItsList)
{
    struct Case {
        DialogButtons buttons;
        std::vector<std::string> labels, plainLabels;
        std::vector<int> answers;
        std::vector<int> roles;
    } cases[] = {
        {DIALOG_OK, {"OK"}, {"OK"}, {DIALOG_ANSWER_OK}, {MESSAGE_BUTTON_DEFAULT | MESSAGE_BUTTON_CANCEL}},
        {DIALOG_OK_CANCEL, {"OK", U8(u8"キャンセル")}, {"OK", U8(u8"キャンセル")},
         {DIALOG_ANSWER_OK, DIALOG_ANSWER_CANCEL}, {MESSAGE_BUTTON_DEFAULT, MESSAGE_BUTTON_CANCEL}},
        {DIALOG_YES_NO, {U8(u8"はい(&Y)"), U8(u8"いいえ(&N)")}, {U8(u8"はい"), U8(u8"いいえ")},
         {DIALOG_ANSWER_YES, DIALOG_ANSWER_NO}, {MESSAGE_BUTTON_DEFAULT, MESSAGE_BUTTON_CANCEL}},
        {DIALOG_YES_NO_CANCEL, {U8(u8"はい(&Y)"), U8(u8"いいえ(&N)"), U8(u8"キャンセル")},
         {U8(u8"はい"), U8(u8"いいえ"), U8(u8"キャンセル")},
         {DIALOG_ANSWER_YES, DIALOG_ANSWER_NO, DIALOG_ANSWER_CANCEL},
         {MESSAGE_BUTTON_DEFAULT, 0, MESSAGE_BUTTON_CANCEL}},
        // A value of no box type gets the OK box.
        {DialogButtons(2), {"OK"}, {"OK"}, {DIALOG_ANSWER_OK}, {MESSAGE_BUTTON_DEFAULT | MESSAGE_BUTTON_CANCEL}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("box type " + std::to_string(int(c.buttons)));
        const MessageButtonList list = DialogMessageButtons(c.buttons);
        ASSERT_EQ(list.count, int(c.labels.size()));
        for (int i = 0; i < list.count; i++) {
            EXPECT_EQ(list.buttons[i].label, c.labels[size_t(i)]);
            EXPECT_EQ(list.buttons[i].plainLabel, c.plainLabels[size_t(i)]);
            EXPECT_EQ(list.buttons[i].answer, c.answers[size_t(i)]);
            EXPECT_EQ(list.buttons[i].roles, c.roles[size_t(i)]);
        }
    }
}

}  // namespace
