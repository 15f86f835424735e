// The installer's page interface: the page shown, its boxes drawn as markup texts, the hit regions of its
// menu items, options, presets and components, the cursor frame and the progress panel of a run.
#pragma once
#include <memory>
#include <string>

#include "installer/setup_controller.h"

// Region ids of the page interface; the redraw range of an id is the multiple of 15 at or below it.
constexpr int REGION_MENU = 15;     // + item
constexpr int REGION_YES = 45;      // + option, 0 to 4
constexpr int REGION_NO = 50;       // + option, 0 to 4
constexpr int REGION_PRESET = 60;   // + preset
constexpr int REGION_COMPONENT = 75;  // + component
constexpr int REGION_ESCAPE = 91;   // the Esc key, no rectangle
constexpr int OPTIONS_WITH_REGIONS = 5;
constexpr int KEY_ESCAPE = 27;

// Bars of the progress panel.
enum BarKind { BAR_INSTALL = 0, BAR_FILE = 1, BAR_UNINSTALL = 2 };

// -1 for an id below 10 or while a run is in progress; else the last page with that id, -1 when none.
int FindPageById(const SetupController& s, int id);
int GetCurrentPageIndex(const SetupController& s);
// The page shown: the progress page during a run, else the page of the history's current id (or none).
InstallPage* DisplayedPage(SetupController& s);
// 3 during a run; -1 without a displayed page or title; 2 with an install block; 0 for a text pane (or a
// last option of kind PATHSILENT); 1 for options.
int GetPageViewKind(SetupController& s);
// Installed once by tests: every box handed to the text drawing, and every box function entered by name.
using PageBoxHook = void (*)(int x, int y, int w, int h, const std::string& text);
using PageDrawHook = void (*)(const char* function);
void SetPageDrawHooks(PageBoxHook box, PageDrawHook draw);

void DrawBackground(SetupController& s, int present);
int DrawPage(SetupController& s);
int DrawMenu(SetupController& s);
// The menu box's markup: the page's title, then a line for each of the first `items` items (the hovered
// one in the select colour, an item that reads on as "次を読む>>").
std::string ComposeMenuText(const SetupController& s, const InstallPage& page, int items);
// The text box the menu is drawn in, inside the menu box.
void MenuTextBox(const SetupController& s, int* x, int* y, int* w, int* h);
int DrawPane(SetupController& s);
int DrawPaneText(SetupController& s, int index);
// The pane's text for item index (-1: the pane block's own text) with the path marker replaced.
int ComposePaneText(SetupController& s, int index, std::string& out);
int DrawOptionList(SetupController& s);
int DrawPresetList(SetupController& s);
int DrawComponentList(SetupController& s);
int DrawHelpLine(SetupController& s);
void RedrawForCursor(SetupController& s);
int LayoutMenuRegions(SetupController& s);
int LayoutPaneRegions(SetupController& s, int kind);
void ShadeHelpArea(SetupController& s);
void RegisterEscapeRegion(SetupController& s);
void DrawProgressPanel(SetupController& s);
Colour ComputeBarColor(int percent, int kind);
// Allocates an empty pane block into the slot when it is empty; 0 when memory runs out.
int AllocPaneBlock(std::unique_ptr<PaneBlock>& slot);
int LoadBackgroundPicture(SetupController& s);
// Mandatory components: ids 0-9, 50-59 and 100-109.
bool IsMandatoryComponent(int id);
