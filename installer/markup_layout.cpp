// The layout of markup text: lines of runs inside a box, "@" codes, line breaks by width with hanging
// punctuation, the stop at the box's bottom.
#include <algorithm>
#include <cstring>

#include "installer/markup_lead.h"
#include "installer/markup_text.h"

namespace {

constexpr int MAX_SIZE = 8192;

// The thirteen characters that may hang past the right edge.
bool IsNoBreak(const uint8_t* c, int n)
{
    static const uint8_t pairs[9][2] = {{0x81, 0x42}, {0x81, 0x41}, {0x81, 0x76}, {0x81, 0x6A}, {0x81, 0x78},
                                        {0x81, 0x68}, {0x81, 0x74}, {0x81, 0x84}, {0x81, 0x63}};
    if (n == 1) return c[0] == 0x2E || c[0] == 0x2C || c[0] == 0x22 || c[0] == 0x29;
    for (const auto& p : pairs)
        if (c[0] == p[0] && c[1] == p[1]) return true;
    return false;
}

int ClampSize(int64_t v) { return int(std::clamp<int64_t>(v, 0, MAX_SIZE)); }

int HexDigit(uint8_t c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

// What a code or a character does to the run.
enum Step { GO_ON, END_RUN, END_LINE };

struct Layout {
    const TextBox& box;
    const uint8_t* text;
    const MarkupSink& sink;
    size_t i = 0;
    int64_t penX = 0, penY = 0;
    int curW = 0, curH = 0;
    uint32_t colour = 0;
    int bold = 0, italic = 0;
    int64_t indent = 0;
    int64_t tab = 0;  // pending tab position, 0 none
    bool freePlacement = false;
    int lineHeight = 0;
    bool placed = false;
    bool textEnded = false;
    // The run.
    char buffer[MARKUP_RUN_SIZE] = {};
    int length = 0;
    int64_t runWidth = 0, runDown = 0, runGap = 0;
    int runW = 0, runH = 0, runBold = 0, runItalic = 0;
    uint32_t runColour = 0;

    Layout(const TextBox& b, const uint8_t* t, const MarkupSink& s) : box(b), text(t), sink(s) {}

    int64_t Right() const { return int64_t(box.x) + box.width; }

    // Byte count of the character at j: 2 for a lead byte with a byte after it; "@" and the end count 1.
    int CharBytes(size_t j) const { return IsMarkupLeadByte(text[j]) && text[j + 1] != 0 ? 2 : 1; }

    void StartRun()
    {
        if (tab != 0) {
            penX = tab;
            tab = 0;
        }
        length = 0;
        runWidth = runDown = runGap = 0;
        runW = curW;
        runH = curH;
        runBold = bold;
        runItalic = italic;
        runColour = colour;
    }

    void DrawRun()
    {
        if (length > 0) {
            int64_t y = penY + lineHeight - runH;
            if (runH < 16 && runH != lineHeight) y -= (16 - runH) * 17 / 100 + 1;
            MarkupRun run{int(penX), int(y), buffer, length, runW, runH, int(runWidth), runBold, runItalic, runColour};
            sink.drawRun(sink.ctx, run);
            penX += runWidth;
        }
        penY += runDown;
    }

    // Appends a character; a full buffer is drawn first and a new run goes on at the pen.
    void Append(const uint8_t* c, int n, int64_t width)
    {
        if (length + n > MARKUP_RUN_SIZE - 1) {
            DrawRun();
            StartRun();
        }
        std::memcpy(buffer + length, c, size_t(n));
        length += n;
        runWidth += width;
        placed = true;
    }

    // The three-digit argument at j; false when the terminator cuts it (the text then ends).
    bool Number(size_t j, int* value)
    {
        int v = 0;
        for (int k = 0; k < 3; k++) {
            uint8_t c = text[j + size_t(k)];
            if (c == 0) {
                i = j + size_t(k);
                textEnded = true;
                return false;
            }
            v = v * 10 + (c >= '0' && c <= '9' ? c - '0' : 0);
        }
        *value = v;
        i = j + 3;
        return true;
    }

    // A size code: the new sizes, and the line's height while the line has no character.
    void SetSize(int64_t w, int64_t h)
    {
        curW = ClampSize(w);
        curH = ClampSize(h);
        if (!placed) lineHeight = curH;
    }

    // An ordinary character at i, then the width check and hanging; true when the line ends after it.
    bool Ordinary(const uint8_t* c, int n, size_t next)
    {
        Append(c, n, int64_t(n) * curW);
        i = next;
        int m = CharBytes(i);
        if (freePlacement || penX + runWidth + int64_t(m) * curW <= Right()) return false;
        if (box.hanging == 1 && curW <= box.charWidth && text[i] != 0 && IsNoBreak(text + i, m)) {
            Append(text + i, m, 0);
            i += size_t(m);
        }
        return true;
    }

    // A code at i ("@" and the byte after it).
    Step Code();
    // One run; true when it ended the line.
    bool Run();
    int Lay(int restoreFlag, int boldFlag);
};

Step Layout::Code()
{
    uint8_t letter = text[i + 1];
    int v = 0;
    size_t arg = i + 2;
    auto afterArgument = [this] { return textEnded ? END_LINE : END_RUN; };
    switch (letter >= 'a' && letter <= 'z' ? letter - 32 : letter) {
    case '@': return Ordinary(text + i, 1, i + 2) ? END_LINE : GO_ON;
    case '!': i += 2; return GO_ON;
    case 'A':
        if (Number(arg, &v)) runGap = v;
        return END_LINE;
    case 'B': bold = 1; i = arg; return END_RUN;
    case 'C': {
        uint32_t c = 0;
        for (size_t k = 0; k < 6; k++) {
            if (text[arg + k] == 0) {
                i = arg + k;
                textEnded = true;
                return END_LINE;
            }
            c = c << 4 | uint32_t(HexDigit(text[arg + k]));
        }
        colour = (c >> 16 & 0xFF) | (c & 0xFF00) | (c & 0xFF) << 16;
        i = arg + 6;
        return END_RUN;
    }
    case 'D':
        if (Number(arg, &v)) runDown = v;
        return afterArgument();
    case 'E': bold = italic = 0; i = arg; return END_RUN;
    case 'H':
        if (Number(arg, &v)) SetSize(curW, v);
        return afterArgument();
    case 'I': italic = 1; i = arg; return END_RUN;
    case 'K':
        if (Number(arg, &v)) SetSize(int64_t(curW) * v / 100, int64_t(curH) * v / 100);
        return afterArgument();
    case 'L':
        if (Number(arg, &v)) indent = v;
        return textEnded ? END_LINE : GO_ON;
    case 'M': penX += (Right() - penX - runWidth) / 2; i = arg; return END_LINE;
    case 'N': i = arg; return END_LINE;
    case 'R': penX = Right() - runWidth; i = arg; return END_LINE;
    case 'S':
        if (Number(arg, &v)) SetSize(v / 2, v);
        return afterArgument();
    case 'T':
        if (Number(arg, &v)) {
            tab = v == 0 ? 0 : int64_t(box.x) + v;
            if (penX - box.x > box.width) freePlacement = true;
        }
        return afterArgument();
    case 'W':
        if (Number(arg, &v)) curW = v / 2;  // not a size code: the line keeps its height
        return afterArgument();
    case 'X':
        if (Number(arg, &v)) penX = v, freePlacement = true;
        return afterArgument();
    case 'Y':
        if (Number(arg, &v)) penY = v, freePlacement = true;
        return afterArgument();
    default:
        // An "@" of no code, and an "@" before the terminator, are text; the next byte is read as text.
        return Ordinary(text + i, 1, i + 1) ? END_LINE : GO_ON;
    }
}

bool Layout::Run()
{
    StartRun();
    Step step = GO_ON;
    while (step == GO_ON) {
        uint8_t c = text[i];
        if (c == 0) {
            textEnded = true;
            step = END_LINE;
        } else if (c == '@') {
            step = Code();
        } else {
            int n = CharBytes(i);
            step = Ordinary(text + i, n, i + size_t(n)) ? END_LINE : GO_ON;
        }
    }
    DrawRun();
    return step == END_LINE;
}

int Layout::Lay(int restoreFlag, int boldFlag)
{
    int extra = box.hanging == 1 ? box.charWidth : 0;
    if (restoreFlag == 1) sink.restore(sink.ctx, box.x, box.y, int(int64_t(box.width) + 4 + extra), box.height);
    penY = box.y;
    curW = ClampSize(box.charWidth);
    curH = ClampSize(box.charHeight);
    colour = box.colour;
    bold = boldFlag;
    int result = 1;
    for (;;) {
        penX = int64_t(box.x) + indent;
        lineHeight = curH;
        placed = false;
        while (!Run()) {
        }
        penY += box.lineGap + runGap + lineHeight;
        if (textEnded) break;
        if (!freePlacement && penY + curH > int64_t(box.y) + box.height) {
            result = 0;
            break;
        }
    }
    sink.present(sink.ctx, box.x, box.y, int(int64_t(box.width) + 3 + extra), box.height);
    return result;
}

}  // namespace

int LayoutMarkupText(const TextBox& box, const char* text, int bold, int restore, const MarkupSink& sink)
{
    static const char empty[2] = {0, 0};
    Layout layout(box, reinterpret_cast<const uint8_t*>(text ? text : empty), sink);
    return layout.Lay(restore, bold);
}
