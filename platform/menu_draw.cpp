// How menus look: a bar or strip of titles, and drop-downs with a check column, the text, the text after a
// tab right-aligned, and an arrow for a submenu.
#include <algorithm>
#include <string_view>

#include "fonts.h"
#include "image_draw.h"
#include "menu_store.h"

namespace {

// Measuring, hit testing and painting share these sizes through MenuLevelRect, MenuItemRect and
// MenuTitleRects, so a changed value moves the picture and the clickable rows together.
constexpr int ITEM_HEIGHT = 20;
constexpr int SEPARATOR_HEIGHT = 8;
constexpr int TITLE_PAD = 8;
constexpr int CHECK_COLUMN = 22;
constexpr int ARROW_COLUMN = 18;
constexpr int TAB_GAP = 24;
constexpr int BORDER = 2;

constexpr uint32_t COLOR_FACE = 0xF0F0F0;
constexpr uint32_t COLOR_BORDER = 0x979797;
constexpr uint32_t COLOR_TEXT = 0x000000;
constexpr uint32_t COLOR_GREY_TEXT = 0x6D6D6D;
constexpr uint32_t COLOR_HOT = 0x91C9F7;
constexpr uint32_t COLOR_SEPARATOR = 0xBDBDBD;

int Face() { return FontUiFace(); }

// The item's text before and after its first tab.
std::string_view LeftText(const MenuItemData& item)
{
    // Without a tab, find gives npos and the whole text is the left part. The view points into
    // item.text and must not outlive it.
    return std::string_view(item.text).substr(0, item.text.find('\t'));
}
std::string_view RightText(const MenuItemData& item)
{
    size_t tab = item.text.find('\t');
    return tab == std::string::npos ? std::string_view() : std::string_view(item.text).substr(tab + 1);
}

// Measures the parsed `shown` text, the same string Label draws, so widths match what appears.
int Measure(std::string_view label) { return FontMeasure(Face(), DIALOG_TEXT_PIXELS, DialogParseLabel(label).shown); }

int ItemHeight(const MenuItemData& item) { return item.flags & MENU_ITEM_SEPARATOR ? SEPARATOR_HEIGHT : ITEM_HEIGHT; }

FontMetrics Metrics()
{
    // Starting values, which stand wherever FontGetMetrics leaves m unwritten.
    FontMetrics m{DIALOG_TEXT_PIXELS - 2, 2, DIALOG_TEXT_PIXELS};
    FontGetMetrics(Face(), DIALOG_TEXT_PIXELS, &m);
    return m;
}

// A label with its mnemonic underlined, its pen at x, centred in the row of height h from top.
void Label(BackingImage& image, std::string_view text, int x, int top, int h, const DialogRect& clip, uint32_t ink)
{
    DialogLabel label = DialogParseLabel(text);
    FontMetrics m = Metrics();
    // With h 20, ascent 11 and descent 2, the spare 7 rows give 3 above the text, so the baseline
    // is top + 14.
    int baseline = top + (h - m.ascent - m.descent) / 2 + m.ascent;
    DrawText(image, Face(), DIALOG_TEXT_PIXELS, label.shown, x, baseline, clip, ink);
    if (label.mnemonicBegin == std::string::npos || Face() == 0) return;
    std::string_view shown = label.shown;
    // The underline starts where the text before the mnemonic ends, so that prefix is measured in
    // the same face and size.
    int ux = x + FontMeasure(Face(), DIALOG_TEXT_PIXELS, shown.substr(0, label.mnemonicBegin));
    int uw = FontMeasure(Face(), DIALOG_TEXT_PIXELS,
                         shown.substr(label.mnemonicBegin, label.mnemonicEnd - label.mnemonicBegin));
    DrawFill(image, DrawIntersect({ux, baseline + 1, uw, 1}, clip), ink);
}

// A check mark in the check column of the row.
void CheckMark(BackingImage& image, int x, int y, uint32_t ink)
{
    // Three columns step down, then five climb from y + 1 to y - 3: eight columns in all, each two
    // pixels high.
    for (int k = 0; k < 3; k++) DrawFill(image, {x + k, y + k, 1, 2}, ink);
    for (int k = 0; k < 5; k++) DrawFill(image, {x + 3 + k, y + 1 - k, 1, 2}, ink);
}

// A small triangle pointing right, centred on (x, cy).
void Arrow(BackingImage& image, int x, int cy, uint32_t ink)
{
    // Column heights are 7, 5, 3 and 1, each starting one row lower, which keeps them symmetric
    // about cy.
    for (int k = 0; k < 4; k++) DrawFill(image, {x + k, cy - 3 + k, 1, 7 - 2 * k}, ink);
}

}  // namespace

