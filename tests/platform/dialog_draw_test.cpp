// Drawing the dialogs off-screen: Japanese text really shows (ink, and different texts look different),
// mnemonics are underlined, disabled and focused buttons look their part, and the error text scrolls.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/dialog_draw.h"
#include "font_test_support.h"

class DialogDraw : public FontsTest {};

namespace {

// Turns the stored blue, green, red, alpha bytes into 0xRRGGBB and drops alpha. It checks no
// bounds, so x and y must lie inside the image.
uint32_t Pixel(const BackingImage& image, int x, int y)
{
    const uint8_t* p = image.pixels.data() + (size_t(y) * size_t(image.width) + size_t(x)) * 4;
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// Both sides move in, so the size shrinks by twice the step: a width of 80 inset by 4 becomes 72.
DialogRect Inset(const DialogRect& r, int by) { return {r.x + by, r.y + by, r.w - 2 * by, r.h - 2 * by}; }

// Counts the pixels that are not exactly the background colour, so the softened edges of glyphs
// count as ink too.
int CountOtherThan(const BackingImage& image, const DialogRect& r, uint32_t background)
{
    int n = 0;
    for (int y = r.y; y < r.y + r.h; y++)
        for (int x = r.x; x < r.x + r.w; x++) n += Pixel(image, x, y) != background;
    return n;
}

// The points come row by row from the top, left to right in each, so the first one lies in the
// topmost row that differs. Both images must cover the rectangle.
std::vector<std::pair<int, int>> Differences(const BackingImage& a, const BackingImage& b, const DialogRect& r)
{
    std::vector<std::pair<int, int>> out;
    for (int y = r.y; y < r.y + r.h; y++)
        for (int x = r.x; x < r.x + r.w; x++)
            if (Pixel(a, x, y) != Pixel(b, x, y)) out.push_back({x, y});
    return out;
}

// The darkest channel sum in a rectangle: near 0 where black text is, high where the text is grey.
int Darkest(const BackingImage& image, const DialogRect& r)
{
    int darkest = 3 * 255;
    for (int y = r.y; y < r.y + r.h; y++)
        for (int x = r.x; x < r.x + r.w; x++) {
            uint32_t p = Pixel(image, x, y);
            darkest = std::min(darkest, int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF));
        }
    return darkest;
}

// The tests below count on the button order of this layout: 0 is the edit button, 1 the quit
// button.
DialogView Error(int face, const std::string& text, const std::string& quit = U8(u8"終了(&X)"),
                 ErrorEditButton edit = ERROR_EDIT_ENABLED)
{
    DialogView v;
    DialogLayoutError(v, face, text, edit, U8(u8"編集(&E)"), quit);
    return v;
}

BackingImage Drawn(const DialogView& v)
{
    BackingImage image;
    DialogDraw(v, image);
    return image;
}

// Gives "行1", "行2" and so on, each different from its neighbours, so that a shift by one line can
// be seen. The last line ends in a line break too.
std::string Numbered(int lines)
{
    std::string text;
    for (int i = 1; i <= lines; i++) text += U8(u8"行") + std::to_string(i) + "\r\n";
    return text;
}

}  // namespace

TEST_F(DialogDraw, JapaneseTextLeavesInkInTheButtonsAndTheField)
{
    int face = JapaneseFace();
    if (face == 0) GTEST_SKIP() << "fontconfig finds no face with Japanese glyphs";
    DialogView v = Error(face, U8(u8"スクリプトの実行中にエラーが発生しました。"));
    BackingImage image = Drawn(v);
    ASSERT_EQ(image.width, v.width);
    ASSERT_EQ(image.height, v.height);
    // Starts at byte 3 and steps by 4, which visits the alpha of each pixel: the whole image must
    // be opaque.
    for (size_t i = 3; i < image.pixels.size(); i += 4) ASSERT_EQ(image.pixels[i], 255);

    for (const DialogButton& b : v.buttons) {
        // Two pixels in from the corner is the bare button face, past the border. The count below
        // starts four pixels in, which leaves out the border and the focus mark at three, so what
        // it finds is the label.
        uint32_t buttonFace = Pixel(image, b.rect.x + 2, b.rect.y + 2);
        EXPECT_GT(CountOtherThan(image, Inset(b.rect, 4), buttonFace), 20) << b.label;
    }
    DialogRect lines = DialogFieldLines(v);
    // The corner pixel of the text area stands for the field's paper; whatever differs from it is
    // text.
    EXPECT_GT(CountOtherThan(image, lines, Pixel(image, lines.x, lines.y)), 50);
}

TEST_F(DialogDraw, DifferentJapaneseTextsLookDifferent)
{
    int face = JapaneseFace();
    if (face == 0) GTEST_SKIP() << "fontconfig finds no face with Japanese glyphs";
    // Both pairs have the same number of characters. If the face lacked the glyphs, the same
    // substitute would be drawn for each one and the two images would match.
    DialogView a = Error(face, U8(u8"エラー"), U8(u8"終了(&X)"));
    DialogView b = Error(face, U8(u8"警告だ"), U8(u8"中止(&X)"));
    BackingImage ia = Drawn(a), ib = Drawn(b);
    EXPECT_FALSE(Differences(ia, ib, a.buttons[1].rect).empty()) << "the labels look alike: glyphs are missing";
    EXPECT_FALSE(Differences(ia, ib, DialogFieldLines(a)).empty()) << "the texts look alike: glyphs are missing";
}

