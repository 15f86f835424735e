// Page input: the latched input through the hit regions, and the menu items, options, presets and
// components it activates.
#include <cstdint>

#include "installer/install_run.h"
#include "installer/page_actions.h"
#include "installer/pages.h"
#include "installer/sjis_text.h"

namespace {

// A component's share of `totalKb`, in the run's unit of 1000 bytes.
int64_t ComponentKb(const Component& component)
{
    // One unit is added to the full ones, so no component counts as 0: 2500 bytes give 3 and 0
    // bytes give 1. A negative size counts as 1.
    return component.byteSize < 0 ? 1 : int64_t(component.byteSize) / 1000 + 1;
}

void AddKb(SetupController& s, int64_t kb)
{
    // The sum is taken signed and wide because totalKb is unsigned: 2 with -3 added gives 0 here,
    // where a plain subtraction would wrap to a huge number.
    int64_t total = int64_t(s.totalKb) + kb;
    s.totalKb = uint32_t(total < 0 ? 0 : total > int64_t(UINT32_MAX) ? UINT32_MAX : total);
}

// The shown item's paging starts again and no item is shown.
void ForgetShownItem(SetupController& s, InstallPage& page)
{
    if (s.shownItem >= 0 && s.shownItem <= page.lastItem && s.shownItem < MAX_ITEMS)
        page.items[s.shownItem].textCount = 0;
    s.shownItem = -1;
}

int Jump(SetupController& s, InstallPage& page, int target)
{
    if (page.pathValid != 1 || s.historyDepth >= MAX_HISTORY - 1) return 0;
    // This and the restoring below come before the push, because shownItem and index refer to the
    // page being left. A text set aside in savedPaneTexts is put back once.
    ForgetShownItem(s, page);
    int index = GetCurrentPageIndex(s);
    if (index >= 0 && s.paneTextSaved[index] == 1) {
        if (page.paneText) CopyTextBounded(page.paneText->text, TEXT_SIZE, s.savedPaneTexts[index]);
        s.paneTextSaved[index] = 0;
    }
    s.history[++s.historyDepth] = target;
    return 1;
}

// After a page change: the regions again, a SELECT page's copy list and folder check (unless a choice
// that did not fit has just failed it), the page drawn.
int EnterPage(SetupController& s, bool check)
{
    // Regions left from the previous page could still react where the new page has fewer. The Esc
    // region is registered again here because DrawPage does not do it.
    s.regions.ClearRegions();
    RegisterEscapeRegion(s);
    InstallPage* page = DisplayedPage(s);
    if (check && page && page->kind == PAGE_SELECT) {
        EmptyCopyList(s);
        BuildCopyList(s);
        page->pathValid = ValidateInstallPath(s, s.installPath);
    }
    DrawBackground(s, 0);
    DrawPage(s);
    return 1;
}

}  // namespace

void TrackHover(SetupController& s, int code)
{
    // An activated region arrives as its id plus 1000, so 1017 and 17 are the same hover; -1 stays
    // -1.
    int hover = code % 1000;
    if (hover == s.hoverRegion) return;
    s.previousHover = s.hoverRegion;
    s.hoverRegion = hover;
    RedrawForCursor(s);
}

void ProcessMenuInput(SetupController& s)
{
    int code = s.regions.PollRegions(s.inputLatch & 0xFFFF, s.latchedKey);
    TrackHover(s, code);
    if (code >= 1000 && code < 2000) {
        int c = code - 1000;
        s.hitCode = c;
        InstallPage* page = DisplayedPage(s);
        // The tests check only upper ends and rely on the ranges rising. On an options page 52 is
        // past the menu and becomes ToggleOption(7), the no of the third option.
        if (c == REGION_ESCAPE) ConfirmQuitOrAbort(s, 0);
        else if (page && c <= REGION_MENU + page->lastItem) ActivateMenuItem(s, c - REGION_MENU);
        else if (page && page->divide >= 0 && !page->install && c <= REGION_PRESET) ToggleOption(s, c - REGION_YES);
        else if (page && page->install && c <= REGION_PRESET + page->install->lastPreset)
            SelectPreset(s, c - REGION_PRESET);
        else if (page && page->install && c <= REGION_COMPONENT + page->install->lastComponent)
            ToggleComponent(s, c - REGION_COMPONENT);
    }
    // The latch is emptied even when nothing was hit, so an input acts once; the upper bits stay.
    s.inputLatch &= ~0xFFFF;
    s.latchedKey = 0;
}

