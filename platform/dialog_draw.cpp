/*
 * Paints a dialog that is already laid out, from back to front: background, button strip, picture,
 * icon, text or text field, then the buttons. The view is read and never changed; positions come
 * from its rectangles and from the layout helpers, so drawing and layout have to agree on the same
 * view. DialogDraw sizes the image first. DialogDrawButtons can also run alone to repaint the
 * buttons over an earlier drawing, and then it relies on that image still having the view's size.
 */
#include "dialog_draw.h"

#include "dialog_colors.h"
#include "image_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr int ICON_GLYPH_PIXELS = 22;

void DottedFrame(BackingImage& image, const DialogRect& r, uint32_t rgb)
{
    for (int x = r.x; x < r.x + r.w; x++)
        for (int y : {r.y, r.y + r.h - 1})
            if (((x + y) & 1) == 0) DrawBlend(image, x, y, rgb, 255);
    // The corner rows were done above. Testing the parity of x + y on all four sides keeps the
    // dots alternating around the corners.
    for (int y = r.y + 1; y < r.y + r.h - 1; y++)
        for (int x : {r.x, r.x + r.w - 1})
            if (((x + y) & 1) == 0) DrawBlend(image, x, y, rgb, 255);
}

// One line of dialog text: the clip is the line's own band within the area.
void TextLine(BackingImage& image, const DialogView& view, std::string_view text, int x, int top,
              const DialogRect& area, uint32_t rgb)
{
    // The band reaches one pixel above and below the line so that slightly tall glyphs are not
    // cut; the intersection still keeps them inside the area.
    DialogRect band = DrawIntersect(area, {area.x, top - 1, area.w, view.metrics.lineHeight + 2});
    DrawText(image, view.face, view.pixelSize, text, x, top + view.metrics.ascent, band, rgb);
}

void DrawLines(BackingImage& image, const DialogView& view)
{
    DialogRect area = DialogFieldLines(view);
    // A message box does not scroll, so its scrollTop is ignored.
    int first = view.textField ? view.scrollTop : 0;
    for (size_t k = size_t(std::max(first, 0)); k < view.lines.size(); k++) {
        int top = area.y + int(k - size_t(first)) * view.metrics.lineHeight;
        if (top >= area.y + area.h) break;
        TextLine(image, view, view.lines[k], area.x, top, area, DIALOG_COLOR_TEXT);
    }
}

// A small solid triangle pointing up or down, centred in the rectangle.
void Arrow(BackingImage& image, const DialogRect& r, bool up, uint32_t rgb)
{
    int cx = r.x + r.w / 2, cy = r.y + r.h / 2;
    // Rows are 1, 3, 5 and 7 pixels wide from the tip. Pointing up they run from cy - 2 down to cy
    // + 1, pointing down the other way, so both arrows cover the same four rows.
    for (int k = 0; k < 4; k++) {
        int y = up ? cy - 2 + k : cy + 1 - k;
        DrawFill(image, {cx - k, y, 2 * k + 1, 1}, rgb);
    }
}

void DrawField(BackingImage& image, const DialogView& view)
{
    DrawFill(image, view.textRect, DIALOG_COLOR_WINDOW);
    DrawFrame(image, view.textRect, DIALOG_COLOR_FIELD_BORDER);
    DrawLines(image, view);
    DialogScrollBar bar = DialogScrollBarOf(view);
    // The bar is painted after the text and the frame, so it covers whatever of them lies beneath
    // it.
    DrawFill(image, bar.bar, DIALOG_COLOR_FACE);
    uint32_t arrow = bar.hasThumb ? DIALOG_COLOR_ARROW : DIALOG_COLOR_ARROW_DISABLED;
    Arrow(image, bar.up, true, arrow);
    Arrow(image, bar.down, false, arrow);
    if (bar.hasThumb) DrawFill(image, DrawInset(bar.thumb, 1), DIALOG_COLOR_THUMB);
}

// The icon: a disc in the kind's colour with its sign in the middle.
void DrawIcon(BackingImage& image, const DialogView& view)
{
    const char* sign = view.icon == DIALOG_ICON_ERROR ? "\xC3\x97"  // U+00D7 multiplication sign
                     : view.icon == DIALOG_ICON_WARNING ? "!" : view.icon == DIALOG_ICON_QUESTION ? "?" : "i";
    uint32_t disc = view.icon == DIALOG_ICON_ERROR ? 0xD83B2C : view.icon == DIALOG_ICON_WARNING ? 0xF2B705 : 0x1E64C8;
    uint32_t ink = view.icon == DIALOG_ICON_WARNING ? DIALOG_COLOR_TEXT : DIALOG_COLOR_WINDOW;
    const DialogRect& r = view.iconRect;
    double cx = r.x + r.w / 2.0, cy = r.y + r.h / 2.0, radius = std::min(r.w, r.h) / 2.0 - 0.5;
    for (int y = r.y; y < r.y + r.h; y++)
        for (int x = r.x; x < r.x + r.w; x++) {
            double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            // Coverage falls from full to none across one pixel at the rim, which smooths the
            // edge. In a 32-pixel square the radius is 15.5: a pixel centre at distance 15 or less
            // is opaque, at 15.5 it gets alpha 127, from 16 on nothing.
            DrawBlend(image, x, y, disc, unsigned(std::clamp(radius - d + 0.5, 0.0, 1.0) * 255.0));
        }
    FontMetrics m{};
    // Without font metrics the disc stays, just without its sign.
    if (FontGetMetrics(view.face, ICON_GLYPH_PIXELS, &m) != 0) return;
    int w = FontMeasure(view.face, ICON_GLYPH_PIXELS, sign);
    // The baseline lies half of ascent minus descent below the centre: with ascent 20 and descent
    // 5 it is 7 lower, so the glyph box runs from 13 above to 12 below.
    DrawText(image, view.face, ICON_GLYPH_PIXELS, sign, int(cx) - w / 2, int(cy) + (m.ascent - m.descent) / 2, r, ink);
}

