// The cursor command (always on window 0): the cursor mode, the idle delay and what shows the cursor
// again, warps, a system shape, and a cursor made from a layer's picture.
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/object_tree.h"
#include "core/window_record.h"
#include "graphics/display_state.h"
#include "graphics/layer.h"
#include "platform/cursor.h"
#include "platform/dialogs.h"
#include "platform/input.h"
#include "platform/window.h"
#include "script/args.h"
#include "script/arg_access.h"
#include "shell/arg_node.h"
#include "shell/cursor.h"
#include "shell/system_commands.h"

uint8_t g_cursorMode = 1;
int g_customCursor = 0;

namespace {

enum CursorArg { ARG_MODE = 0, ARG_DELAY = 1, ARG_ON_MOVE = 2, ARG_ON_CLICK = 3, ARG_ON_WHEEL = 4, ARG_X = 5,
                 ARG_Y = 6, ARG_SHAPE = 7, ARG_HOT_X = 8, ARG_HOT_Y = 9, ARG_LAYER = 10 };

void CursorBox(const char* text) { DialogMessageBox(nullptr, text, DIALOG_OK, DIALOG_ICON_NONE); }

void SetCursorMode(WindowRecord* main, int64_t mode)
{
    switch (mode) {
    case 0:
        if (g_cursorShown) {
            g_cursorRequest = 2;
            g_cursorShown = 0;
        }
        main->cursorIdleArmed = 0;
        g_cursorAutoHide = 0;
        break;
    case 1:
        if (!main->cursorIdleArmed && !g_cursorShown) RequestCursorShow();
        g_cursorAutoHide = 1;
        break;
    case 2:
        RequestCursorShow();
        main->cursorIdleArmed = 0;
        g_cursorAutoHide = 0;
        break;
    default:
        return;  // another mode changes nothing
    }
    g_cursorMode = uint8_t(mode);
}

// Puts the pointer at a client coordinate of window 0 measured from the letterbox (`axis` 0 x, 1 y); the
// other coordinate stays where it is. No scaling between game and client pixels applies.
void WarpCursor(WindowRecord* main, int axis, int64_t value)
{
    int origin[2] = {0, 0}, pointer[2] = {0, 0};
    WindowGetClientOrigin(main->hwnd, &origin[0], &origin[1]);
    CursorGetPosition(&pointer[0], &pointer[1]);
    pointer[axis] = int(int64_t(origin[axis]) + value + g_letterboxOffset[axis]);
    (axis == 0 ? main->mouseX : main->mouseY) = int32_t(value);
    CursorSetPosition(pointer[0], pointer[1]);
}

// The platform's shape for the command's number: 1 to 13 the system shapes, any other the arrow.
int ShapeOf(int64_t value) { return value >= 1 && value < CURSOR_SHAPE_COUNT ? int(value) : CURSOR_SHAPE_ARROW; }

// The layer cursor: the new one is made and shown before the old one goes, so a failure keeps the old.
int SetLayerCursor(WindowRecord* main)
{
    ObjectNode* node = nullptr;
    if (FindArgNodeAnyKind(ARG_LAYER, TREE_LAYERS, &node) != 0) return -1;
    const LayerRecord* layer = node ? static_cast<const LayerRecord*>(node->payload) : nullptr;
    if (!layer) return 0;
    int cursor = CreateCursorFromLayer(main->hwnd, node, layer->width, layer->height, ArgInt(ARG_HOT_X),
                                       ArgInt(ARG_HOT_Y));
    if (!cursor) return 0;
    CursorSetWindowPicture(main->hwnd, cursor);
    if (g_customCursor) CursorDestroy(g_customCursor);
    g_customCursor = cursor;
    return 0;
}

}  // namespace

int CreateCursorFromLayer(int window, const ObjectNode* node, int32_t width, int32_t height, int64_t hotX,
                          int64_t hotY)
{
    (void)window;
    const LayerRecord* layer = node ? static_cast<const LayerRecord*>(node->payload) : nullptr;
    // The picture is read only where the layer holds a whole one of this size.
    if (!layer || !layer->pixels || width <= 0 || height <= 0 || width != layer->width || height != layer->height) {
        CursorBox("CURSOR CreateDIBSection エラー");
        return 0;
    }
    int cursor = 0;
    if (width <= CURSOR_MAX_SIDE && height <= CURSOR_MAX_SIDE) {
        std::vector<uint8_t> picture(size_t(width) * size_t(height) * 4);
        std::memcpy(picture.data(), layer->pixels.get(), picture.size());
        cursor = CursorCreatePicture(picture.data(), width, height, int(std::clamp<int64_t>(hotX, 0, INT32_MAX)),
                                     int(std::clamp<int64_t>(hotY, 0, INT32_MAX)));
    }
    if (!cursor) CursorBox("CURSOR CreateIconIndirect エラー");
    return cursor;
}

int CmdMouseCursor()
{
    if (FetchCommandArgs(SLOT_MOUSE_CURSOR) != 0) return -1;
    WindowRecord* main = g_windowRecords[0];
    if (!main) return 0;
    if (ArgGiven(ARG_MODE)) SetCursorMode(main, ArgInt(ARG_MODE));
    if (ArgGiven(ARG_DELAY)) g_cursorIdleDelay = uint32_t(ArgInt(ARG_DELAY));
    if (ArgGiven(ARG_ON_MOVE)) main->showCursorOnMove = ArgInt(ARG_ON_MOVE) != 0 ? 1 : 0;
    if (ArgGiven(ARG_ON_CLICK)) main->showCursorOnClick = ArgInt(ARG_ON_CLICK) != 0 ? 1 : 0;
    if (ArgGiven(ARG_ON_WHEEL)) main->showCursorOnWheel = ArgInt(ARG_ON_WHEEL) != 0 ? 1 : 0;
    if (ArgGiven(ARG_X)) WarpCursor(main, 0, ArgInt(ARG_X));
    if (ArgGiven(ARG_Y)) WarpCursor(main, 1, ArgInt(ARG_Y));
    if (ArgGiven(ARG_SHAPE)) CursorSetWindowShape(main->hwnd, ShapeOf(ArgInt(ARG_SHAPE)));
    if (ArgGiven(ARG_LAYER)) return SetLayerCursor(main);
    return 0;
}
