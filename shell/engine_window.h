// The engine windows: creation with their styles, the menu-strip window, and the one window procedure that
// turns platform events into engine state (last key, button, wheel and menu command, requests to the
// script, aspect-keeping sizing, close modes, activation, dropped files, the drag map, the tray icon).
// Everything here runs on the main thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/events.h"

struct WindowRecord;
struct ObjectNode;
struct LayerRecord;

// Numbers of the messages the engine posts to its own windows (EVENT_POSTED's key).
constexpr int ENGINE_MSG_CLOSE = 0x0010;
constexpr int ENGINE_MSG_QUIT = 0x0012;     // x: the exit code
constexpr int ENGINE_MSG_COMMAND = 0x0111;  // x: the menu command id
constexpr int ENGINE_MSG_SYSCOMMAND = 0x0112;  // x: a SystemCommand

// The system-menu item that asks the script to reset the window size.
constexpr int SYSTEM_MENU_RESET_SIZE = 30001;
constexpr int MAX_DROPPED_FILES = 65536;
constexpr int DROPPED_FILE_BYTES = 261;

// System commands, as the close box, the title-bar buttons and the window manager ask for them.
enum SystemCommand {
    SC_SIZE = 0xF000, SC_MOVE = 0xF010, SC_MINIMIZE = 0xF020, SC_MAXIMIZE = 0xF030,
    SC_CLOSE = 0xF060, SC_RESTORE = 0xF120, SC_SCREENSAVE = 0xF140,
};
// The edge a sizing drag holds.
enum SizingEdge {
    SIZING_LEFT = 1, SIZING_RIGHT = 2, SIZING_TOP = 3, SIZING_TOPLEFT = 4, SIZING_TOPRIGHT = 5,
    SIZING_BOTTOM = 6, SIZING_BOTTOMLEFT = 7, SIZING_BOTTOMRIGHT = 8,
};

// ---- State the window procedure leaves for the frame and the scripts.
extern std::atomic<int32_t> g_lastKeyDown;
extern std::atomic<int32_t> g_lastMouseButton;
extern std::atomic<int64_t> g_lastMenuCommand;
// Maximise (window number + 1), minimise (window number + 1), close (1), title double-click (number + 1).
enum { WINDOW_REQUEST_MAXIMIZE = 0, WINDOW_REQUEST_MINIMIZE = 1, WINDOW_REQUEST_CLOSE = 2,
       WINDOW_REQUEST_TITLE_DOUBLE_CLICK = 3 };
extern std::atomic<uint8_t> g_windowRequests[4];

// A press on the drag map: window number + 1 (0 none) and the press's client point (x | y << 16).
extern std::atomic<uint8_t> g_dragRequestWindow;
extern std::atomic<uint32_t> g_dragRequestPoint;

// The files of the last drop: logical paths (Shift-JIS, '\' separators) of at most 260 bytes.
extern int32_t g_droppedFileCount;
extern std::vector<std::string> g_droppedFiles;

extern int32_t g_mainMaximized;
extern uint8_t g_restorePending;
extern int32_t g_savedDisplaySize[2];
extern int32_t g_savedScaledSize[2];
extern uint8_t g_recentrePending;
extern int32_t g_savedFrameExtent[2];

// The menu strip that carries the menu bar in full screen, drawn inside window 0 (the menus module's
// strip id, which its menu commands arrive with).
extern int g_menuStripWindow;

// Registers the record's class once, creates its window (hidden) and binds it to the record. 1 on success,
// 0 when the class cannot be registered or the window cannot be made.
int32_t CreateEngineWindow(WindowRecord* record, void* hInstance, const char* className, const char* title);
// Makes the hidden menu-strip window owned by window 0.
void CreateMenuPopupWindow();

