/*
 * Computes where everything in a dialog goes and keeps the result, with the dialog's state, in a
 * DialogView. Both layout functions start by resetting the view, then wrap the text with the
 * font's own widths, and place the buttons. The scrolling functions store nothing but scrollTop:
 * visible lines, range and scroll bar are worked out afresh from the text rectangle, the line
 * count and the line height, so they agree with each other after a new layout. Labels keep their
 * '&' marks in the view and are parsed whenever they are measured or searched for a mnemonic.
 */
#include "dialog_layout.h"

#include <algorithm>

#include "common/ascii_case.h"

namespace {
// a * b / c rounded half away from zero; c > 0.
int MulDivRound(int a, int b, int c) {
    // The product is taken in 64 bits so that it cannot overflow before the division. Division
    // truncates toward zero, so half of c is added or subtracted by sign: -3 * 6 / 4 is -4.5 and
    // gives (-18 - 2) / 4 = -5.
    long long n = static_cast<long long>(a) * b;
    long long q = (n >= 0 ? n + c / 2 : n - c / 2) / c;
    return static_cast<int>(q);
}

// The message box, in pixels.
constexpr int BOX_MARGIN = 20;
constexpr int BOX_ICON = 32;
constexpr int BOX_ICON_GAP = 12;
constexpr int BOX_MIN_WIDTH = 180;
constexpr int BUTTON_WIDTH = 75;
constexpr int BUTTON_HEIGHT = 23;
constexpr int BUTTON_GAP = 8;
constexpr int BUTTON_PADDING = 16;  // beside a label too long for the usual width
// Above and below the buttons, which makes the band 23 + 2 * 10 = 43 pixels high.
constexpr int STRIP_PADDING = 10;
constexpr int STRIP_SIDE = 12;

// The error dialog's grid is in dialog units of its 9-point font: a quarter of the font's average character
// width across, an eighth of its height down (6 and 12 pixels at 96 dots an inch).
constexpr int BASE_UNIT_X = 6;
constexpr int BASE_UNIT_Y = 12;

// The text field: its border, the room between border and text, and the scroll bar's width.
constexpr int FIELD_BORDER = 1;
constexpr int FIELD_PAD_LEFT = 3;
constexpr int FIELD_PAD = 2;
constexpr int SCROLL_BAR = 17;
// Keeps the thumb large enough to grab when the text is very long.
constexpr int SCROLL_THUMB_MIN = 8;

// Rounds halves up for values of 0 or more, which is all the fixed grid uses: 189 units across are
// 1134 / 4 = 283.5, so 284 pixels.
int RoundDiv(int value, int divisor) { return (value * 2 + divisor) / (divisor * 2); }
int UnitsX(int units) { return RoundDiv(units * BASE_UNIT_X, 4); }
int UnitsY(int units) { return RoundDiv(units * BASE_UNIT_Y, 8); }
DialogRect UnitsRect(int x, int y, int w, int h) { return {UnitsX(x), UnitsY(y), UnitsX(w), UnitsY(h)}; }

void StartView(DialogView& view, int face)
{
    // The reset also clears scroll position, focus and any gesture under way, so a layout must
    // come before any state is set. It restores pixelSize as well, which the metrics below are
    // asked for.
    view = DialogView{};
    view.face = face;
    if (FontGetMetrics(face, view.pixelSize, &view.metrics) != 0)
        view.metrics = {view.pixelSize - 2, 2, view.pixelSize};
}

// Characters between which Japanese text may break: the CJK blocks, kana and full-width forms.
bool IsWide(uint32_t c) { return c >= 0x2E80 && c <= 0xFFEF; }

// One decoded character: its byte range in the line and its width in pixels. Wrapping counts in
// characters, so a cut never falls inside a UTF-8 sequence.
struct WrapChar {
    size_t begin, end;
    uint32_t codepoint;
    int advance;
};

// Takes character indexes, `to` exclusive, and drops the spaces at the end. A range of nothing but
// spaces gives an empty line.
std::string Slice(std::string_view line, const std::vector<WrapChar>& chars, size_t from, size_t to)
{
    while (to > from && chars[to - 1].codepoint == ' ') to--;
    if (to <= from) return "";
    return std::string(line.substr(chars[from].begin, chars[to - 1].end - chars[from].begin));
}

void WrapLine(int face, int pixelSize, std::string_view line, int width, std::vector<std::string>& out)
{
    // Fills lines greedily. At 6 pixels a character and a width of 30, "ab cdefg" overflows at
    // 'e'; the last break is before 'c', so "ab" goes out and "cd" is carried over to become
    // "cdefg".
    std::vector<WrapChar> chars;
    for (size_t pos = 0; pos < line.size();) {
        size_t begin = pos;
        uint32_t c = FontNextCodepoint(line, pos);
        chars.push_back({begin, pos, c, FontAdvance(face, pixelSize, c)});
    }
    size_t start = 0, breakAt = 0;
    int lineWidth = 0;
    for (size_t i = 0; i < chars.size(); i++) {
        if (i > start && (chars[i - 1].codepoint == ' ' || IsWide(chars[i].codepoint) || IsWide(chars[i - 1].codepoint)))
            breakAt = i;
        // A space may hang past the edge; anything else starts a new line, at the last break if there is one.
        while (i > start && lineWidth + chars[i].advance > width && chars[i].codepoint != ' ') {
            // Without a break since the line's start, the cut falls right before the character
            // that does not fit.
            size_t cut = breakAt > start ? breakAt : i;
            out.push_back(Slice(line, chars, start, cut));
            start = cut;
            while (start < i && chars[start].codepoint == ' ') start++;
            breakAt = start;
            lineWidth = 0;
            // The characters carried over are measured again, and the loop tests once more whether
            // the next one fits behind them. Each pass moves start forward, so the loop ends; a
            // single character wider than the width gets a line of its own.
            for (size_t k = start; k < i; k++) lineWidth += chars[k].advance;
        }
        lineWidth += chars[i].advance;
    }
    // Runs for an empty line too, so a blank line in the text stays a blank line.
    out.push_back(Slice(line, chars, start, chars.size()));
}

int LongestLine(const DialogView& view)
{
    int widest = 0;
    for (const std::string& line : view.lines)
        widest = std::max(widest, FontMeasure(view.face, view.pixelSize, line));
    return widest;
}

void AddButton(DialogView& view, const char* label, int id)
{
    DialogButton button;
    button.label = label;
    button.id = id;
    view.buttons.push_back(button);
}

// Escape and the close button answer Cancel where there is one; in a Yes/No box they answer No, in an OK box OK.
constexpr MessageButton OK_BUTTONS[] = {
    {"OK", "OK", DIALOG_ANSWER_OK, MESSAGE_BUTTON_DEFAULT | MESSAGE_BUTTON_CANCEL},
};
constexpr MessageButton OK_CANCEL_BUTTONS[] = {
    {"OK", "OK", DIALOG_ANSWER_OK, MESSAGE_BUTTON_DEFAULT},
    {"キャンセル", "キャンセル", DIALOG_ANSWER_CANCEL, MESSAGE_BUTTON_CANCEL},
};
constexpr MessageButton YES_NO_BUTTONS[] = {
    {"はい(&Y)", "はい", DIALOG_ANSWER_YES, MESSAGE_BUTTON_DEFAULT},
    {"いいえ(&N)", "いいえ", DIALOG_ANSWER_NO, MESSAGE_BUTTON_CANCEL},
};
// No has no role here because Escape belongs to Cancel; it is reached by its mnemonic, the focus
// or the mouse.
constexpr MessageButton YES_NO_CANCEL_BUTTONS[] = {
    {"はい(&Y)", "はい", DIALOG_ANSWER_YES, MESSAGE_BUTTON_DEFAULT},
    {"いいえ(&N)", "いいえ", DIALOG_ANSWER_NO, 0},
    {"キャンセル", "キャンセル", DIALOG_ANSWER_CANCEL, MESSAGE_BUTTON_CANCEL},
};

// Takes the count from the array's type, so a table can grow without a number to keep in step. The
// tables live as long as the program, so the pointer in the list stays valid.
template <int N>
MessageButtonList ListOf(const MessageButton (&buttons)[N])
{
    return {buttons, N};
}

void AddMessageButtons(DialogView& view, DialogButtons buttons)
{
    const MessageButtonList list = DialogMessageButtons(buttons);
    for (int i = 0; i < list.count; i++) {
        const MessageButton& b = list.buttons[i];
        // The button is added below, so the size before that is its index.
        if (b.roles & MESSAGE_BUTTON_DEFAULT) view.defaultButton = int(view.buttons.size());
        if (b.roles & MESSAGE_BUTTON_CANCEL) view.cancelButton = int(view.buttons.size());
        AddButton(view, b.label, b.answer);
    }
    view.focusButton = view.defaultButton;
}

// Places the buttons right-aligned in the band at the bottom; returns the width the row needs.
int PlaceMessageButtons(DialogView& view, bool measureOnly)
{
    // With measureOnly the view's width is not yet known and x goes unused; placing needs both the
    // width and buttonStrip set.
    int x = view.width - STRIP_SIDE;
    int row = 0;
    // Runs from the last button to the first, since x moves left from the right edge; the buttons
    // still read in table order.
    for (size_t i = view.buttons.size(); i-- > 0;) {
        DialogButton& b = view.buttons[i];
        // A label 70 pixels wide makes a button of 86; up to 59 the usual 75 holds.
        int w = std::max(BUTTON_WIDTH, FontMeasure(view.face, view.pixelSize, DialogParseLabel(b.label).shown) +
                                           BUTTON_PADDING);
        row += w + (row ? BUTTON_GAP : 0);
        if (measureOnly) continue;
        x -= w;
        b.rect = {x, view.buttonStrip.y + STRIP_PADDING, w, BUTTON_HEIGHT};
        x -= BUTTON_GAP;
    }
    return row;
}

}  // namespace

