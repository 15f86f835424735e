// The window query: one property of a window, the first of its selectors that is given, into a variable.
#include <algorithm>
#include <iterator>

#include "core/window_record.h"
#include "graphics/display_state.h"
#include "platform/window.h"
#include "script/arg_access.h"
#include "script/args.h"
#include "script/variables.h"
#include "shell/engine_window.h"
#include "shell/window_script.h"

namespace {

constexpr int OUT_ID = 1;
constexpr int SEL_TITLE = 6;
// The selectors in the order they are tested.
constexpr int SELECTORS[] = {2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 15, 16, 14, 17};

int64_t SelectorResult(int selector, WindowRecord* record)
{
    DisplayRect outer{};
    int cw = 0, ch = 0;
    switch (selector) {
    case 2: return 1;
    case 3: return record->alpha;
    case 4: return record->visible;
    case 5: return record->active;
    case 7:
        if (WindowGetRect(record->hwnd, &outer) == 0) record->x = outer.x;
        return outer.x;
    case 8:
        if (WindowGetRect(record->hwnd, &outer) == 0) record->y = outer.y;
        return outer.y;
    case 10: return record->width;
    case 11: return record->height;
    case 12: WindowGetClientSize(record->hwnd, &cw, &ch); return cw;
    case 13: WindowGetClientSize(record->hwnd, &cw, &ch); return ch;
    case 14: return CurrentMonitorIndex();
    case 15: return g_fullScreen;
    case 16: return g_scaledWindow;
    case 17: return WindowGetShowState(record->hwnd) == WINDOW_STATE_MINIMIZED ? 1 : 0;
    default: return 0;
    }
}

}  // namespace

int CmdWindowQuery()
{
    if (FetchCommandArgs(SLOT_WINDOW_QUERY) != 0) return -1;
    const int64_t n = ArgGiven(0) ? ArgInt(0) : 0;
    if (CheckArgAs(SLOT_WINDOW_QUERY, 0, 27, n) != 0) return -1;
    if (!ArgGiven(OUT_ID)) return 0;
    const int32_t id = ArgVarId(OUT_ID), element = ArgVarElement(OUT_ID);
    WindowRecord* record = g_windowRecords[n];
    if (!record || g_windowSlotState[n] == -1 || !record->hwnd) {
        SetVarElementEmpty(id, element);
        return 0;
    }
    const int* chosen = std::find_if(std::begin(SELECTORS), std::end(SELECTORS), ArgGiven);
    if (chosen == std::end(SELECTORS)) return 0;
    if (*chosen == SEL_TITLE) {
        // Only a text variable takes the title; any other is left as it is, without a report.
        const ScriptVariable* var = FindVariable(id);
        if (var && var->type == VAR_TEXT) SetVarElementString(id, element, record->title);
        return 0;
    }
    SetVarElementInt(id, element, SelectorResult(*chosen, record));
    return 0;
}