// The window procedure of every engine window: one platform event for one record.
void EngineWindowProc(WindowRecord* record, const PlatformEvent& event);
// The menu strip's: a menu command is stored, a close is swallowed.
void MenuStripWindowProc(const PlatformEvent& event);
// Routes one pumped event to the procedure of the window it is for. Answers 1 for the quit message (the
// main loop ends; *exitCode receives its code), else 0.
int DispatchEngineEvent(const PlatformEvent& event, uint32_t* exitCode);
// Pumps once and dispatches every event. Answers 1 when the quit message came (*exitCode its code).
int PumpEngineEvents(uint32_t* exitCode);
// Posts a close to engine window `number`, and the quit message that ends the main loop.
void PostEngineWindowClose(int number);
void PostQuitMessage(int exitCode);
// Posts a system command to the record's window; SC_RESTORE restores the window where it stands and
// SC_MAXIMIZE maximises it, and the show-state event then asks HandleSystemCommand (others do nothing).
void PostSystemCommand(WindowRecord* record, int command);

// The handlers, also called directly after the engine's own geometry changes.
// Answer 1 = the command goes on (the default action), 0 = swallowed.
int HandleSystemCommand(WindowRecord* record, int command);
// As HandleSystemCommand for a change the window manager has already made: `wasMinimized` tells whether
// the window was minimised before it (a restore from there keeps the sizes).
int HandleSystemCommandFrom(WindowRecord* record, int command, bool wasMinimized);
void HandleSize(WindowRecord* record);
struct SizingRect {
    int32_t left, top, right, bottom;
};
void HandleSizing(WindowRecord* record, int edge, SizingRect* rect);
struct MinMaxInfo {
    int32_t minTrackWidth, minTrackHeight, maxTrackWidth, maxTrackHeight;
};
void HandleGetMinMaxInfo(WindowRecord* record, MinMaxInfo* info);
void HandleWindowPosChanged(WindowRecord* record);
void HandleMove(WindowRecord* record);
void HandleDestroy(WindowRecord* record);
void HandleDropFiles(const std::vector<std::string>& nativePaths);
// The monitor-table index of the monitor that holds window 0.
int32_t CurrentMonitorIndex();
// A show state the engine gives a window itself (WINDOW_STATE_*): recorded as known before the change,
// so that the platform's event for it is no system command.
void NoteOwnShowState(WindowRecord* record, int state);
// What the frame adds to the client area: extraW and extraH. 0, or -1 without a window.
int GetFrameExtents(int window, int32_t* extraW, int32_t* extraH);
// Marks the window's root layer wholly updated, presents it at once and marks it changed. While the
// engine thread runs frames, the root layers (and window 0's GPU device) are the frames' own: the redraw
// only sets the window's bit (1 << number) in g_mainRedrawPending, and the next frame takes it
// (TakeMainRedraw) and presents the whole root.
void RedrawWindowLayer(WindowRecord* record);
extern std::atomic<uint8_t> g_mainRedrawPending;
// On the thread that runs the frames, before they present: each window with a pending redraw gets its
// root layer marked wholly updated and changed.
void TakeMainRedraw();
// Marks the window's root layer for a full recomposition.
void MarkRootLayerFullyChanged(WindowRecord* record);
// The same from the window procedure: while the engine thread runs frames it only sets the window's
// bit in g_mainRecomposePending, and the next frame takes it (TakeMainRecompose) before it composes.
void MarkRootLayerFullyChangedFromMain(WindowRecord* record);
extern std::atomic<uint8_t> g_mainRecomposePending;
// On the thread that runs the frames, before they compose: each window with a pending recomposition
// gets its root layer marked for one.
void TakeMainRecompose();
// Hands the drag limits of HandleGetMinMaxInfo to the window: the platform holds the size within them.
void ApplySizeLimits(WindowRecord* record);
// The platform's drag test (ctx: the window's record): 1 when the press at client (x, y) lies on a
// non-black pixel of the drag map, which then becomes the drag request; else 0.
int DragMapTest(int window, int x, int y, void* ctx);
// Makes the leaf layer the drag map of every window and enables it.
void SetDragMap(ObjectNode* node, LayerRecord* layer);
// Takes a fresh copy of the drag map (or of its absence) for the test while the engine thread runs; the
// frame calls it after the script threads. Nothing while no engine thread runs.
void RefreshDragMapCopy();