MessageButtonList DialogMessageButtons(DialogButtons buttons)
{
    switch (buttons) {
    case DIALOG_OK_CANCEL: return ListOf(OK_CANCEL_BUTTONS);
    case DIALOG_YES_NO: return ListOf(YES_NO_BUTTONS);
    case DIALOG_YES_NO_CANCEL: return ListOf(YES_NO_CANCEL_BUTTONS);
    default: return ListOf(OK_BUTTONS);
    }
}

DialogBaseUnits DialogBaseUnitsForPoints(int points) {
    int height = MulDivRound(points, 96, 72);
    return {height / 2, height};
}
// Unlike the fixed grid above, this takes the font's base units: 16 units down are 24 pixels at a
// base of 12 and 26 at 13.
int DialogUnitsToPixelsX(int units, DialogBaseUnits base) { return MulDivRound(units, base.x, 4); }
int DialogUnitsToPixelsY(int units, DialogBaseUnits base) { return MulDivRound(units, base.y, 8); }

// The right and bottom edges lie outside, so touching rectangles never both claim a point and an
// empty one claims none.
bool DialogRectHas(const DialogRect& r, int x, int y) { return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h; }

void DialogLayoutMessageBox(DialogView& view, int face, std::string_view text, DialogButtons buttons,
                            DialogIcon icon, int screenWidth, int screenHeight)
{
    StartView(view, face);
    // A screen size that is not known is taken as 1024 x 768.
    if (screenWidth <= 0 || screenHeight <= 0) screenWidth = 1024, screenHeight = 768;
    AddMessageButtons(view, buttons);
    view.icon = icon;
    int iconRoom = icon != DIALOG_ICON_NONE ? BOX_ICON + BOX_ICON_GAP : 0;
    // On a screen 1024 wide with an icon: 640 - 40 - 44 = 556 pixels. The floor of 120 keeps lines
    // readable on a very narrow screen.
    int wrap = std::max(120, screenWidth * 5 / 8 - 2 * BOX_MARGIN - iconRoom);
    view.lines = DialogWrapText(face, view.pixelSize, text, wrap);
    int textWidth = LongestLine(view);
    int textHeight = int(view.lines.size()) * view.metrics.lineHeight;
    int content = std::max(textHeight, iconRoom ? BOX_ICON : 0);
    int stripHeight = BUTTON_HEIGHT + 2 * STRIP_PADDING;

    // Two buttons of 75 need 75 + 8 + 75 + 24 = 182 pixels, just over the minimum; a lone OK
    // button leaves it to the text or the minimum.
    view.width = std::max({2 * BOX_MARGIN + iconRoom + textWidth, PlaceMessageButtons(view, true) + 2 * STRIP_SIDE,
                           BOX_MIN_WIDTH});
    view.width = std::min(view.width, screenWidth);
    view.height = std::min(2 * BOX_MARGIN + content + stripHeight, screenHeight);
    // Measured up from the bottom after the height is capped, so on a low screen the text is cut
    // and the buttons stay in view.
    view.buttonStrip = {0, view.height - stripHeight, view.width, stripHeight};
    if (iconRoom) view.iconRect = {BOX_MARGIN, BOX_MARGIN, BOX_ICON, BOX_ICON};
    // Text shorter than the icon is centred on it: one line of 12 pixels starts (32 - 12) / 2 = 10
    // below the icon's top.
    int textTop = BOX_MARGIN + (iconRoom && textHeight < BOX_ICON ? (BOX_ICON - textHeight) / 2 : 0);
    view.textRect = {BOX_MARGIN + iconRoom, textTop, std::min(textWidth, view.width - BOX_MARGIN - iconRoom),
                     std::max(0, std::min(textHeight, view.buttonStrip.y - textTop))};
    PlaceMessageButtons(view, false);
}

