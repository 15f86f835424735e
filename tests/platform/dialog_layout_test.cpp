// The dialogs' layout: wrapping, labels with mnemonics, the buttons of each box, the error dialog's grid and
// the scroll geometry of its text field.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/dialog_layout.h"
#include "font_test_support.h"

// Checks the layout code from its smallest steps up: splitting and wrapping text, parsing button
// labels, then whole dialogs and the scroll geometry worked out from them. The layout functions
// fill a DialogView with lines, rectangles and buttons, and the scroll functions read that view,
// so a dialog must be laid out before its range or bar is asked for. Most checks compare parts
// with each other, because text sizes depend on the font found. Tests that need Japanese glyphs
// skip themselves when no face has them.
class DialogLayout : public FontsTest {};

namespace {

// Puts each line in brackets, so that empty lines show and one string comparison covers both count
// and content: "a", "" and "b" give "[a][][b]".
std::string Lines(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& l : lines) out += "[" + l + "]";
    return out;
}

// The last line ends in a break too, so 100 numbered lines lay out as 101.
std::string Numbered(int lines)
{
    std::string text;
    for (int i = 1; i <= lines; i++) text += "line " + std::to_string(i) + "\r\n";
    return text;
}

}  // namespace

TEST_F(DialogLayout, LineBreaksAreSplitWithCrLfAsOne)
{
    int face = JapaneseFace();
    if (face == 0) GTEST_SKIP() << "fontconfig finds no face with Japanese glyphs";
    // The width of 1000 is ample for these texts, so only breaks split them. A lone carriage
    // return is dropped, a tab becomes four spaces, and an empty text still gives one line.
    struct Case {
        std::string text, lines;
    } cases[] = {
        {"a\r\nb", "[a][b]"},
        {"a\nb", "[a][b]"},
        {"a\r\n\r\nb", "[a][][b]"},
        {"a\rb", "[ab]"},
        {"a\r\n", "[a][]"},
        {"", "[]"},
        {"a\tb", "[a    b]"},
    };
    for (const Case& c : cases) EXPECT_EQ(Lines(DialogWrapText(face, 12, c.text, 1000)), c.lines) << c.text;
}

TEST_F(DialogLayout, WrapsAtSpacesAndBetweenJapaneseCharacters)
{
    int face = JapaneseFace();
    if (face == 0) GTEST_SKIP() << "fontconfig finds no face with Japanese glyphs";
    struct Case {
        std::string text;
        int widthInChars;  // of the text's widest character
    } cases[] = {
        {"the quick brown fox jumps over the lazy dog", 12},
        {U8(u8"スクリプトの実行中にエラーが発生しました。ファイルを確認してください。"), 7},
        {U8(u8"ファイル script\\main.ovs の 12 行目でエラー"), 9},
        {"abcdefghijklmnopqrstuvwxyzabcdefghij", 5},  // one word longer than the line
    };
    for (const Case& c : cases) {
        // Taking the width from the text's own widest character keeps the cases valid with
        // whatever face is found.
        int widest = 0;
        // No step in the loop header: FontNextCodepoint moves pos past the character it reads,
        // which may be several bytes long.
        for (size_t pos = 0; pos < c.text.size();)
            widest = std::max(widest, FontAdvance(face, 12, FontNextCodepoint(c.text, pos)));
        int width = widest * c.widthInChars;
        std::vector<std::string> lines = DialogWrapText(face, 12, c.text, width);
        EXPECT_GT(lines.size(), 1u) << c.text;
        // Both are gathered without spaces, since wrapping drops the space it breaks at;
        // everything else must come through in order.
        std::string joined, original;
        for (const std::string& line : lines) {
            // This holds for the unbroken word as well, so a word wider than the line has to be
            // cut inside.
            EXPECT_LE(FontMeasure(face, 12, line), width) << line;
            EXPECT_FALSE(line.empty());
            EXPECT_NE(line.front(), ' ') << "a wrapped line starts with the space it broke at";
            for (char ch : line)
                if (ch != ' ') joined += ch;
        }
        for (char ch : c.text)
            if (ch != ' ') original += ch;
        EXPECT_EQ(joined, original) << "wrapping lost or added text";
    }
    // Whole words move to the next line where there are spaces.
    std::vector<std::string> words = DialogWrapText(face, 12, "aaaa bbbb cccc", FontMeasure(face, 12, "aaaa bbbb c"));
    // The width has room for the first letter of "cccc", yet the word moves down whole.
    EXPECT_EQ(Lines(words), "[aaaa bbbb][cccc]");
}