void DrawPicture(BackingImage& image, const DialogView& view)
{
    // Cuts the picture at the dialog's right and bottom edges. If it starts beyond them the size
    // turns negative and the loops draw nothing.
    const int w = std::min(view.pictureWidth, view.width - view.pictureRect.x);
    const int h = std::min(view.pictureHeight, view.height - view.pictureRect.y);
    // A buffer shorter than its stated size is not drawn at all, as the loop would read past its
    // end.
    if (view.picture.size() < size_t(view.pictureWidth) * size_t(view.pictureHeight) * 4) return;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            // The row step uses the full picture width, not the cut w, or the rows would shear.
            // Bytes come as B, G, R, A; the alpha is ignored and the pixel drawn opaque.
            const uint8_t* p = &view.picture[(size_t(y) * size_t(view.pictureWidth) + size_t(x)) * 4];
            DrawBlend(image, view.pictureRect.x + x, view.pictureRect.y + y, uint32_t(p[2]) << 16 | p[1] << 8 | p[0], 255);
        }
}

void DrawButton(BackingImage& image, const DialogView& view, int index)
{
    const DialogButton& b = view.buttons[size_t(index)];
    // Enter goes to the focused button if it is enabled, otherwise to the default one. With focus
    // on a disabled button 1 and default 0, button 0 gets the accent.
    bool focusUsable = view.focusButton >= 0 && view.focusButton < int(view.buttons.size()) &&
                       view.buttons[size_t(view.focusButton)].enabled;
    bool enterTarget = b.enabled && index == (focusUsable ? view.focusButton : view.defaultButton);
    // Disabled is tested first, so a disabled button never looks pushed.
    uint32_t face = !b.enabled                  ? DIALOG_COLOR_BUTTON_DISABLED
                    : index == view.pressedButton ? DIALOG_COLOR_BUTTON_PUSHED
                                                  : DIALOG_COLOR_BUTTON;
    DrawFill(image, b.rect, face);
    uint32_t border = !b.enabled    ? DIALOG_COLOR_BORDER_DISABLED
                      : enterTarget ? DIALOG_COLOR_ACCENT
                                    : DIALOG_COLOR_BUTTON_BORDER;
    DrawFrame(image, b.rect, border);
    // A second frame one pixel further in makes the accent border two pixels thick.
    if (enterTarget) DrawFrame(image, DrawInset(b.rect, 1), DIALOG_COLOR_ACCENT);
    if (index == view.focusButton && b.enabled) DottedFrame(image, DrawInset(b.rect, 3), DIALOG_COLOR_TEXT);

    DialogLabel label = DialogParseLabel(b.label);
    uint32_t ink = b.enabled ? DIALOG_COLOR_TEXT : DIALOG_COLOR_GREY_TEXT;
    int width = FontMeasure(view.face, view.pixelSize, label.shown);
    int x = b.rect.x + (b.rect.w - width) / 2;
    // Centres the text's ascent plus descent: in a 24-pixel button with 12 and 4, the text starts
    // 4 down and its baseline is at 16.
    int top = b.rect.y + (b.rect.h - view.metrics.ascent - view.metrics.descent) / 2;
    DialogRect inside = DrawInset(b.rect, 2);
    DrawText(image, view.face, view.pixelSize, label.shown, x, top + view.metrics.ascent, inside, ink);
    if (label.mnemonicBegin == std::string::npos || view.face == 0) return;
    std::string_view shown = label.shown;
    // The underline starts where the text before the mnemonic ends, found by measuring that
    // prefix; a mnemonic at position 0 gives an empty prefix, so it starts at x.
    int ux = x + FontMeasure(view.face, view.pixelSize, shown.substr(0, label.mnemonicBegin));
    int uw = FontMeasure(view.face, view.pixelSize, shown.substr(label.mnemonicBegin, label.mnemonicEnd - label.mnemonicBegin));
    DrawFill(image, DrawIntersect({ux, top + view.metrics.ascent + 1, uw, 1}, inside), ink);
}

}  // namespace

void DialogDraw(const DialogView& view, BackingImage& image)
{
    BackingResize(image, view.width, view.height);
    bool messageBox = !view.textField;
    DrawFill(image, {0, 0, view.width, view.height}, messageBox ? DIALOG_COLOR_WINDOW : DIALOG_COLOR_FACE);
    DrawFill(image, view.buttonStrip, DIALOG_COLOR_FACE);
    if (!view.picture.empty()) DrawPicture(image, view);
    if (view.icon != DIALOG_ICON_NONE) DrawIcon(image, view);
    if (view.textField) DrawField(image, view);
    else DrawLines(image, view);
    DialogDrawButtons(view, image);
}

void DialogDrawButtons(const DialogView& view, BackingImage& image)
{
    for (size_t i = 0; i < view.buttons.size(); i++) DrawButton(image, view, int(i));
}
