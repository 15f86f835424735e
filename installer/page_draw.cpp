// Page drawing: the displayed page, its view kind, and the menu, pane and help boxes as markup texts.
#include <cstring>
#include <new>
#include <string>

#include "installer/markup_text.h"
#include "installer/install_run.h"
#include "installer/page_actions.h"
#include "installer/pages.h"
#include "installer/sjis_text.h"

namespace {

PageBoxHook g_pageBoxHook = nullptr;
PageDrawHook g_pageDrawHook = nullptr;

// Called first in each box function, before its early returns, so the hook also hears of calls
// that then draw nothing.
void NoteDraw(const char* function)
{
    if (g_pageDrawHook) g_pageDrawHook(function);
}

// One box: a text box on the surface over the composed page, hanging indent on.
void DrawBox(SetupController& s, int x, int y, int w, int h, const std::string& text)
{
    if (g_pageBoxHook) g_pageBoxHook(x, y, w, h, text);
    TextBox box;
    box.InitTextBox(s.surface, s.pictures[0], x, y, w, h);
    box.SetTextBoxHanging(1);
    box.DrawTextBox(text.c_str());
}

std::string ColourCode(const char* hex) { return std::string("@c") + hex; }

bool Hovered(const SetupController& s, int id) { return s.hoverRegion == id; }

// The cursor frame around a hovered region of the range [first, last], presented.
void FrameHovered(SetupController& s, int first, int last)
{
    // With an empty list the caller's last id lies below first, for example 15 to 14 for a menu
    // whose lastItem is -1, so nothing is framed.
    if (s.hoverRegion < first || s.hoverRegion > last) return;
    int x, y, w, h;
    s.regions.GetRegionRect(s.hoverRegion, &x, &y, &w, &h);
    if (w < 0) return;
    s.surface.DrawCursorFrame(x, y, w, h, s.cursorColor);
    s.surface.PresentSurface();
}

// Some of the item's texts were shown and more remain.
bool ReadsOn(const SetupController& s, const PageMenuItem& item)
{
    // textCount counts down from the number of entries: ActivateMenuItem sets it and ItemText
    // takes one off per entry drawn. With three entries, the menu offers to read on at 2 and 1,
    // and at 0 the item has its label back.
    return item.action == ACTION_ITEM && item.textCount != 0 && item.textCount != s.CountTextEntries(item.textId);
}

// The item text for ComposePaneText: the item's own, or the next of its "#TEXT" entries.
std::string ItemText(SetupController& s, PageMenuItem& item)
{
    if (item.textCount <= 0 || item.text[0] != '\0') return item.text;
    int seen = 0;
    // The scan runs backwards to the textCount-th match from the end, so the entries come out in
    // array order: of three, count 3 gives the first and count 1 the last. Each call uses up an
    // entry.
    for (int i = s.lastText < MAX_TEXTS ? s.lastText : MAX_TEXTS - 1; i >= 0; i--) {
        if (s.texts[i].id != item.textId || ++seen != item.textCount) continue;
        item.textCount--;
        return s.texts[i].text;
    }
    return {};
}

const char DISPLAY_PATH[] = "#DISPLAYPATH";

void ReplacePathMarker(const SetupController& s, std::string& text)
{
    size_t at = text.find(DISPLAY_PATH);
    if (at == std::string::npos) return;
    // The folder is shown as this machine's path, not in the model's form.
    std::string path = DisplayPath(s.installPath);
    if (GetOptionValue(s, OPTION_PATH) != 0 || GetOptionValue(s, OPTION_PATHSILENT) != 0) {
        std::string folder = s.installPath;
        if (!EndsWithChar(folder.c_str(), '\\')) folder += '\\';
        std::string add = s.addPath;
        if (EndsWithChar(add.c_str(), '\\')) add.pop_back();
        path = DisplayPath(folder) + ColourCode(s.selectColor) + DisplayPathBelow(folder, add) + "@cffffff";
    }
    text.replace(at, sizeof DISPLAY_PATH - 1, path);
}

}  // namespace

void SetPageDrawHooks(PageBoxHook box, PageDrawHook draw)
{
    g_pageBoxHook = box;
    g_pageDrawHook = draw;
}

int FindPageById(const SetupController& s, int id)
{
    if (id < FIRST_PAGE_ID || (s.mode >= MODE_COPY_NEXT && s.mode <= MODE_COPY_CHUNKS)) return -1;
    for (int i = s.lastPage < MAX_PAGES ? s.lastPage : MAX_PAGES - 1; i >= 0; i--)
        if (s.pages[i].id == id) return i;
    return -1;
}