void DialogLayoutError(DialogView& view, int face, std::string_view text, ErrorEditButton edit,
                       std::string_view editLabel, std::string_view quitLabel)
{
    StartView(view, face);
    view.width = UnitsX(198);
    view.height = UnitsY(185);
    view.textField = true;
    view.textRect = UnitsRect(4, 4, 189, 151);
    // DialogFieldLines reads textField and textRect, so both must be set by now. The field is 284
    // pixels wide, which leaves 284 - 2 - 3 - 2 - 17 = 260 for the text.
    view.lines = DialogWrapText(face, view.pixelSize, text, DialogFieldLines(view).w);
    if (edit != ERROR_EDIT_ABSENT) {
        DialogButton button{std::string(editLabel), UnitsRect(90, 162, 50, 16), ERROR_BUTTON_EDIT,
                            edit == ERROR_EDIT_ENABLED};
        view.buttons.push_back(button);
    }
    view.buttons.push_back({std::string(quitLabel), UnitsRect(144, 162, 50, 16), ERROR_BUTTON_QUIT, true});
    // An enabled edit button is the default, otherwise quit, the last one. cancelButton stays -1,
    // so Escape does nothing here.
    view.defaultButton = edit == ERROR_EDIT_ENABLED ? 0 : int(view.buttons.size()) - 1;
    view.focusButton = view.defaultButton;
}

