// The tray command: the notification-area icon of window 0 with its picture, tooltip and menu (set 2).
#include <cstdio>
#include <cstring>

#include "common/sjis_lead.h"
#include "core/object_tree.h"
#include "core/window_record.h"
#include "graphics/layer.h"
#include "platform/dialogs.h"
#include "platform/tray.h"
#include "script/arg_access.h"
#include "script/args.h"
#include "shell/arg_node.h"
#include "shell/menu_handles.h"
#include "shell/window_script.h"

// Keeps one notification-area icon for window 0 and answers the script command that changes it. A
// call resolves its layer first, then stores the tooltip, shows or removes the icon, and builds
// the menu last. Tooltip and icon handle stay in globals between calls, so a later show reuses the
// stored tooltip but takes its picture only from the layer given with that call.
uint8_t g_trayIconShown = 0;
TrayIconData g_trayIconData;
char g_trayTooltip[288] = "";
int g_trayIcon = 0;

namespace {

enum TrayArg { ARG_SHOW = 0, ARG_TOOLTIP = 1, ARG_LAYER = 2, ARG_MENU = 3 };

void IconBox(const char* text) { DialogMessageBox(nullptr, text, DIALOG_OK, DIALOG_ICON_NONE); }

// The icon of a 16 x 16 layer, colour and alpha as stored; 0 (after its box) when it cannot be made.
int IconFromLayer(const LayerRecord* layer)
{
    if (!layer || layer->width != TRAY_ICON_SIDE || layer->height != TRAY_ICON_SIDE || !layer->pixels) {
        char text[96];
        std::snprintf(text, sizeof text, "ICON ERR.\r\nレイヤサイズが %dx%d ではありません。", TRAY_ICON_SIDE,
                      TRAY_ICON_SIDE);
        IconBox(text);
        return 0;
    }
    // The alpha fill below works on this copy, so the layer's own pixels stay as they are.
    std::vector<uint8_t> copy;
    if (!IconBufferAllocate(copy, TRAY_ICON_SIDE, TRAY_ICON_SIDE)) {
        IconBox("ICON CreateDIBSection エラー");
        return 0;
    }
    const size_t row = size_t(TRAY_ICON_SIDE) * 4;
    for (int y = 0; y < TRAY_ICON_SIDE; y++) std::memcpy(copy.data() + y * row, layer->pixels.get() + y * row, row);
    // A picture without any alpha shows opaque, as an icon whose mask covers nothing does.
    bool anyAlpha = false;
    // Alpha is the fourth byte of each pixel (3, 7, 11 and so on); a single non-zero one keeps the
    // whole picture as stored.
    for (size_t i = 3; i < copy.size(); i += 4) anyAlpha = anyAlpha || copy[i] != 0;
    if (!anyAlpha)
        for (size_t i = 3; i < copy.size(); i += 4) copy[i] = 0xFF;
    int icon = IconCreate(copy.data(), TRAY_ICON_SIDE, TRAY_ICON_SIDE);
    if (!icon) IconBox("ICON CreateIconIndirect エラー");
    return icon;
}

void ShowTrayIcon(const ObjectNode* layerNode)
{
    const WindowRecord* main = g_windowRecords[0];
    g_trayIconData.window = main ? main->hwnd.load() : 0;
    g_trayIconData.id = TRAY_ICON_ID;
    // The limit of 127 leaves the last byte of szTip for the terminator, though g_trayTooltip can
    // hold 287.
    size_t n = SjisFitLength(g_trayTooltip, sizeof g_trayIconData.szTip - 1);
    std::memcpy(g_trayIconData.szTip, g_trayTooltip, n);
    g_trayIconData.szTip[n] = 0;
    if (g_trayIcon) IconDestroy(g_trayIcon);
    // No layer and a failed conversion both give 0, the program's icon, so the show still goes
    // ahead.
    g_trayIcon = layerNode ? IconFromLayer(static_cast<const LayerRecord*>(layerNode->payload)) : 0;
    g_trayIconData.icon = g_trayIcon;
    TrayShow(g_trayIconData.window, g_trayIconData.id, g_trayIconData.icon, g_trayIconData.szTip);
    g_trayIconShown = 1;
}

}  // namespace

void RemoveTrayIcon()
{
    // Both the command and the destruction of window 0 come here, so a second removal does
    // nothing.
    if (!g_trayIconShown) return;
    TrayRemove();
    g_trayIconShown = 0;
    if (g_trayIcon) IconDestroy(g_trayIcon);
    g_trayIcon = 0;
    g_trayIconData.icon = 0;
}

int CmdTrayIcon()
{
    if (FetchCommandArgs(SLOT_TRAY_ICON) != 0) return -1;
    ObjectNode* layerNode = nullptr;
    if (ArgGiven(ARG_LAYER)) {
        if (FindArgNodeAnyKind(ARG_LAYER, TREE_LAYERS, &layerNode) != 0) return -1;
        // Leaves before the tooltip, icon or menu has changed.
        if (!layerNode) return 0;
    }
    // A tooltip given without a show is only stored; the next show hands it over.
    if (ArgGiven(ARG_TOOLTIP)) {
        const char* text = ArgText(ARG_TOOLTIP);
        size_t n = SjisFitLength(text, sizeof g_trayTooltip - 1);
        std::memcpy(g_trayTooltip, text, n);
        g_trayTooltip[n] = 0;
    }
    // Only 1 shows; any other given value removes, and an omitted one leaves the icon alone.
    if (ArgGiven(ARG_SHOW) && ArgInt(ARG_SHOW) == 1) ShowTrayIcon(layerNode);
    else if (ArgGiven(ARG_SHOW)) RemoveTrayIcon();
    if (ArgGiven(ARG_MENU)) {
        ObjectNode* menu = nullptr;
        if (FindArgNodeAnyKind(ARG_MENU, TREE_MENUS, &menu) != 0) return -1;
        // Set 2 is the one the window procedure requests on a right press or left double click on
        // the icon.
        if (menu) BuildPopupMenuSet(2, menu);
    }
    return 0;
}