int GetCurrentPageIndex(const SetupController& s)
{
    if (s.historyDepth < 0 || s.historyDepth >= MAX_HISTORY) return -1;
    // The history holds page ids, not indexes. During a run FindPageById refuses and this gives
    // -1, which is why DisplayedPage tests the mode first.
    return FindPageById(s, s.history[s.historyDepth]);
}

InstallPage* DisplayedPage(SetupController& s)
{
    if (s.mode >= MODE_COPY_NEXT && s.mode <= MODE_COPY_CHUNKS) return &s.progressPage;
    int index = GetCurrentPageIndex(s);
    return index < 0 ? nullptr : &s.pages[index];
}

// The order of the tests decides: the mode comes first, so the progress page needs no title, and
// an install block outranks whatever divide holds.
int GetPageViewKind(SetupController& s)
{
    if (s.mode >= MODE_COPY_NEXT && s.mode <= MODE_COPY_CHUNKS) return 3;
    const InstallPage* page = DisplayedPage(s);
    if (!page || page->title[0] == '\0') return -1;
    if (page->install) return 2;
    // divide is the height in pixels of the text part above the options; negative means the page
    // has no option part, 0 that the options take the whole pane.
    if (page->divide < 0) return 0;
    // An option part without options counts as options.
    const PaneBlock* options = page->options.get();
    // Only the last option is looked at. Kind 0 keeps LayoutPaneRegions from making option
    // regions, while DrawPane goes by divide and still draws the list.
    if (options && options->lastOption >= 0 && options->lastOption < MAX_OPTIONS &&
        options->options[options->lastOption].kind == OPTION_PATHSILENT)
        return 0;
    return 1;
}

// Copying pictures[3] over pictures[0] removes the shading that the layout functions left there.
// EnterPage and RedrawForCursor run it before DrawPage, which shades the boxes anew.
void DrawBackground(SetupController& s, int present)
{
    Picture& page = s.pictures[0];
    s.pictures[3].BlitPictureToPicture(page, 0, 0, page.width, page.height, 0, 0);
    page.BlitPictureToSurface(s.surface, 0, 0, page.width, page.height, 0, 0);
    if (present == 1) s.surface.PresentSurface();
}

int DrawPage(SetupController& s)
{
    NoteDraw("DrawPage");
    int kind = GetPageViewKind(s);
    // Layout comes first because it shades pictures[0], copied to the surface below, and sets the
    // regions whose rectangles the cursor frame asks for. The texts go straight onto the surface,
    // so they must follow the copy. A page without a title has kind -1 and ends here.
    if (!LayoutMenuRegions(s) || !LayoutPaneRegions(s, kind)) return 0;
    ShadeHelpArea(s);
    Picture& page = s.pictures[0];
    page.BlitPictureToSurface(s.surface, 0, 0, page.width, page.height, 0, 0);
    DrawMenu(s);
    DrawPane(s);
    DrawHelpLine(s);
    return 1;
}

// LayMenuText measures this markup for i and for i + 1 items to find the rows of item i, so the
// shorter text must stay the exact beginning of the longer one. A closing code therefore belongs
// in DrawMenu, not here.
std::string ComposeMenuText(const SetupController& s, const InstallPage& page, int items)
{
    std::string text = "@s018" + ColourCode(s.menuColor) + page.title + "@cffffff@s020@n" + "@s016";
    for (int i = 0; i < items && i <= page.lastItem && i < MAX_ITEMS; i++) {
        const PageMenuItem& item = page.items[i];
        bool hovered = Hovered(s, REGION_MENU + i);
        if (hovered) text += ColourCode(s.selectColor);
        text += " ";
        if (ReadsOn(s, item)) text += ColourCode(s.selectColor) + "次を読む>>" + "@cffffff";
        else text += item.label;
        if (hovered) text += "@cffffff";
        text += "@n";
    }
    return text;
}

// The width gives up only the left margin: a menu box from 10 to 210 yields x 16 and w 194, ending
// at 210 again. LayMenuText uses the same box, so its lines break where the drawn ones do.
void MenuTextBox(const SetupController& s, int* x, int* y, int* w, int* h)
{
    const BoxRect& m = s.menuBox;
    *x = m.left + 6;
    *y = m.top + 6;
    *w = m.right - m.left - 6;
    *h = m.bottom - m.top - 6;
}

int DrawMenu(SetupController& s)
{
    NoteDraw("DrawMenu");
    InstallPage* page = DisplayedPage(s);
    if (!page) return 0;
    std::string text = ComposeMenuText(s, *page, MAX_ITEMS) + "@s020";
    int x, y, w, h;
    MenuTextBox(s, &x, &y, &w, &h);
    DrawBox(s, x, y, w, h, text);
    FrameHovered(s, REGION_MENU, REGION_MENU + page->lastItem);
    DrawHelpLine(s);
    return 1;
}