TEST_F(DialogLayout, LabelsDropTheirAmpersandsAndNameTheMnemonic)
{
    struct Case {
        std::string label, shown;
        // Byte offsets into the shown text, end exclusive, both npos without a mnemonic. Each of
        // the two Japanese characters takes three bytes and the bracket one, so X stands at 7 to
        // 8.
        size_t begin, end;
        // In upper case whatever the label has, and 0 for none. In "a&b&c" the first ampersand
        // names the letter and the second is just dropped; a doubled one shows as a single "&".
        char mnemonic;
    } cases[] = {
        {U8(u8"終了(&X)"), U8(u8"終了(X)"), 7, 8, 'X'},
        {U8(u8"編集(&e)"), U8(u8"編集(e)"), 7, 8, 'E'},
        {"&Yes", "Yes", 0, 1, 'Y'},
        {"Save && quit", "Save & quit", std::string::npos, std::string::npos, 0},
        {"A&", "A", std::string::npos, std::string::npos, 0},
        {"a&b&c", "abc", 1, 2, 'B'},
        {U8(u8"&終了"), U8(u8"終了"), 0, 3, 0},  // a mnemonic that no key types
        {"&3 times", "3 times", 0, 1, '3'},
        {"OK", "OK", std::string::npos, std::string::npos, 0},
    };
    for (const Case& c : cases) {
        DialogLabel label = DialogParseLabel(c.label);
        EXPECT_EQ(label.shown, c.shown) << c.label;
        EXPECT_EQ(label.mnemonicBegin, c.begin) << c.label;
        EXPECT_EQ(label.mnemonicEnd, c.end) << c.label;
        EXPECT_EQ(DialogMnemonic(c.label), c.mnemonic) << c.label;
    }
}

TEST_F(DialogLayout, MessageBoxButtonsFollowTheBoxType)
{
    struct Case {
        DialogButtons buttons;
        // With their ampersands: the view keeps the label as given, and the mnemonic is found from
        // it.
        std::vector<std::string> labels;
        std::vector<int> ids;
        int cancel;  // the button Escape and the close button press
    } cases[] = {
        {DIALOG_OK, {"OK"}, {DIALOG_ANSWER_OK}, 0},
        {DIALOG_OK_CANCEL, {"OK", U8(u8"キャンセル")}, {DIALOG_ANSWER_OK, DIALOG_ANSWER_CANCEL}, 1},
        {DIALOG_YES_NO, {U8(u8"はい(&Y)"), U8(u8"いいえ(&N)")}, {DIALOG_ANSWER_YES, DIALOG_ANSWER_NO}, 1},
        {DIALOG_YES_NO_CANCEL, {U8(u8"はい(&Y)"), U8(u8"いいえ(&N)"), U8(u8"キャンセル")},
         {DIALOG_ANSWER_YES, DIALOG_ANSWER_NO, DIALOG_ANSWER_CANCEL}, 2},
    };
    for (const Case& c : cases) {
        DialogView v;
        DialogLayoutMessageBox(v, FontUiFace(), "text", c.buttons, DIALOG_ICON_NONE, 1024, 768);
        // Must stop the test on failure, as the loop below indexes labels and ids by the view's
        // buttons.
        ASSERT_EQ(v.buttons.size(), c.labels.size());
        for (size_t i = 0; i < v.buttons.size(); i++) {
            EXPECT_EQ(v.buttons[i].label, c.labels[i]);
            EXPECT_EQ(v.buttons[i].id, c.ids[i]);
            const DialogRect& r = v.buttons[i].rect;
            EXPECT_GE(r.x, 0);
            EXPECT_LE(r.x + r.w, v.width);
            EXPECT_GE(r.y, v.buttonStrip.y);
            EXPECT_LE(r.y + r.h, v.height);
            // Buttons run from left to right with at least a pixel between them, so a click can
            // never fit two.
            if (i > 0) {
                EXPECT_GT(r.x, v.buttons[i - 1].rect.x + v.buttons[i - 1].rect.w) << "buttons overlap";
            }
        }
        EXPECT_EQ(v.defaultButton, 0);
        EXPECT_EQ(v.focusButton, 0);
        EXPECT_EQ(v.cancelButton, c.cancel);
        EXPECT_FALSE(v.textField);
    }
}

