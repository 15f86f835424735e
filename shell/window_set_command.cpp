// The window command: makes windows 1 to 3 and changes any window, its arguments worked in a fixed order.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/sjis_lead.h"
#include "core/config.h"
#include "core/errors.h"
#include "core/object_tree.h"
#include "core/startup.h"
#include "core/window_record.h"
#include "graphics/display_state.h"
#include "graphics/layer.h"
#include "graphics/presentation.h"
#include "platform/sync.h"
#include "platform/window.h"
#include "script/arg_access.h"
#include "script/args.h"
#include "shell/engine_window.h"
#include "shell/menu_bar.h"
#include "shell/process_shell.h"
#include "shell/project_config.h"
#include "shell/window_mode.h"
#include "shell/window_script.h"

namespace {

// Numbers are the ids that ArgGiven and ArgInt take, so they say nothing of the order of work:
// CmdWindowSet applies 7 to 10 before all the others.
enum WindowArg {
    ARG_WINDOW = 0, ARG_TITLE = 1, ARG_ALPHA = 2, ARG_VISIBLE = 3, ARG_X = 4, ARG_Y = 5, ARG_ZORDER = 6,
    ARG_WIDTH = 7, ARG_HEIGHT = 8, ARG_SHOWN_WIDTH = 9, ARG_SHOWN_HEIGHT = 10, ARG_FOREGROUND = 11,
    ARG_MAXIMIZE_BUTTON = 12, ARG_FULL_SCREEN = 13, ARG_MINIMIZE = 14, ARG_MAXIMIZE = 15,
    ARG_MAXIMIZE_ALLOWED = 16, ARG_MINIMIZE_ALLOWED = 17, ARG_CLOSE_MODE = 18, ARG_FLASH = 19,
    ARG_FLASH_TIMEOUT = 20, ARG_LAYER = 21, ARG_MENU = 22, ARG_SHAPE = 23, ARG_DRAG_MAP = 24,
    ARG_RESIZABLE = 25,
};

// One byte of the record's title is held back for the zero that ApplyTitle writes at title[n].
constexpr size_t TITLE_LIMIT = sizeof(WindowRecord::title) - 1;

// Answers -1 so that a caller can report and fail in one return statement.
int Refuse(int param, int64_t value)
{
    ReportErrorAtLineF(ERR_WINDOW_ARG_REFUSED, 1, CommandNameOf(SLOT_WINDOW_SET), ParamNameOf(SLOT_WINDOW_SET, param),
                       value);
    return -1;
}

// A geometry change with the handlers it would have set off, run on the main thread as one call.
template <class F>
void OnMainThreadWithHandlers(F&& change)
{
    // The callable stays in the caller's frame and only its address is passed, so RunOnMainThread
    // has to finish with it before returning. F must come from a temporary: an lvalue would make F
    // a reference and F* would not compile.
    RunOnMainThread([](void* ctx) { (*static_cast<F*>(ctx))(); }, &change);
}

// Saturates where a plain cast would wrap: 3000000000 becomes 2147483647 and not -1294967296.
int32_t HeldToI32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Resizes the client area to width × height where the window stands, and runs the size handlers.
void ResizeClient(WindowRecord* record, int32_t width, int32_t height)
{
    OnMainThreadWithHandlers([&] {
        // The drag limits of the game size as it is now.
        ApplySizeLimits(record);
        DisplayRect outer{};
        if (WindowGetRect(record->hwnd, &outer) != 0) return;
        int32_t fw = 0, fh = 0;
        GetFrameExtents(record->hwnd, &fw, &fh);
        // The platform takes the outer size, so the frame is added: a 640 x 480 client with
        // extents 16 and 39 needs 656 x 519. GetFrameExtents sets both extents to 0 when it fails,
        // which keeps the sum defined.
        WindowSetRect(record->hwnd, outer.x, outer.y, width + fw, height + fh);
        HandleWindowPosChanged(record);
        // Reads the window's rectangle again, so it has to follow WindowSetRect. For window 0 in
        // window mode it cuts the side that is too long for the game aspect and stores the outcome
        // as the display size.
        HandleSize(record);
    });
}

// Step 1 and 2: the game size (ids 7, 8) and the displayed size (ids 9, 10), outside full screen and the
// scaled state. The displayed sizes keep the game aspect of the size stored before.
void ApplySizes(WindowRecord* record)
{
    // The record is left alone too, not just the window.
    if (g_fullScreen || g_scaledWindow) return;
    // Without a window only the record takes the size, and creation then uses it.
    const bool exists = g_windowSlotState[record->number] != -1 && record->hwnd;
    // Read before ids 7 and 8 are stored, and held in 64 bits so that a product of two 32-bit
    // sizes below cannot overflow.
    const int64_t gameW = record->width, gameH = record->height;
    if (exists && ArgGiven(ARG_SHOWN_WIDTH)) {
        // The height follows from the width after it is held to the monitor: a 640 x 480 game
        // shown 1280 wide gets 480 * 1280 / 640 = 960. The max with 1 keeps a game width of 0 from
        // dividing by zero.
        const int64_t w = HeldToI32(std::min<int64_t>(ArgInt(ARG_SHOWN_WIDTH), g_monitorSize[0]));
        ResizeClient(record, int32_t(w), HeldToI32(gameH * w / std::max<int64_t>(gameW, 1)));
    }
    // Runs after the width, so when both are given the height decides: 240 for the same game ends
    // at 320 x 240, whatever id 9 asked for.
    if (exists && ArgGiven(ARG_SHOWN_HEIGHT)) {
        const int64_t h = HeldToI32(std::min<int64_t>(ArgInt(ARG_SHOWN_HEIGHT), g_monitorSize[1]));
        ResizeClient(record, HeldToI32(gameW * h / std::max<int64_t>(gameH, 1)), int32_t(h));
    }
    if (!ArgGiven(ARG_WIDTH) && !ArgGiven(ARG_HEIGHT)) return;
    // A side that is not given keeps its stored value, so one id can change one side alone.
    const int32_t width = ArgGiven(ARG_WIDTH) ? HeldToI32(ArgInt(ARG_WIDTH)) : record->width;
    const int32_t height = ArgGiven(ARG_HEIGHT) ? HeldToI32(ArgInt(ARG_HEIGHT)) : record->height;
    const bool changed = width != record->width || height != record->height;
    record->width = width;
    record->height = height;
    InitWindowBitmapHeader(record);
    // A changed game size resets the client area to that size and so overrides ids 9 and 10 of the
    // same call; an unchanged one leaves their result standing.
    if (exists && changed) ResizeClient(record, width, height);
}

// Step 3: a window that does not exist is made. 0, or -1 (101320 without a title; a window that cannot
// be made answers -1 without a report).
int CreateScriptWindow(WindowRecord* record)
{
    // Only creation needs a title; a window that exists can be changed without one.
    if (!ArgGiven(ARG_TITLE)) {
        ReportErrorAtLine(ERR_WINDOW_NO_TITLE, 1);
        return -1;
    }
    // Every creation sets the game size anew: ids 7 and 8 (applied already), else 128, whatever size a
    // window of this number had before it was closed.
    record->x = record->y = 0;
    if (!ArgGiven(ARG_WIDTH)) record->width = 128;
    if (!ArgGiven(ARG_HEIGHT)) record->height = 128;
    char className[MAX_PATH_BYTES + 16];
    std::snprintf(className, sizeof className, "%s_sub_%d", g_instanceName, int(record->number));
    char title[sizeof record->title];
    // This is the text the record already holds. The title from id 1 is set by ApplyTitle once the
    // window exists.
    std::memcpy(title, record->title, sizeof title);
    if (!CreateEngineWindow(record, g_hInstance, className, title)) return -1;
    SetupWindowRecord(record, title);
    if (record->number != 0) WindowShow(record->hwnd, true);
    // Marked as existing only after creation succeeded; after a failure the slot stays -1 and the
    // next window command tries again.
    g_windowSlotState[record->number] = 1;
    return 0;
}

void ApplyTitle(WindowRecord* record)
{
    const char* text = ArgText(ARG_TITLE);
    // An empty title is replaced by one space.
    if (!text[0]) text = " ";
    size_t n = SjisFitLength(text, TITLE_LIMIT);
    std::memcpy(record->title, text, n);
    // Stays inside the array only while SjisFitLength answers at most TITLE_LIMIT.
    record->title[n] = 0;
    if (record->hwnd) WindowSetTitle(record->hwnd, record->title);
}

void ApplyPosition(WindowRecord* record)
{
    // A coordinate that is not given comes from the record, not from where the window now stands.
    if (ArgGiven(ARG_X)) record->x = HeldToI32(ArgInt(ARG_X));
    if (ArgGiven(ARG_Y)) record->y = HeldToI32(ArgInt(ARG_Y));
    if (!record->hwnd) return;
    DisplayRect outer{};
    if (WindowGetRect(record->hwnd, &outer) != 0) return;
    // The present outer size is passed back, so only the place changes.
    WindowSetRect(record->hwnd, record->x, record->y, outer.width, outer.height);
    WindowFocus(record->hwnd);
}

// Id 6: 0 top, 1 topmost, 2 bottom, 3 directly behind window 0; every value but 1 ends topmost first.
int ApplyZOrder(WindowRecord* record)
{
    const int64_t v = ArgInt(ARG_ZORDER);
    // Window 0 cannot stand behind itself. The test comes before the handle test, so it is refused
    // even without a window.
    if (v == 3 && record->number == 0) return Refuse(ARG_ZORDER, v);
    if (!record->hwnd) return 0;
    if (v != 1) WindowSetTopmost(record->hwnd, false);
    const WindowRecord* main = g_windowRecords[0];
    switch (v) {
    case 0: WindowSetStacking(record->hwnd, WINDOW_STACK_TOP, 0); break;
    case 1: WindowSetTopmost(record->hwnd, true); break;
    case 2: WindowSetStacking(record->hwnd, WINDOW_STACK_BOTTOM, 0); break;
    case 3: WindowSetStacking(record->hwnd, WINDOW_STACK_BEHIND, main ? main->hwnd.load() : 0); break;
    // Values outside 0 to 3 are not refused: topmost has ended above and the stacking stays as it
    // is.
    default: break;
    }
    return 0;
}

// The layer node a path names, resolved against the current layer folder: a folder (id 21) or a leaf
// (ids 23, 24). NULL after 100230 or 101250.
ObjectNode* FindLayerArg(int param, int32_t kind)
{
    char path[PATH_SCRATCH_BYTES];
    if (ResolveNodePath(path, sizeof path, ArgText(param), g_treeBasePaths[TREE_LAYERS], 0) < 0) return nullptr;
    ObjectNode* root = g_treeRoots[TREE_LAYERS];
    if (!root || !FindParentNodeByPath(path, root)) return nullptr;
    ObjectNode* node = FindNodeByPath(root, path, kind);
    if (!node || !node->payload)
        ReportErrorAtLineF(ERR_WINDOW_NODE_MISSING, 1, CommandNameOf(SLOT_WINDOW_SET), path);
    // A node without a payload counts as missing, because the shape and drag map callers cast the
    // payload to a layer record without testing it.
    return node && node->payload ? node : nullptr;
}

int BindLayerFolder(WindowRecord* record)
{
    ObjectNode* node = FindLayerArg(ARG_LAYER, 1);
    if (!node) return -1;
    // Bound before the marks below, since MarkRootLayerFullyChanged is given only the record and
    // has to find the new folder there.
    BindWindowRoot(record, node);
    MarkLayerDirty(node);
    MarkRootLayerFullyChanged(record);
    return 0;
}

int ApplyMenu(WindowRecord* record)
{
    const char* text = ArgText(ARG_MENU);
    if (!text[0]) {
        // An empty argument clears the stored path and passes an empty one on, instead of
        // resolving it against the menu folder.
        record->menuPath[0] = 0;
        return SetWindowMenuFromNode("", record->hwnd) == 0 ? 0 : -1;
    }
    char path[sizeof record->menuPath];
    if (ResolveNodePath(path, sizeof path, text, g_treeBasePaths[TREE_MENUS], 0) < 0) return -1;
    std::memcpy(record->menuPath, path, sizeof path);
    return SetWindowMenuFromNode(record->menuPath, record->hwnd) == 0 ? 0 : -1;
}

// Takes no record: the drag map is set the same way whichever window id 0 names.
int ApplyDragMap()
{
    ObjectNode* node = FindLayerArg(ARG_DRAG_MAP, 0);
    if (!node) return -1;
    SetDragMap(node, static_cast<LayerRecord*>(node->payload));
    return 0;
}

void ApplyMinimize(WindowRecord* record)
{
    if (!record->hwnd) return;
    if (ArgInt(ARG_MINIMIZE) == 1) {
        // The state is noted before the platform call, so the record knows of the change before
        // the window makes it.
        NoteOwnShowState(record, WINDOW_STATE_MINIMIZED);
        WindowMinimize(record->hwnd);
        WindowShow(record->hwnd, false);
        return;
    }
    if (ArgInt(ARG_MINIMIZE) != 0) return;
    NoteOwnShowState(record, WINDOW_STATE_NORMAL);
    // Undoes the hiding done by the minimise branch, so the window is shown before it is restored.
    WindowShow(record->hwnd, true);
    WindowRestore(record->hwnd);
    WindowFocus(record->hwnd);
    if (record->number == 0) {
        // Left set, this would make HandleWindowPosChanged put the saved sizes back at its next
        // call.
        g_restorePending = 0;
        g_scaledWindow = 0;
        RequestDeviceReset();
    }
    RedrawWindowLayer(record);
}

void ApplyResizable(WindowRecord* record)
{
    const uint8_t v = ArgInt(ARG_RESIZABLE) != 0;
    if (v == g_resizableMainWindow) return;
    g_resizableMainWindow = v;
    // In full screen only the flag is kept and the frame is not touched.
    if (g_fullScreen || !record->hwnd) return;
    OnMainThreadWithHandlers([&] {
        // Measured before the style changes. ForceNominalClient moves the window by half the
        // difference: extents going from 16 to 6 wide shift it (16 - 6) / 2 = 5 pixels right, so
        // the client area stays centred.
        GetFrameExtents(record->hwnd, &g_savedFrameExtent[0], &g_savedFrameExtent[1]);
        g_recentrePending = 1;
        WindowSetResizable(record->hwnd, v != 0);
        if (g_useGpu) RequestDeviceReset();
        HandleSize(record);
    });
}

// Ids 1 to 6 and 16 to 18: the record and the window's title, visibility, place and z-order.
int ApplyFirstGroup(WindowRecord* record)
{
    // Steps run in this order and a refusal ends the group; what was applied before it stays
    // applied.
    if (ArgGiven(ARG_TITLE)) ApplyTitle(record);
    if (ArgGiven(ARG_ALPHA)) record->alpha = HeldToI32(ArgInt(ARG_ALPHA));
    if (ArgGiven(ARG_VISIBLE)) {
        // Zero and negative values both hide.
        const uint8_t v = ArgInt(ARG_VISIBLE) > 0;
        if (v != record->visible && record->hwnd) WindowShow(record->hwnd, v != 0);
        record->visible = v;
    }
    // One call serves both coordinates, so the window moves once.
    if (ArgGiven(ARG_X) || ArgGiven(ARG_Y)) ApplyPosition(record);
    if (ArgGiven(ARG_ZORDER) && ApplyZOrder(record) != 0) return -1;
    if (ArgGiven(ARG_MAXIMIZE_ALLOWED)) record->maximizeAllowed = ArgInt(ARG_MAXIMIZE_ALLOWED) != 0;
    if (ArgGiven(ARG_MINIMIZE_ALLOWED)) record->minimizeAllowed = ArgInt(ARG_MINIMIZE_ALLOWED) != 0;
    if (ArgGiven(ARG_CLOSE_MODE)) {
        const int64_t v = ArgInt(ARG_CLOSE_MODE);
        if (record->number == 0 && (v < 0 || v > 2)) return Refuse(ARG_CLOSE_MODE, v);
        record->closeMode = uint8_t(v);
    }
    return 0;
}

// Ids 19 to 24: flashing, the layer folder, the menu bar, the shape and the drag map. 1 after a failed
// shape (the later ids are skipped).
int ApplyLayerGroup(WindowRecord* record)
{
    if (ArgGiven(ARG_FLASH)) {
        // Id 20 has no effect without id 19, and a missing timeout is passed as 0.
        const int64_t timeout = ArgGiven(ARG_FLASH_TIMEOUT) ? ArgInt(ARG_FLASH_TIMEOUT) : 0;
        FlashWindowCaption(record->hwnd, uint32_t(ArgInt(ARG_FLASH)), uint32_t(timeout));
    }
    if (ArgGiven(ARG_LAYER) && BindLayerFolder(record) != 0) return -1;
    if (ArgGiven(ARG_MENU) && ApplyMenu(record) != 0) return -1;
    if (ArgGiven(ARG_SHAPE)) {
        ObjectNode* node = FindLayerArg(ARG_SHAPE, 0);
        if (!node) return -1;
        // The shape goes to window 0 whatever window was named. CmdWindowSet hands the 1 on and
        // skips ApplyLastGroup.
        if (SetWindowShapeFromLayer(static_cast<const LayerRecord*>(node->payload)) != 0) return 1;
    }
    if (ArgGiven(ARG_DRAG_MAP) && ApplyDragMap() != 0) return -1;
    return 0;
}

// Ids 12, 11, 13, 14, 15 and 25.
void ApplyLastGroup(WindowRecord* record)
{
    if (ArgGiven(ARG_MAXIMIZE_BUTTON) && !g_fullScreen && record->hwnd)
        WindowSetMaximizeButton(record->hwnd, ArgInt(ARG_MAXIMIZE_BUTTON) == 1);
    if (ArgGiven(ARG_FOREGROUND) && ArgInt(ARG_FOREGROUND) == 1 && record->hwnd) WindowFocus(record->hwnd);
    // The mode is switched inside the condition, so the tests before it decide whether
    // SetScreenMode runs at all.
    if (ArgGiven(ARG_FULL_SCREEN) && record->number == 0 && SetScreenMode(uint8_t(ArgInt(ARG_FULL_SCREEN))))
        MarkRootLayerFullyChanged(record);
    if (ArgGiven(ARG_MINIMIZE)) ApplyMinimize(record);
    // The value of id 15 is not read; giving it toggles. ApplyMinimize runs first and may clear
    // g_scaledWindow, so restoring window 0 through id 14 in the same call leads to SC_MAXIMIZE
    // here.
    if (ArgGiven(ARG_MAXIMIZE)) PostSystemCommand(record, g_scaledWindow ? SC_RESTORE : SC_MAXIMIZE);
    if (ArgGiven(ARG_RESIZABLE)) ApplyResizable(record);
}

}  // namespace

