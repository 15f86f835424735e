// The window and tray commands of the scripts: the window command (slot 88) makes windows 1 to 3 and
// changes any window, the window-hide command (89) hides a sub-window, the window query (90) reads one
// property into a variable, and the tray command (82) shows, changes or removes the notification-area icon.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/window.h"

struct LayerRecord;
struct ObjectNode;

constexpr uint8_t SLOT_TRAY_ICON = 82;
constexpr uint8_t SLOT_WINDOW_SET = 88;
constexpr uint8_t SLOT_WINDOW_HIDE = 89;
constexpr uint8_t SLOT_WINDOW_QUERY = 90;

// Error numbers of these commands (all fatal).
constexpr int32_t ERR_WINDOW_FOLDER_MISSING = 100230;  // a folder on a layer or menu path (names it)
constexpr int32_t ERR_WINDOW_NODE_MISSING = 101250;    // command name and path
constexpr int32_t ERR_WINDOW_ARG_REFUSED = 101310;     // command name, argument name, value
constexpr int32_t ERR_WINDOW_NO_TITLE = 101320;
constexpr int32_t ERR_WINDOW_HIDE_MAIN = 101330;       // command name, argument name, value

int CmdWindowSet();
int CmdWindowHide();
int CmdWindowQuery();
int CmdTrayIcon();

// ---- The window shape of window 0.
// A 32-bit copy of a shape layer: B, G, R and an alpha of 255, rows top-down.
struct ShapeBitmap {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
};
// The pixels of a bitmap that are not opaque black, as rectangles of one row each, row by row.
struct WindowRegion {
    int32_t width = 0, height = 0;  // the bounding rectangle (0, 0, width, height)
    std::vector<WindowShapeRect> rects;
};
constexpr int MAX_REGION_RECTS = 1999;
// The copy of the last shape layer; replaced by the next shape, dropped when window 0 goes.
extern std::unique_ptr<ShapeBitmap> g_windowShapeBitmap;
// Its pixels (those of g_windowShapeBitmap), NULL without one.
extern uint8_t* g_windowShapeBits;

// Shapes window 0 from the layer's pixels: its opaque black pixels become holes. 0, or -1 when no copy
// could be made or the shape needs more than MAX_REGION_RECTS rectangles (the old shape then stays).
int32_t SetWindowShapeFromLayer(const LayerRecord* layer);
// Every maximal run of a row's pixels that are not 0xFF000000 as one rectangle. NULL when the runs need
// more than MAX_REGION_RECTS rectangles (an all-black bitmap gives a region without rectangles).
std::unique_ptr<WindowRegion> BuildRegionFromBitmap(const ShapeBitmap& bitmap);
// Forgets the shape copy (window 0's destruction).
void DeleteWindowShapeBitmap();
// Asks for attention on the window's behalf (count × timeout ms). 0, or -1 where the platform cannot.
int32_t FlashWindowCaption(int window, uint32_t count, uint32_t timeout);

// ---- The notification-area icon.
constexpr int TRAY_ICON_ID = 123;
// The icon as it is handed to the platform.
struct TrayIconData {
    int window = 0;                    // window 0's
    int id = TRAY_ICON_ID;
    int icon = 0;                      // the platform icon shown, 0 the program's icon
    char szTip[128] = "";              // the tooltip shown: at most 127 bytes of g_trayTooltip
};
extern uint8_t g_trayIconShown;
extern TrayIconData g_trayIconData;
extern char g_trayTooltip[288];
// The icon made from a layer, 0 while the program icon is shown.
extern int g_trayIcon;
// Takes the icon from the notification area when it is shown and destroys the icon made for it.
void RemoveTrayIcon();