int ActivateMenuItem(SetupController& s, int index)
{
    InstallPage* page = DisplayedPage(s);
    if (!page || index < 0 || index > page->lastItem || index >= MAX_ITEMS) return 0;
    PageMenuItem& item = page->items[index];
    if (item.failurePage >= 0 && s.mode == MODE_MENU_MODE && page->pathValid == 1) {
        s.successPage = item.action;
        s.failurePage = item.failurePage;
        return StartInstallRun(s);
    }
    switch (item.action) {
    case ACTION_ITEM:
        if (item.textCount < 1) item.textCount = s.CountTextEntries(item.textId);
        s.shownItem = index;
        // The pane must be drawn first: it can take an entry off textCount, and DrawMenu chooses
        // between the label and the read-on text by what is left.
        DrawPaneText(s, index);
        DrawMenu(s);
        return 1;
    case ACTION_EXIT: return ConfirmQuitOrAbort(s, 0);
    case ACTION_RETURN:
        if (s.historyDepth >= 1) {
            ForgetShownItem(s, *page);
            s.historyDepth--;
        }
        break;
    case ACTION_SELECT:
        // The check is skipped here, as checking the unchanged installPath would overwrite the
        // failed pathValid.
        if (ChooseInstallFolder(s) == CHOICE_TOO_LONG) return EnterPage(s, false);
        break;
    case ACTION_GAME: return LaunchInstalledGame(s);
    default:
        if (!Jump(s, *page, item.action)) return 0;
        break;
    }
    return EnterPage(s, true);
}

int ToggleOption(SetupController& s, int col)
{
    InstallPage* page = DisplayedPage(s);
    if (!page || page->divide < 0 || !page->options || col < 0 || col >= 2 * OPTIONS_WITH_REGIONS) return 0;
    int k = col % OPTIONS_WITH_REGIONS;
    if (k <= page->options->lastOption) {
        PaneOption& option = page->options->options[k];
        // The value is set, not flipped, so a second click on yes leaves it at 1; the two excluded
        // kinds keep theirs.
        if (option.kind != OPTION_NONE && option.kind != OPTION_PATHSILENT) option.value = col < OPTIONS_WITH_REGIONS;
    }
    DrawPane(s);
    return 1;
}

int SelectPreset(SetupController& s, int index)
{
    InstallPage* page = DisplayedPage(s);
    if (!page || !page->install) return 0;
    InstallBlock& block = *page->install;
    if (index > block.lastPreset) index = -1;  // as no preset
    for (int j = 0; j < MAX_PRESETS; j++) block.presets[j].selected = j == index;
    // Index -1 takes only the marks off and leaves the components and totalKb as they are, which
    // ToggleComponent counts on when no preset matches.
    if (index >= 0) {
        for (Component& component : block.components) component.selected = 0;
        s.totalKb = 0;
        // The first component with id 0 comes with each preset, listed or not.
        for (Component& component : block.components) {
            if (component.id != 0) continue;
            component.selected = 1;
            AddKb(s, ComponentKb(component));
            break;
        }
        for (int id : block.presets[index].ids) {
            for (Component& component : block.components) {
                // Skipping what is already selected keeps a repeated id from being counted twice;
                // negative ids select nothing.
                if (id < 0 || component.id != id || component.selected) continue;
                component.selected = 1;
                AddKb(s, ComponentKb(component));
            }
        }
    }
    DrawPresetList(s);
    DrawComponentList(s);
    return 1;
}

int ToggleComponent(SetupController& s, int index)
{
    InstallPage* page = DisplayedPage(s);
    if (!page || !page->install || index < 0 || index > page->install->lastComponent || index >= MAX_COMPONENTS)
        return 0;
    InstallBlock& block = *page->install;
    Component& component = block.components[index];
    if (!IsMandatoryComponent(component.id)) {
        component.selected = !component.selected;
        AddKb(s, component.selected ? ComponentKb(component) : -ComponentKb(component));
    }
    // The selected ids, in component order and filled up with -1, are compared slot by slot: 0,
    // 12, 15 matches a preset listing them in that order, not one listing 0, 15, 12. A match makes
    // SelectPreset compute totalKb afresh.
    int selected[MAX_PRESET_IDS];
    int n = 0;
    for (int& id : selected) id = -1;
    for (const Component& c : block.components)
        if (c.selected && n < MAX_PRESET_IDS) selected[n++] = c.id;
    int match = -1;
    for (int j = 0; j <= block.lastPreset && j < MAX_PRESETS && match < 0; j++) {
        bool same = true;
        for (int k = 0; k < MAX_PRESET_IDS; k++) same = same && block.presets[j].ids[k] == selected[k];
        if (same) match = j;
    }
    SelectPreset(s, match);
    DrawPresetList(s);
    DrawComponentList(s);
    return 1;
}