TEST_F(DialogDraw, TheMnemonicIsUnderlinedUnderItsCharacterOnly)
{
    int face = JapaneseFace();
    if (face == 0) GTEST_SKIP() << "fontconfig finds no face with Japanese glyphs";
    // Both labels show the same characters, since "&" is not drawn and only marks the X. What
    // differs between the two images is therefore the underline alone.
    DialogView marked = Error(face, "", U8(u8"終了(&X)"));
    DialogView plain = Error(face, "", U8(u8"終了(X)"));
    std::vector<std::pair<int, int>> diff = Differences(Drawn(marked), Drawn(plain), marked.buttons[1].rect);
    ASSERT_FALSE(diff.empty());
    // The first difference gives the row that all the others must share, and the loop widens left
    // and right to the ends of the line.
    int row = diff.front().second, left = diff.front().first, right = left;
    for (auto [x, y] : diff) {
        EXPECT_EQ(y, row) << "the underline is one straight row";
        left = std::min(left, x);
        right = std::max(right, x);
    }
    // All points lie in one row and none occurs twice, so a count equal to the span means a line
    // without a break.
    EXPECT_EQ(int(diff.size()), right - left + 1) << "the underline has no gaps";
    EXPECT_EQ(right - left + 1, FontMeasure(face, DIALOG_TEXT_PIXELS, "X"));
    DialogRect b = marked.buttons[1].rect;
    // The label is centred by its width without the "&": in a button 80 wide, a label of 50 would
    // start 15 pixels in. The underline must begin after the width of "終了(", where the X starts.
    int labelLeft = b.x + (b.w - FontMeasure(face, DIALOG_TEXT_PIXELS, U8(u8"終了(X)"))) / 2;
    EXPECT_EQ(left, labelLeft + FontMeasure(face, DIALOG_TEXT_PIXELS, U8(u8"終了(")));
    EXPECT_GT(row, b.y + b.h / 2) << "under the text, not through it";
}

TEST_F(DialogDraw, ADisabledButtonIsGreyed)
{
    int face = JapaneseFace();
    if (face == 0) GTEST_SKIP() << "fontconfig finds no face with Japanese glyphs";
    DialogView enabled = Error(face, "");
    // With focus and default on the quit button, the edit button has no focus mark or heavy
    // outline whose dark pixels could pass for label ink.
    enabled.focusButton = enabled.defaultButton = 1;  // both look alike but for the enabled flag
    DialogView disabled = enabled;
    disabled.buttons[0].enabled = false;
    BackingImage ie = Drawn(enabled), id = Drawn(disabled);
    DialogRect edit = enabled.buttons[0].rect;
    // The sums run from 0 to 765. An enabled label needs a pixel below 192, while the darkest
    // pixel of a disabled one must stay above 384, so the two cannot be confused by softened
    // edges.
    EXPECT_LT(Darkest(ie, Inset(edit, 3)), 3 * 0x40) << "an enabled label is black";
    EXPECT_GT(Darkest(id, Inset(edit, 3)), 3 * 0x80) << "a disabled label is grey";
    EXPECT_NE(Pixel(ie, edit.x + 2, edit.y + 2), Pixel(id, edit.x + 2, edit.y + 2)) << "and so is its face";
    // Only button 0 changed its flag, so any difference here would mean that the state of one
    // button leaks into the drawing of another.
    EXPECT_TRUE(Differences(ie, id, enabled.buttons[1].rect).empty()) << "the other button is untouched";
}

TEST_F(DialogDraw, TheFocusedButtonCarriesTheFocusMarkAndTheDefaultOutline)
{
    int face = JapaneseFace();
    if (face == 0) GTEST_SKIP() << "fontconfig finds no face with Japanese glyphs";
    DialogView onEdit = Error(face, "");
    DialogView onQuit = onEdit;
    // Only the focus moves; the default button of the copy stays as the layout set it, so the
    // outline checked below has to follow focusButton.
    onQuit.focusButton = 1;
    BackingImage ie = Drawn(onEdit), iq = Drawn(onQuit);
    DialogRect edit = onEdit.buttons[0].rect, quit = onEdit.buttons[1].rect;
    // The dotted focus mark runs three pixels inside the border, above the label.
    DialogRect markRow{edit.x + 4, edit.y + 3, edit.w - 8, 1};
    // The face colour is taken from the same button in the same image, so only the dots of the
    // mark count, not a change of face between the two drawings.
    EXPECT_GT(CountOtherThan(ie, markRow, Pixel(ie, edit.x + 2, edit.y + 2)), 5);
    EXPECT_EQ(CountOtherThan(iq, markRow, Pixel(iq, edit.x + 2, edit.y + 2)), 0);
    // The outline of the button that Enter presses follows the focus.
    EXPECT_NE(Pixel(ie, edit.x, edit.y + edit.h / 2), Pixel(iq, edit.x, edit.y + edit.h / 2));
    // The middle of the left edge keeps clear of the corners. The focused button must show the
    // same outline there whichever of the two it is.
    EXPECT_EQ(Pixel(ie, edit.x, edit.y + edit.h / 2), Pixel(iq, quit.x, quit.y + quit.h / 2));
}