std::vector<std::string> DialogWrapText(int face, int pixelSize, std::string_view text, int width)
{
    std::vector<std::string> out;
    std::string line;
    auto finish = [&] {
        WrapLine(face, pixelSize, line, std::max(width, 1), out);
        line.clear();
    };
    for (size_t i = 0; i < text.size(); i++) {
        char c = text[i];
        if (c == '\n') finish();
        else if (c == '\t') line += "    ";
        else if (c != '\r') line += c;
    }
    // Ends the last line, which has no newline after it. Empty text thus gives one empty line, and
    // "a\n" gives "a" and an empty one.
    finish();
    return out;
}

DialogRect DialogFieldLines(const DialogView& view)
{
    const DialogRect& f = view.textRect;
    if (!view.textField) return f;
    int inset = FIELD_BORDER + FIELD_PAD;
    return {f.x + FIELD_BORDER + FIELD_PAD_LEFT, f.y + inset,
            std::max(0, f.w - 2 * FIELD_BORDER - FIELD_PAD_LEFT - FIELD_PAD - SCROLL_BAR), std::max(0, f.h - 2 * inset)};
}

int DialogVisibleLines(const DialogView& view)
{
    // A part of a line at the bottom does not count: 221 pixels at 12 a line show 18.
    return std::max(1, DialogFieldLines(view).h / std::max(1, view.metrics.lineHeight));
}