int DrawPane(SetupController& s)
{
    NoteDraw("DrawPane");
    InstallPage* page = DisplayedPage(s);
    if (!page) return 0;
    if (page->install) {
        DrawComponentList(s);
        DrawPresetList(s);
    } else if (page->divide < 0) {
        DrawPaneText(s, -1);
    } else {
        // At divide 0 the text part would have a height of -12, so it is left out.
        if (page->divide > 0) DrawPaneText(s, -1);
        DrawOptionList(s);
        FrameHovered(s, REGION_YES, REGION_PRESET - 1);
    }
    DrawHelpLine(s);
    return 1;
}

// For an item index this is not a pure query: ItemText may move the item's paging on. Without a
// pane block it returns 0 and leaves out untouched, even when only the item's text is wanted.
int ComposePaneText(SetupController& s, int index, std::string& out)
{
    InstallPage* page = DisplayedPage(s);
    if (!page || !page->paneText) return 0;
    out = "@s018";
    if (index < 0) out += page->paneText->text;
    else if (index <= page->lastItem && index < MAX_ITEMS) out += ItemText(s, page->items[index]);
    out += "@s020";
    ReplacePathMarker(s, out);
    return 1;
}

int DrawPaneText(SetupController& s, int index)
{
    NoteDraw("DrawPaneText");
    InstallPage* page = DisplayedPage(s);
    std::string text;
    if (!page || !ComposePaneText(s, index, text)) return 0;
    const BoxRect& p = s.paneBox;
    // The text part ends where the option part begins: with divide 120 the box starts at 12 and is
    // 108 high.
    int height = page->divide < 0 ? p.bottom - p.top - 12 : page->divide - 12;
    DrawBox(s, p.left + 12, p.top + 12, p.right - p.left - 20, height, text);
    return 1;
}

int DrawOptionList(SetupController& s)
{
    NoteDraw("DrawOptionList");
    InstallPage* page = DisplayedPage(s);
    if (!page || !page->options || page->divide < 0) return 0;
    const PaneBlock& block = *page->options;
    std::string text = "@s018";
    for (int k = 0; k <= block.lastOption && k < MAX_OPTIONS; k++) {
        const PaneOption& option = block.options[k];
        // Ids of the sixth and later options would run into the next range: REGION_YES + 5 is 50,
        // the first option's no region, and its hover would light up the wrong label.
        bool reachable = k < OPTIONS_WITH_REGIONS;
        text += ColourCode(s.optitleColor) + option.text + "@cffffff@n" + "　　";
        if (reachable && Hovered(s, REGION_YES + k)) text += ColourCode(s.selectColor);
        else text += option.value == 1 ? ColourCode(s.opselectColor) : "@ccacaca";
        text += std::string(option.yesLabel) + "@cffffff" + "　　";
        if (reachable && Hovered(s, REGION_NO + k)) text += ColourCode(s.selectColor);
        else text += option.value == 1 ? "@ccacaca" : ColourCode(s.opselectColor);
        text += std::string(option.noLabel) + "@cffffff" + "@n@n";
    }
    text += "@s020";
    const BoxRect& p = s.paneBox;
    DrawBox(s, p.left + 12, p.top + page->divide + 12, p.right - p.left - 20, p.bottom - p.top - page->divide - 12,
            text);
    return 1;
}

int DrawPresetList(SetupController& s)
{
    NoteDraw("DrawPresetList");
    InstallPage* page = DisplayedPage(s);
    if (!page || !page->install) return 0;
    // The default preset waits until an install page is first drawn and is then applied once,
    // which also sets the component selection and totalKb.
    if (s.defaultPreset >= 0) {
        int preset = s.defaultPreset;
        s.defaultPreset = -1;  // before it is applied: SelectPreset draws this list again
        SelectPreset(s, preset);
    }
    InstallBlock& block = *page->install;
    std::string text = "@s018" + ColourCode(s.installColor) + block.title + "@cffffff@s014@n@n";
    for (int j = 0; j <= block.lastPreset && j < MAX_PRESETS; j++) {
        const Preset& preset = block.presets[j];
        text += "　";
        if (Hovered(s, REGION_PRESET + j))
            text += std::string(preset.selected ? "@c00ffff★　" : "　　") + ColourCode(s.selectColor) + preset.name +
                    "@cffffff";
        else
            text += std::string(preset.selected ? "@c00ffff★@cffffff　" : "　@ccacaca　") + preset.name;
        text += "@n";
        // LayoutListRegions steps its regions by 38 pixels with this blank line and by 19 without
        // it, so the two must change together.
        if (!s.reduce) text += "@n";
    }
    text += "@s020";
    const ListBox& b = block.presetBox;
    DrawBox(s, b.left + 12, b.top + 12, b.width - 12, b.height - 12, text);
    FrameHovered(s, REGION_PRESET, REGION_PRESET + block.lastPreset);
    DrawHelpLine(s);
    return 1;
}