TEST_F(DialogDraw, TheScrollOffsetMovesTheTextByWholeLines)
{
    int face = JapaneseFace();
    if (face == 0) GTEST_SKIP() << "fontconfig finds no face with Japanese glyphs";
    // Sixty lines are meant to overflow the field; the next check makes sure of it, since without
    // a range there would be nothing to scroll.
    DialogView top = Error(face, Numbered(60));
    ASSERT_GT(DialogScrollRange(top), 0);
    DialogView next = top;
    ASSERT_TRUE(DialogScrollTo(next, 1));
    BackingImage it = Drawn(top), in = Drawn(next);
    DialogRect lines = DialogFieldLines(top);
    int lh = top.metrics.lineHeight, visible = DialogVisibleLines(top);
    ASSERT_FALSE(Differences(it, in, lines).empty());
    // Line k stands one line higher: compare the lines that have their neighbours drawn in both.
    for (int y = lines.y + lh; y < lines.y + (visible - 2) * lh; y++)
        for (int x = lines.x; x < lines.x + lines.w; x++)
            ASSERT_EQ(Pixel(in, x, y), Pixel(it, x, y + lh)) << "at " << x << "," << y;
}

TEST_F(DialogDraw, TheThumbShowsOnlyWhenTheTextScrollsAndFollowsTheOffset)
{
    int face = JapaneseFace();
    if (face == 0) GTEST_SKIP() << "fontconfig finds no face with Japanese glyphs";
    DialogView shortText = Error(face, "one line");
    DialogView longText = Error(face, Numbered(60));
    DialogView bottom = longText;
    // Scrolling by the full range puts the thumb at the lower end, which leaves the upper end of
    // the track bare in this image.
    DialogScrollTo(bottom, DialogScrollRange(bottom));
    DialogRect track = DialogScrollBarOf(longText).track;
    BackingImage is = Drawn(shortText), il = Drawn(longText), ib = Drawn(bottom);
    EXPECT_EQ(CountOtherThan(is, track, Pixel(is, track.x, track.y)), 0) << "nothing to scroll: no thumb";
    // The bare track colour comes from the image scrolled to the bottom: in the image at the top,
    // the first track pixel may belong to the thumb itself.
    EXPECT_GT(CountOtherThan(il, track, Pixel(ib, track.x, track.y)), 0) << "a thumb at the top";
    EXPECT_FALSE(Differences(il, ib, track).empty()) << "the thumb moves with the offset";
    DialogScrollBar bar = DialogScrollBarOf(longText);
    // Both views stand at offset 0, so the arrow's look must depend on whether the text can scroll
    // at all, not on having reached the top.
    EXPECT_FALSE(Differences(is, il, bar.up).empty()) << "the arrows are greyed when nothing scrolls";
}

TEST_F(DialogDraw, AMessageBoxShowsItsIconTextAndButtons)
{
    int face = JapaneseFace();
    if (face == 0) GTEST_SKIP() << "fontconfig finds no face with Japanese glyphs";
    DialogView v;
    DialogLayoutMessageBox(v, face, U8(u8"終了します。よろしいですか？"), DIALOG_YES_NO, DIALOG_ICON_INFORMATION,
                           1024, 768);
    BackingImage image = Drawn(v);
    // One pixel in from the corner is the box's plain background, the reference for icon, text and
    // button band alike.
    uint32_t paper = Pixel(image, 1, 1);
    EXPECT_GT(CountOtherThan(image, v.iconRect, paper), 300) << "the icon's disc";
    EXPECT_GT(CountOtherThan(image, v.textRect, paper), 50);
    EXPECT_NE(Pixel(image, 1, v.buttonStrip.y + 1), paper) << "the buttons stand on their own band";
    for (const DialogButton& b : v.buttons)
        EXPECT_GT(CountOtherThan(image, Inset(b.rect, 4), Pixel(image, b.rect.x + 2, b.rect.y + 2)), 20) << b.label;
}

// Face 0 stands for no font, so no label can be expected. Only the left border of each button is
// compared with the background, and the test needs no Japanese face and never skips.
TEST_F(DialogDraw, WithoutAFontTheButtonsStillShow)
{
    DialogView v;
    DialogLayoutMessageBox(v, 0, "text", DIALOG_OK_CANCEL, DIALOG_ICON_ERROR, 1024, 768);
    BackingImage image = Drawn(v);
    ASSERT_EQ(image.width, v.width);
    for (const DialogButton& b : v.buttons) EXPECT_NE(Pixel(image, b.rect.x, b.rect.y + 5), Pixel(image, 1, 1));
}