TEST_F(DialogLayout, MessageBoxGrowsWithItsTextUpToTheScreen)
{
    int face = JapaneseFace();
    if (face == 0) GTEST_SKIP() << "fontconfig finds no face with Japanese glyphs";
    DialogView small, wide, tall, icon;
    DialogLayoutMessageBox(small, face, U8(u8"終了します。"), DIALOG_OK, DIALOG_ICON_NONE, 1024, 768);
    // Twenty repeats of a 14-character phrase make one line of 280 characters without a space or
    // break.
    std::string longLine;
    for (int i = 0; i < 20; i++) longLine += U8(u8"終了します。よろしいですか？");
    DialogLayoutMessageBox(wide, face, longLine, DIALOG_OK, DIALOG_ICON_NONE, 1024, 768);
    // 201 lines on a screen 768 pixels high leave less than 4 pixels for each, so the text has to
    // be cut.
    DialogLayoutMessageBox(tall, face, Numbered(200), DIALOG_OK, DIALOG_ICON_NONE, 1024, 768);
    DialogLayoutMessageBox(icon, face, U8(u8"終了します。"), DIALOG_OK, DIALOG_ICON_QUESTION, 1024, 768);

    EXPECT_GT(wide.width, small.width);
    // The limit is five eighths of the screen's width, here 640 pixels.
    EXPECT_LE(wide.width, 1024 * 5 / 8) << "long lines wrap well inside the screen";
    EXPECT_GT(wide.lines.size(), 1u);
    EXPECT_LE(tall.height, 768);
    EXPECT_LE(tall.textRect.y + tall.textRect.h, tall.buttonStrip.y) << "cut text must not run under the buttons";
    // Without an icon its rectangle has no width.
    EXPECT_EQ(small.iconRect.w, 0);
    EXPECT_GT(icon.iconRect.w, 0);
    EXPECT_GE(icon.textRect.x, icon.iconRect.x + icon.iconRect.w) << "the text stands beside the icon";
}

TEST_F(DialogLayout, ErrorDialogFollowsItsGridAndEditButtonState)
{
    struct Case {
        ErrorEditButton edit;
        size_t buttons;
        bool editEnabled;
        int focus;  // also the default button
    } cases[] = {
        {ERROR_EDIT_ABSENT, 1, false, 0},
        {ERROR_EDIT_DISABLED, 2, false, 1},
        {ERROR_EDIT_ENABLED, 2, true, 0},
    };
    for (const Case& c : cases) {
        DialogView v;
        DialogLayoutError(v, FontUiFace(), "text", c.edit, "&Edit", "E&xit");
        // 198 x 185 dialog units of 6 x 12 pixel base units.
        EXPECT_EQ(v.width, 297);
        // A vertical unit is an eighth of the base height: 185 * 12 / 8 is 277.5, rounded to 278.
        // A horizontal one is a quarter of the base width, and 198 * 6 / 4 is exactly 297.
        EXPECT_EQ(v.height, 278);
        EXPECT_TRUE(v.textField);
        EXPECT_EQ(v.textRect.x, 6);
        EXPECT_EQ(v.textRect.y, 6);
        ASSERT_EQ(v.buttons.size(), c.buttons);
        // The quit button comes last, at index 0 or 1, and keeps its place on the grid whether or
        // not there is an edit button.
        const DialogButton& quit = v.buttons.back();
        EXPECT_EQ(quit.id, ERROR_BUTTON_QUIT);
        EXPECT_EQ(quit.rect.x, 216);
        EXPECT_EQ(quit.rect.y, 243);
        EXPECT_GT(quit.rect.y, v.textRect.y + v.textRect.h);
        if (c.buttons == 2) {
            EXPECT_EQ(v.buttons[0].id, ERROR_BUTTON_EDIT);
            EXPECT_EQ(v.buttons[0].enabled, c.editEnabled);
            EXPECT_LT(v.buttons[0].rect.x + v.buttons[0].rect.w, quit.rect.x);
        }
        // The focus starts on the edit button only when it can be pressed, otherwise on the quit
        // button.
        EXPECT_EQ(v.focusButton, c.focus);
        EXPECT_EQ(v.defaultButton, c.focus);
        EXPECT_EQ(v.cancelButton, -1) << "nothing but the quit button closes the error dialog";
    }
}