int DialogScrollRange(const DialogView& view)
{
    if (!view.textField) return 0;
    return std::max(0, int(view.lines.size()) - DialogVisibleLines(view));
}

bool DialogScrollTo(DialogView& view, int top)
{
    // Callers may pass any line, even a negative one; the result tells them whether a redraw is
    // needed.
    top = std::clamp(top, 0, DialogScrollRange(view));
    if (top == view.scrollTop) return false;
    view.scrollTop = top;
    return true;
}

DialogScrollBar DialogScrollBarOf(const DialogView& view)
{
    DialogScrollBar s;
    if (!view.textField) return s;
    const DialogRect& f = view.textRect;
    s.bar = {f.x + f.w - FIELD_BORDER - SCROLL_BAR, f.y + FIELD_BORDER, SCROLL_BAR, std::max(0, f.h - 2 * FIELD_BORDER)};
    // In a very low field the two arrows share the height and leave little or no track.
    int arrow = std::min(SCROLL_BAR, s.bar.h / 2);
    s.up = {s.bar.x, s.bar.y, SCROLL_BAR, arrow};
    s.down = {s.bar.x, s.bar.y + s.bar.h - arrow, SCROLL_BAR, arrow};
    s.track = {s.bar.x, s.bar.y + arrow, SCROLL_BAR, s.bar.h - 2 * arrow};
    int range = DialogScrollRange(view);
    // A range above 0 means there are more lines than are shown, so neither division below has a
    // zero divisor.
    if (range <= 0 || s.track.h <= 0) return s;
    int total = int(view.lines.size());
    // The thumb takes the share of the track that the visible lines take of the text: 191 * 18 /
    // 50 = 68 pixels. At the largest scrollTop the offset is 191 - 68 = 123, which puts it at the
    // track's end.
    int length = std::clamp(s.track.h * DialogVisibleLines(view) / total, std::min(SCROLL_THUMB_MIN, s.track.h), s.track.h);
    int offset = (s.track.h - length) * view.scrollTop / range;
    s.thumb = {s.track.x, s.track.y + offset, SCROLL_BAR, length};
    s.hasThumb = true;
    return s;
}

// "はい(&Y)" shows as "はい(Y)" with the mnemonic at bytes 7 to 8, the two kana taking three bytes
// each; "A&&B" shows as "A&B".
DialogLabel DialogParseLabel(std::string_view label)
{
    DialogLabel out;
    for (size_t i = 0; i < label.size();) {
        if (label[i] != '&') {
            out.shown += label[i++];
            continue;
        }
        if (++i >= label.size()) break;  // a '&' at the end marks nothing
        if (label[i] == '&') {
            out.shown += label[i++];
            continue;
        }
        size_t next = i;
        FontNextCodepoint(label, next);
        // Only the first marked character becomes the mnemonic; later marks are dropped from the
        // text all the same. The positions are taken before the character is appended.
        if (out.mnemonicBegin == std::string::npos) {
            out.mnemonicBegin = out.shown.size();
            out.mnemonicEnd = out.shown.size() + (next - i);
        }
        out.shown.append(label.substr(i, next - i));
        i = next;
    }
    return out;
}

char DialogMnemonic(std::string_view label)
{
    DialogLabel parsed = DialogParseLabel(label);
    // A mnemonic longer than one byte is not ASCII, so a marked kana gives 0.
    if (parsed.mnemonicBegin == std::string::npos || parsed.mnemonicEnd != parsed.mnemonicBegin + 1) return 0;
    char c = ToUpperAscii(parsed.shown[parsed.mnemonicBegin]);
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
    return 0;
}