int CmdWindowSet()
{
    if (FetchCommandArgs(SLOT_WINDOW_SET) != 0) return -1;
    const int64_t n = ArgGiven(ARG_WINDOW) ? ArgInt(ARG_WINDOW) : 0;
    // Has to pass before n is used as an index below.
    if (CheckArgAs(SLOT_WINDOW_SET, ARG_WINDOW, 27, n) != 0) return -1;
    WindowRecord* record = g_windowRecords[n];
    if (!record) return -1;
    // Comes before creation, which builds the window from the sizes in the record.
    ApplySizes(record);
    if (g_windowSlotState[n] == -1 && CreateScriptWindow(record) != 0) return -1;
    if (ApplyFirstGroup(record) != 0) return -1;
    if (int r = ApplyLayerGroup(record); r != 0) return r;
    ApplyLastGroup(record);
    return 0;
}

int CmdWindowHide()
{
    if (FetchCommandArgs(SLOT_WINDOW_HIDE) != 0) return -1;
    // Without a window number nothing is hidden, and this is no error.
    if (!ArgGiven(0)) return 0;
    const int64_t n = ArgInt(0);
    if (n == 0) {
        ReportErrorAtLineF(ERR_WINDOW_HIDE_MAIN, 1, CommandNameOf(SLOT_WINDOW_HIDE), ParamNameOf(SLOT_WINDOW_HIDE, 0), n);
        return -1;
    }
    if (CheckArgAs(SLOT_WINDOW_HIDE, 0, 27, n) != 0) return -1;
    WindowRecord* record = g_windowRecords[n];
    // The slot state is not changed, so a hidden window still counts as existing and CmdWindowSet
    // will not make it again.
    if (record && g_windowSlotState[n] != -1 && record->hwnd) WindowShow(record->hwnd, false);
    return 0;
}