TEST_F(DialogLayout, LongTextGetsAScrollRangeAndTheThumbFollowsIt)
{
    int face = JapaneseFace();
    if (face == 0) GTEST_SKIP() << "fontconfig finds no face with Japanese glyphs";
    DialogView shortText, longText;
    DialogLayoutError(shortText, face, "one line", ERROR_EDIT_ABSENT, "", U8(u8"終了(&X)"));
    DialogLayoutError(longText, face, Numbered(100), ERROR_EDIT_ABSENT, "", U8(u8"終了(&X)"));
    // Text that fits has nothing to scroll, and the bar then shows no thumb.
    EXPECT_EQ(DialogScrollRange(shortText), 0);
    EXPECT_FALSE(DialogScrollBarOf(shortText).hasThumb);
    int visible = DialogVisibleLines(longText);
    EXPECT_GT(visible, 5);
    // The range is the highest first line that still fills the field: if 20 lines were visible, it
    // would be 81.
    EXPECT_EQ(DialogScrollRange(longText), 101 - visible);  // the text ends in a break: one empty line more

    DialogScrollBar top = DialogScrollBarOf(longText);
    ASSERT_TRUE(top.hasThumb);
    EXPECT_EQ(top.thumb.y, top.track.y);
    // The result tells whether the position changed. 1000 is held at the range, which is still a
    // move; the same end asked for again is not.
    EXPECT_TRUE(DialogScrollTo(longText, 1000));
    EXPECT_EQ(longText.scrollTop, DialogScrollRange(longText));
    DialogScrollBar bottom = DialogScrollBarOf(longText);
    // At the end of the range the thumb's lower edge meets the track's exactly, with no pixel lost
    // to rounding.
    EXPECT_EQ(bottom.thumb.y + bottom.thumb.h, bottom.track.y + bottom.track.h);
    EXPECT_FALSE(DialogScrollTo(longText, 5000)) << "already at the end";
    EXPECT_TRUE(DialogScrollTo(longText, -3));
    EXPECT_EQ(longText.scrollTop, 0);

    // The field's lines stand inside the border and left of the scroll bar.
    DialogRect lines = DialogFieldLines(longText);
    EXPECT_GT(lines.x, longText.textRect.x);
    EXPECT_LE(lines.x + lines.w, top.bar.x);
    EXPECT_LE(lines.y + lines.h, longText.textRect.y + longText.textRect.h);
}

TEST(DialogUnits, ConvertByTheFontsBaseUnits) {
    // Both sizes share a base width of 6, so only vertical distances differ between them.
    DialogBaseUnits nine = DialogBaseUnitsForPoints(9), ten = DialogBaseUnitsForPoints(10);
    EXPECT_EQ(nine.x, 6);
    EXPECT_EQ(nine.y, 12);
    EXPECT_EQ(ten.x, 6);
    EXPECT_EQ(ten.y, 13);
    struct Row { int units; DialogBaseUnits base; int x, y; };
    // x is units * base.x / 4 and y is units * base.y / 8. For 155 units at ten points that is
    // 232.5, giving 233, and 251.875, giving 252.
    const Row rows[] = {
        {0, nine, 0, 0},     {4, nine, 6, 6},       {1, nine, 2, 2},  // 1.5 rounds up
        {155, ten, 233, 252}, {84, ten, 126, 137},  // 232.5 and 136.5 round away from zero
        {-1, nine, -2, -2},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(DialogUnitsToPixelsX(r.units, r.base), r.x) << r.units;
        EXPECT_EQ(DialogUnitsToPixelsY(r.units, r.base), r.y) << r.units;
    }
}
