// The text-input dialog's model without a window: the field's CP932 limit and double-byte steps, the
// dialog's size in dialog units of its 10-point font, its focus, and the keys that do not end it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "platform/backing_image.h"
#include "platform/input_dialog_draw.h"
#include "platform/input_dialog_view.h"
#include "platform/text.h"
#include "platform/text_field.h"
#include "tests/platform/font_test_support.h"

namespace {

// One row: the field is reset to the preset under the limit, the text is typed after it, and the
// field's whole content is compared with the wanted bytes.
struct TypeCase {
    const char* what;
    std::string preset;  // CP932
    // Counted in CP932 bytes, not characters; 0 selects the default of 4095.
    size_t limit;
    std::string typed;   // UTF-8
    std::string want;    // CP932
};

TEST(TextField, TakesWholeCharactersInTheirCp932FormUpToTheLimit)
{
    // A character that does not fit is dropped whole, and typing goes on with the next one. With
    // limit 3, "日" takes 2 bytes, "本" would make 4 and is skipped, then "a" fills the third.
    // Characters without a CP932 form are skipped the same way. A preset is cut on a character
    // boundary too: 6 bytes under limit 5 leave 4.
    const std::vector<TypeCase> cases = {
        {"two characters", "", 0, U8(u8"日本"), "日本"},
        {"limit 4", "", 4, U8(u8"日本語文"), "日本"},
        {"limit 3: no half character, a byte still fits", "", 3, U8(u8"日本a"), "日a"},
        {"no limit: 4095 bytes", "", 0, std::string(5000, 'x'), std::string(4095, 'x')},
        {"across byte 4095", "", 0, std::string(4094, 'a') + U8(u8"日"), std::string(4094, 'a')},
        {"no CP932 form", "", 0, U8(u8"\U0001F600a\uD55C\u00E9b"), "ab"},
        {"half-width katakana and the backslash", "", 0, U8(u8"\uFF71\\"), "\xB1\\"},
        {"a preset cut to the limit", "日本語", 5, "", "日本"},
        {"after a preset", "名", 0, U8(u8"前"), "名前"},
    };
    for (const TypeCase& c : cases) {
        TextField f;
        TextFieldReset(f, c.preset, c.limit);
        TextFieldType(f, c.typed);
        EXPECT_EQ(f.text, c.want) << c.what;
        // The caret is a byte offset, and it ends behind the last byte even when nothing was typed
        // after the preset.
        EXPECT_EQ(f.caret, f.text.size()) << c.what;
    }
}

TEST(TextField, TheCaretStepsOverDoubleByteCharacters)
{
    TextField f;
    // "ソ" is 83 5C: its trail byte is a backslash, and a boundary search must not stop inside it.
    TextFieldReset(f, "aソ表b", 0);
    // The characters start at bytes 0, 1, 3 and 5. The reset leaves the caret at 6, so the steps
    // left below land on 5 and then 3.
    ASSERT_EQ(f.text.size(), 6u);
    EXPECT_TRUE(TextFieldLeft(f));
    EXPECT_EQ(f.caret, 5u);
    EXPECT_TRUE(TextFieldLeft(f));
    EXPECT_EQ(f.caret, 3u);
    // Removes both bytes of "ソ", 1 and 2, and moves the caret back with them; the delete that
    // follows takes "表" ahead of it and leaves the caret at 1.
    EXPECT_TRUE(TextFieldBackspace(f));
    EXPECT_EQ(f.text, "a表b");
    EXPECT_EQ(f.caret, 1u);
    EXPECT_TRUE(TextFieldDelete(f));
    EXPECT_EQ(f.text, "ab");
    EXPECT_TRUE(TextFieldHome(f));
    // At either end the moves and deletions return false, which tells the caller that nothing
    // changed.
    EXPECT_FALSE(TextFieldLeft(f));
    EXPECT_FALSE(TextFieldBackspace(f));
    // Typed text goes in at the caret, here byte 0, not at the end.
    TextFieldType(f, U8(u8"日"));
    EXPECT_EQ(f.text, "日ab");
    EXPECT_TRUE(TextFieldEnd(f));
    EXPECT_FALSE(TextFieldRight(f));
    EXPECT_FALSE(TextFieldDelete(f));
}

TEST(TextField, ScrollsToKeepTheCaretInView)
{
    TextField f;
    // The view is 100 pixels wide, so a caret at 250 needs a scroll of 250 - 100 + 1 = 151, which
    // makes it the last visible column.
    TextFieldScrollToCaret(f, 250, 100);
    EXPECT_EQ(f.scrollX, 151);
    // 200 already lies within 151 to 250, so the scroll stays; 40 lies left of the view and
    // becomes its first column.
    TextFieldScrollToCaret(f, 200, 100);
    EXPECT_EQ(f.scrollX, 151);
    TextFieldScrollToCaret(f, 40, 100);
    EXPECT_EQ(f.scrollX, 40);
}

DialogKeyInput Key(DialogKey key)
{
    DialogKeyInput k;
    k.key = key;
    return k;
}

TEST(InputDialogView, IsSizedInDialogUnitsOfItsTenPointFont)
{
    InputDialogView v;
    InputDialogLayout(v, 0, "prompt", "", 0);
    // 155 * 6 / 4 is 232.5 and 84 * 13 / 8 is 136.5; both halves round up.
    EXPECT_EQ(v.dialog.width, 233) << "155 units of 6 pixels / 4";
    EXPECT_EQ(v.dialog.height, 137) << "84 units of 13 pixels / 8";
    ASSERT_EQ(v.dialog.buttons.size(), 1u);
    EXPECT_EQ(v.dialog.buttons[0].label, "OK");
    EXPECT_EQ(v.dialog.defaultButton, 0);
    EXPECT_TRUE(v.fieldFocused);
    EXPECT_EQ(v.field.limit, TEXT_FIELD_DEFAULT_LIMIT);
    for (const DialogRect& r : {v.promptRect, v.fieldRect, v.dialog.buttons[0].rect}) {
        EXPECT_GE(r.x, 0);
        EXPECT_LE(r.x + r.w, v.dialog.width);
        EXPECT_LE(r.y + r.h, v.dialog.height);
    }
    EXPECT_LT(v.promptRect.y + v.promptRect.h, v.fieldRect.y);
    EXPECT_LT(v.fieldRect.y + v.fieldRect.h, v.dialog.buttons[0].rect.y);
}

TEST(InputDialogView, OnlyOkEndsIt)
{
    InputDialogView v;
    InputDialogLayout(v, 0, "prompt", "abc", 8);
    // The result's pressed value is a button index: 0 is OK, and a negative value means the dialog
    // stays open.
    EXPECT_LT(InputDialogOnKeyDown(v, Key(DIALOG_KEY_ESCAPE)).pressed, 0);
    EXPECT_LT(InputDialogOnClose(v).pressed, 0);
    EXPECT_LT(InputDialogOnText(v, "de").pressed, 0);
    EXPECT_EQ(v.field.text, "abcde");
    EXPECT_EQ(InputDialogOnKeyDown(v, Key(DIALOG_KEY_ENTER)).pressed, 0) << "Enter in the field presses OK";

    // Tab moves the focus to OK: typed text is no longer taken, Escape still does nothing, Space presses OK.
    EXPECT_TRUE(InputDialogOnKeyDown(v, Key(DIALOG_KEY_TAB)).redraw);
    EXPECT_FALSE(v.fieldFocused);
    InputDialogOnText(v, "zz");
    EXPECT_EQ(v.field.text, "abcde");
    EXPECT_LT(InputDialogOnKeyDown(v, Key(DIALOG_KEY_ESCAPE)).pressed, 0);
    // Space acts on its release, so the key down reports no button and the key up reports OK.
    EXPECT_LT(InputDialogOnKeyDown(v, Key(DIALOG_KEY_SPACE)).pressed, 0);
    EXPECT_EQ(InputDialogOnKeyUp(v, Key(DIALOG_KEY_SPACE)).pressed, 0);
    EXPECT_TRUE(InputDialogOnKeyDown(v, Key(DIALOG_KEY_TAB)).redraw);
    EXPECT_TRUE(v.fieldFocused);

    // An input method's composition keeps its own Enter.
    InputDialogOnComposition(v, U8(u8"に"));
    // While a composition is pending, Enter belongs to the input method and must not press OK. The
    // committed text then clears the composition and enters the field, 5 + 2 bytes within the
    // limit of 8.
    EXPECT_LT(InputDialogOnKeyDown(v, Key(DIALOG_KEY_ENTER)).pressed, 0);
    InputDialogOnText(v, U8(u8"日"));
    EXPECT_TRUE(v.composition.empty());
    EXPECT_EQ(v.field.text, "abcde日");
}

TEST(InputDialogView, AClickOnOkPressesIt)
{
    InputDialogView v;
    InputDialogLayout(v, 0, "prompt", "", 0);
    const DialogRect ok = v.dialog.buttons[0].rect;
    // The press already moves the focus to the button, but OK is reported on the release over it.
    InputDialogOnMouseDown(v, ok.x + 2, ok.y + 2);
    EXPECT_FALSE(v.fieldFocused);
    EXPECT_EQ(InputDialogOnMouseUp(v, ok.x + 2, ok.y + 2).pressed, 0);
    InputDialogOnMouseDown(v, v.fieldRect.x + 2, v.fieldRect.y + 2);
    EXPECT_TRUE(v.fieldFocused);
}

// The ink's columns within a band of the drawn dialog: the first and one past the last, -1 for none.
std::pair<int, int> InkColumns(const BackingImage& image, const DialogRect& band)
{
    int first = -1, last = -1;
    for (int y = band.y; y < band.y + band.h; y++)
        for (int x = band.x; x < band.x + band.w; x++) {
            // Four bytes a pixel, with no padding between rows. Nothing is clipped here, so the
            // band must lie inside the image.
            const uint8_t* p = image.pixels.data() + (size_t(y) * size_t(image.width) + size_t(x)) * 4;
            // Ink is a pixel whose first three bytes are all at most 0x80; the fourth is not
            // looked at.
            if (p[0] > 0x80 || p[1] > 0x80 || p[2] > 0x80) continue;
            if (first < 0 || x < first) first = x;
            if (x + 1 > last) last = x + 1;
        }
    return {first, last};
}

using InputDialogDraws = FontsTest;

TEST_F(InputDialogDraws, TheJapanesePromptCentredAndTheFieldsText)
{
    const int face = JapaneseFace();
    if (face == 0) GTEST_SKIP() << "no Japanese face";
    InputDialogView v;
    InputDialogLayout(v, face, U8(u8"名前を入力してください"), "太郎", 0);
    BackingImage image;
    InputDialogDraw(v, image);
    // The sizes must match before the layout's rectangles can be used to index the pixels.
    ASSERT_EQ(image.width, v.dialog.width);
    ASSERT_EQ(image.height, v.dialog.height);
    auto [left, right] = InkColumns(image, v.promptRect);
    ASSERT_GE(left, 0) << "the prompt drew nothing";
    // Compares the left margin with the right one; the 2 pixels of slack allow for rounding and
    // the glyphs' own side space.
    EXPECT_LE(std::abs((left - v.promptRect.x) - (v.promptRect.x + v.promptRect.w - right)), 2) << "centred";
    auto [fieldLeft, fieldRight] = InkColumns(image, InputDialogFieldText(v));
    EXPECT_GE(fieldLeft, 0) << "the field's text and caret";
}

}  // namespace