bool MenuItemUsable(const MenuItemData& item)
{
    return !(item.flags & (MENU_ITEM_SEPARATOR | MENU_ITEM_GREYED));
}

// Separators get a rectangle too, a blank gap of TITLE_PAD, so that a rectangle's index is also
// its item's index; TitleAt and DrawMenuBand rely on this.
std::vector<DialogRect> MenuTitleRects(const MenuData& menu, int y)
{
    std::vector<DialogRect> rects;
    int x = 0;
    for (const MenuItemData& item : menu.items) {
        int w = item.flags & MENU_ITEM_SEPARATOR ? TITLE_PAD : Measure(LeftText(item)) + 2 * TITLE_PAD;
        rects.push_back({x, y, w, MENU_BAR_HEIGHT});
        x += w;
    }
    return rects;
}

// The widest left and right texts may come from different rows. Widths 60 and 30 give 22 + 60 + 24
// + 30 + 18 = 154, or 158 with both borders. The position is taken as given; fitting it to the
// client area is the caller's work.
DialogRect MenuLevelRect(const MenuData& menu, int x, int y)
{
    int left = 0, right = 0, h = 0;
    for (const MenuItemData& item : menu.items) {
        h += ItemHeight(item);
        if (item.flags & MENU_ITEM_SEPARATOR) continue;
        left = std::max(left, Measure(LeftText(item)));
        right = std::max(right, Measure(RightText(item)));
    }
    int w = CHECK_COLUMN + left + (right ? TAB_GAP + right : 0) + ARROW_COLUMN;
    return {x, y, w + 2 * BORDER, h + 2 * BORDER};
}

// The index must not be negative. One past the end gives a rectangle of height 0 below the last
// row.
DialogRect MenuItemRect(const MenuData& menu, const DialogRect& level, int index)
{
    int y = level.y + BORDER;
    for (int i = 0; i < index && i < int(menu.items.size()); i++) y += ItemHeight(menu.items[size_t(i)]);
    int h = index < int(menu.items.size()) ? ItemHeight(menu.items[size_t(index)]) : 0;
    return {level.x + BORDER, y, level.w - 2 * BORDER, h};
}

void DrawMenuBand(BackingImage& image, const MenuData& menu, int y, int highlight)
{
    DrawFill(image, {0, y, image.width, MENU_BAR_HEIGHT}, COLOR_FACE);
    std::vector<DialogRect> titles = MenuTitleRects(menu, y);
    for (size_t i = 0; i < titles.size(); i++) {
        const MenuItemData& item = menu.items[i];
        if (item.flags & MENU_ITEM_SEPARATOR) continue;
        // The highlight goes over the face but under the label; a highlight of -1 matches no
        // title.
        if (int(i) == highlight) DrawFill(image, titles[i], COLOR_HOT);
        uint32_t ink = item.flags & MENU_ITEM_GREYED ? COLOR_GREY_TEXT : COLOR_TEXT;
        Label(image, LeftText(item), titles[i].x + TITLE_PAD, y, MENU_BAR_HEIGHT, titles[i], ink);
    }
}

void DrawMenuLevel(BackingImage& image, const MenuStore& store, const OpenLevel& level)
{
    const MenuData* menu = FindMenu(store, level.menu);
    if (!menu) return;
    DrawFill(image, level.rect, COLOR_FACE);
    // Drawn after the face, whose fill covers the same rectangle and would hide the frame.
    DrawFrame(image, level.rect, COLOR_BORDER);
    for (size_t i = 0; i < menu->items.size(); i++) {
        const MenuItemData& item = menu->items[i];
        DialogRect r = MenuItemRect(*menu, level.rect, int(i));
        if (item.flags & MENU_ITEM_SEPARATOR) {
            DrawFill(image, {r.x + 1, r.y + r.h / 2, r.w - 2, 1}, COLOR_SEPARATOR);
            continue;
        }
        // Greyed rows light up as well, since MoveHover skips only separators.
        if (int(i) == level.hover) DrawFill(image, r, COLOR_HOT);
        uint32_t ink = item.flags & MENU_ITEM_GREYED ? COLOR_GREY_TEXT : COLOR_TEXT;
        if (item.flags & MENU_ITEM_CHECKED) CheckMark(image, r.x + 7, r.y + r.h / 2 - 1, ink);
        Label(image, LeftText(item), r.x + CHECK_COLUMN, r.y, r.h, r, ink);
        std::string_view right = RightText(item);
        // The right text ends where the arrow column begins, on rows with and without a submenu,
        // so these texts line up down the menu.
        if (!right.empty())
            Label(image, right, r.x + r.w - ARROW_COLUMN - Measure(right), r.y, r.h, r, ink);
        if (item.submenu) Arrow(image, r.x + r.w - ARROW_COLUMN + 6, r.y + r.h / 2, ink);
    }
}
