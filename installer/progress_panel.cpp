// The progress panel of a run: its text in the progress page's pane, its bars on the surface.
#include <cstdint>
#include <cstring>
#include <string>

#include "installer/pages.h"
#include "installer/sjis_text.h"

namespace {

// Two pixels of margin around the bars: 2 + 400 + 2 wide, 2 + 64 + 2 high.
constexpr int PANEL_WIDTH = 404, PANEL_HEIGHT = 68;

// One space for each power of ten from the field's width down to 10 that `test` is below, then value.
std::string RightAligned(int64_t value, int64_t test, int width)
{
    std::string out;
    int64_t power = 1;
    // Ends at the field's highest place: 100 for width 3. Value 7 is then below 100 and 10 and
    // gets two spaces; 42 gets one. A value too long for the field is written whole.
    for (int i = 1; i < width; i++) power *= 10;
    for (; power >= 10; power /= 10)
        if (test < power) out += ' ';
    return out + std::to_string(value);
}

// The current file's name after its last '\', right-aligned in 12 bytes; none past the list's end.
std::string CurrentName(const SetupController& s)
{
    // Blanks of the usual width keep the line's layout when there is no current file. The index is
    // tested before the list is read.
    if (s.currentFile < 0 || s.currentFile > s.lastFile || s.currentFile >= MAX_COPY_FILES) return std::string(12, ' ');
    const char* path = s.copyList[s.currentFile];
    const char* name = path;
    for (const char* p = path; *p; p++) {
        // The second byte of a Shift-JIS character can equal '\', so the pair is stepped over
        // together. Testing p[1] keeps the loop from passing the terminator after a lone lead
        // byte.
        if (IsSjisLeadByte(static_cast<unsigned char>(*p)) && p[1]) p++;
        else if (*p == '\\') name = p + 1;
    }
    size_t length = std::strlen(name);
    // A name longer than 12 bytes is kept whole.
    return std::string(length < 12 ? 12 - length : 0, ' ') + name;
}

std::string InstallText(const SetupController& s)
{
    // The padded fields keep the text after them in place as the numbers grow. lastFile is an
    // index, hence the + 1 for the count shown.
    return "@cff5500▼インストール済みファイル▼@n@cffffff　 " + RightAligned(s.kbDone, s.kbDone, 8) + " / " +
           RightAligned(s.totalKb, s.totalKb, 8) + " KByte　　　　  　" + RightAligned(s.percentDone, s.percentDone, 3) +
           "%@n" + "@n@n@n@n@n@n" + "@c" + s.installColor + "@n@cffffff　　　" +
           RightAligned(s.currentFile, s.currentFile, 6) + " / " + RightAligned(int64_t(s.lastFile) + 1, s.lastFile, 6) +
           " 個　 " + CurrentName(s) + " 　" + RightAligned(s.filePercent, s.filePercent, 3) + "%@n" +
           "@c00ccff▲コピー中ファイル▲@n";
}

std::string UninstallText(const SetupController& s)
{
    return "@cffcc00@n▼削除中ファイル▼@n@cffffff　 " + RightAligned(s.currentFile, s.currentFile, 4) + " / " +
           RightAligned(int64_t(s.lastFile) + 1, s.lastFile, 4) + " 個　　" + CurrentName(s);
}

}  // namespace

Colour ComputeBarColor(int percent, int kind)
{
    // Falls by 3 for each percent and stays at 0 from 85 on: 255 at 0, 105 at 50.
    int b = 3 * percent >= 255 ? 0 : 255 - 3 * percent;
    auto rgb = [](int r, int g, int bl) { return Colour(uint32_t(r) | uint32_t(g) << 8 | uint32_t(bl) << 16); };
    // The install bar keeps one colour; the file bar goes from magenta to red and the uninstall
    // bar from yellow to green.
    if (kind == BAR_INSTALL) return rgb(0, 0, 255);
    if (kind == BAR_FILE) return rgb(255, 0, b);
    return rgb(b, 255, 0);
}

void DrawProgressPanel(SetupController& s)
{
    const int x = s.paneBox.left + 18, y = s.paneBox.top + 100;
    // Clears the previous bars first, since a shorter new bar would not cover a longer old one.
    s.surface.FillSurfaceRect(x, y, PANEL_WIDTH, PANEL_HEIGHT, 0);
    // Without a text block nothing more is drawn or presented.
    if (!AllocPaneBlock(s.progressPage.paneText)) return;
    char* text = s.progressPage.paneText->text;
    const int barX = s.paneBox.left + 20, top = s.paneBox.top;
    const int percent = int(s.percentDone);
    if (!s.uninstalling) {
        CopyTextBounded(text, TEXT_SIZE, InstallText(s).c_str());
        // Four pixels for each percent: 37 gives 148, and 100 fills the 400 between the margins.
        s.surface.FillSurfaceRect(barX, top + 102, 4 * percent, 32, ComputeBarColor(percent, BAR_INSTALL));
        // The length follows the current file, the colour the progress of the whole run.
        s.surface.FillSurfaceRect(barX, top + 134, 4 * int(s.filePercent), 32, ComputeBarColor(percent, BAR_FILE));
    } else {
        CopyTextBounded(text, TEXT_SIZE, UninstallText(s).c_str());
        // A single bar takes the height of both install bars.
        s.surface.FillSurfaceRect(barX, top + 102, 4 * percent, 64, ComputeBarColor(percent, BAR_UNINSTALL));
    }
    // Copies the finished panel back to the same place in picture 0, so that a later redraw from
    // that picture shows the current bars. It has to follow the drawing above.
    s.pictures[0].GrabSurfaceToPicture(s.surface, x, y, PANEL_WIDTH, PANEL_HEIGHT, x, y);
    s.surface.PresentSurfaceRect(x, y, PANEL_WIDTH, PANEL_HEIGHT);
}
