// The hit regions of a page (menu items, options, presets, components, Esc) and the shading of its boxes.
#include "installer/pages.h"

#include <algorithm>
#include <climits>
#include <string>

#include "installer/markup_text.h"

namespace {

constexpr int GROUP_MASK = 1;
constexpr int NO_KEY = -1;

void Shade(SetupController& s, int x, int y, int w, int h) { s.pictures[0].ShadeRectangle(x, y, w, h, s.windowColor); }

// Neighbours along one list of n regions: the previous and next, wrapping; none for a single entry.
int Previous(int base, int i, int n) { return n < 2 ? -1 : base + (i + n - 1) % n; }
int Next(int base, int i, int n) { return n < 2 ? -1 : base + (i + 1) % n; }

void LayoutOptionRegions(SetupController& s, const InstallPage& page)
{
    if (!page.options) return;
    int n = page.options->lastOption + 1;
    if (n > OPTIONS_WITH_REGIONS) n = OPTIONS_WITH_REGIONS;  // the sixth and later options have none
    const BoxRect& p = s.paneBox;
    for (int k = 0; k < n; k++) {
        int y = p.top + 34 + page.divide + 69 * k;
        s.regions.SetRegion(REGION_YES + k, p.left + 35, y, 100, 19, GROUP_MASK, NO_KEY, REGION_MENU, REGION_NO + k,
                            Previous(REGION_YES, k, n), Next(REGION_YES, k, n));
        s.regions.SetRegion(REGION_NO + k, p.left + 150, y, 100, 19, GROUP_MASK, NO_KEY, REGION_YES + k, REGION_MENU,
                            Previous(REGION_NO, k, n), Next(REGION_NO, k, n));
    }
}

void LayoutListRegions(SetupController& s, InstallBlock& block)
{
    const BoxRect& p = s.paneBox;
    int width = p.right - p.left, height = p.bottom - p.top, half = width / 2 - 6;
    block.presetBox = ListBox{p.left, p.top, half, height};
    block.componentBox = ListBox{p.right - half, p.top, half, height};
    int row = s.reduce ? 19 : 38;
    int presets = block.lastPreset + 1 > MAX_PRESETS ? MAX_PRESETS : block.lastPreset + 1;
    int components = block.lastComponent + 1 > MAX_COMPONENTS ? MAX_COMPONENTS : block.lastComponent + 1;
    for (int j = 0; j < presets; j++)
        s.regions.SetRegion(REGION_PRESET + j, p.left + 43, p.top + 51 + row * j, width / 2 - 66, 19, GROUP_MASK,
                            NO_KEY, REGION_MENU, s.presetOnly ? REGION_MENU : REGION_COMPONENT,
                            Previous(REGION_PRESET, j, presets), Next(REGION_PRESET, j, presets));
    for (int k = 0; k < components && !s.presetOnly; k++)
        s.regions.SetRegion(REGION_COMPONENT + k, block.componentBox.left + 43, p.top + 51 + row * k, width / 2 - 66,
                            19, GROUP_MASK, NO_KEY, REGION_PRESET, REGION_MENU,
                            Previous(REGION_COMPONENT, k, components), Next(REGION_COMPONENT, k, components));
    Shade(s, block.presetBox.left, block.presetBox.top, block.presetBox.width, block.presetBox.height);
    Shade(s, block.componentBox.left, block.componentBox.top, block.componentBox.width, block.componentBox.height);
}

// The rows that the runs of a layout take from its `skip`-th run on, and how many runs that was.
struct RunRows {
    int skip = 0;
    int count = 0;
    int top = INT_MAX, bottom = INT_MIN;
};

void NoRect(void*, int, int, int, int) {}

void RecordRunRows(void* ctx, const MarkupRun& run)
{
    RunRows& rows = *static_cast<RunRows*>(ctx);
    if (rows.skip > 0) {
        rows.skip--;
        return;
    }
    rows.count++;
    rows.top = std::min(rows.top, run.y);
    rows.bottom = std::max(rows.bottom, run.y + run.charHeight);
}

// Lays out the menu text of the first `items` items as the menu draws it, in a box without a bottom.
RunRows LayMenuText(const SetupController& s, const InstallPage& page, int items, int skip)
{
    TextBox box;
    MenuTextBox(s, &box.x, &box.y, &box.width, &box.height);
    box.height = INT_MAX / 2;
    box.SetTextBoxHanging(1);
    RunRows rows;
    rows.skip = skip;
    const std::string text = ComposeMenuText(s, page, items);
    LayoutMarkupText(box, text.c_str(), 1, 0, MarkupSink{NoRect, RecordRunRows, NoRect, &rows});
    return rows;
}

// The rows of the runs that item i adds to the menu: a title or a label that takes more than one line
// moves every item below it down.
RunRows ItemRows(const SetupController& s, const InstallPage& page, int i)
{
    return LayMenuText(s, page, i + 1, LayMenuText(s, page, i, 0).count);
}

}  // namespace

int LayoutMenuRegions(SetupController& s)
{
    const InstallPage* page = DisplayedPage(s);
    if (!page) return 0;
    const BoxRect& m = s.menuBox;
    if (s.mode != MODE_RUN_FAILED) Shade(s, m.left, m.top, m.right - m.left, m.bottom - m.top);
    int kind = GetPageViewKind(s);
    int left = kind == 1 ? REGION_NO : kind == 2 ? REGION_COMPONENT : -1;
    int right = kind == 1 ? REGION_YES : kind == 2 ? REGION_PRESET : -1;
    int n = page->lastItem + 1 > MAX_ITEMS ? MAX_ITEMS : page->lastItem + 1;
    // Each item's region spans its drawn lines, 2 pixels above the first and 1 below the last: a one-line
    // item of a one-line title lies at top + 27 + 21 i, 19 high.
    for (int i = 0; i < n; i++) {
        RunRows rows = ItemRows(s, *page, i);
        int y = rows.count ? rows.top - 2 : m.top + 27 + 21 * i;
        int h = rows.count ? rows.bottom - rows.top + 3 : 19;
        s.regions.SetRegion(REGION_MENU + i, m.left + 7, y, m.right - m.left - 15, h, GROUP_MASK, NO_KEY, left, right,
                            Previous(REGION_MENU, i, n), Next(REGION_MENU, i, n));
    }
    return 1;
}

int LayoutPaneRegions(SetupController& s, int kind)
{
    if (kind < 0 || kind > 3) return 0;
    InstallPage* page = DisplayedPage(s);
    if (kind == 2 && page && page->install) {
        LayoutListRegions(s, *page->install);
        return 1;
    }
    if (kind == 1 && page) LayoutOptionRegions(s, *page);
    const BoxRect& p = s.paneBox;
    Shade(s, p.left, p.top, p.right - p.left, p.bottom - p.top);
    return 1;
}

void ShadeHelpArea(SetupController& s)
{
    const BoxRect& h = s.helpBox;
    Shade(s, h.left, h.top, h.right - h.left, h.bottom - h.top);
}

void RegisterEscapeRegion(SetupController& s)
{
    s.regions.SetRegion(REGION_ESCAPE, 0, 0, 0, 0, GROUP_MASK, KEY_ESCAPE, -1, -1, -1, -1);
}