bool IsMandatoryComponent(int id)
{
    return (id >= 0 && id <= 9) || (id >= 50 && id <= 59) || (id >= 100 && id <= 109);
}

int DrawComponentList(SetupController& s)
{
    NoteDraw("DrawComponentList");
    InstallPage* page = DisplayedPage(s);
    if (!page || !page->install) return 0;
    InstallBlock& block = *page->install;
    std::string text = "@s018" + ColourCode(s.installColor) + block.text + "@cffffff@s014@n@n";
    for (int k = 0; k <= block.lastComponent && k < MAX_COMPONENTS; k++) {
        Component& component = block.components[k];
        bool hovered = Hovered(s, REGION_COMPONENT + k);
        if (IsMandatoryComponent(component.id)) {
            // Drawing also settles the model: a mandatory component is selected from here on, even
            // when SelectPreset has just cleared it.
            component.selected = 1;
            text += "@cff0000　■　";
        } else {
            text += component.selected ? "@cffffff　◎　" : "@ccacaca　×　";
        }
        text += hovered ? ColourCode(s.selectColor) : component.selected ? "@cffffff" : "@ccacaca";
        text += component.name;
        if (hovered) text += "@cffffff";
        text += "@n";
        if (!s.reduce) text += "@n";
    }
    text += "@s020";
    const ListBox& b = block.componentBox;
    DrawBox(s, b.left + 12, b.top + 12, b.width - 12, b.height - 12, text);
    FrameHovered(s, REGION_COMPONENT, REGION_COMPONENT + block.lastComponent);
    DrawHelpLine(s);
    return 1;
}

int DrawHelpLine(SetupController& s)
{
    NoteDraw("DrawHelpLine");
    InstallPage* page = DisplayedPage(s);
    std::string text = "@s016";
    int h = s.hoverRegion;
    if (page && h >= REGION_MENU && h <= REGION_MENU + page->lastItem && h - REGION_MENU < MAX_ITEMS) {
        text += page->items[h - REGION_MENU].help;
    } else if (page && page->install) {
        const InstallBlock& block = *page->install;
        if (h >= REGION_PRESET && h <= REGION_PRESET + block.lastPreset && h - REGION_PRESET < MAX_PRESETS)
            text += block.presets[h - REGION_PRESET].help;
        else if (h >= REGION_COMPONENT && h <= REGION_COMPONENT + block.lastComponent &&
                 h - REGION_COMPONENT < MAX_COMPONENTS)
            text += block.components[h - REGION_COMPONENT].help;
    }
    text += "@s020";
    const BoxRect& b = s.helpBox;
    DrawBox(s, b.left + 12, b.top + 12, b.right - b.left - 20, b.bottom - b.top - 12, text);
    return 1;
}

void RedrawForCursor(SetupController& s)
{
    NoteDraw("RedrawForCursor");
    int old = s.previousHover;
    // First the old highlight is taken away. The tests add up, so an old id of 62 redraws the
    // menu, the pane and the presets; list functions that do not fit the page return without
    // drawing.
    if (s.hoverRegion >= 0) {
        if (old >= REGION_MENU) DrawMenu(s);
        if (old >= 30) DrawPane(s);
        if (old >= REGION_PRESET) DrawPresetList(s);
        if (old >= REGION_COMPONENT) DrawComponentList(s);
    }
    int id = s.hoverRegion >= 0 ? s.hoverRegion : old;
    // Integer division rounds down to the start of the range: 52 / 15 * 15 is 45, the pane. When
    // the cursor has left all regions, the old id chooses the box to restore; ids below 15 redraw
    // the whole page.
    switch (id < 0 ? 0 : id / 15 * 15) {
    case 0: DrawBackground(s, 1); DrawPage(s); break;
    case 15: DrawMenu(s); break;
    case 30:
    case 45: DrawPane(s); break;
    case 60: DrawPresetList(s); break;
    case 75: DrawComponentList(s); break;
    case 90: DrawHelpLine(s); break;
    default: break;
    }
}

int AllocPaneBlock(std::unique_ptr<PaneBlock>& slot)
{
    if (!slot) slot.reset(new (std::nothrow) PaneBlock);
    return slot != nullptr;
}

int LoadBackgroundPicture(SetupController& s)
{
    // startDir is tried before sourceDir, and the name is appended without a separator, so both
    // folders must end with one.
    for (const char* folder : {s.startDir, s.sourceDir}) {
        std::string name = std::string(folder) + s.backgroundName;
        if (s.pictures[3].LoadPictureDefault(name.c_str())) return 1;
    }
    return 0;
}
