// The window procedure of the engine windows: platform events become engine state and handler calls.
// The window manager has already acted when an event arrives; where the engine would have refused the
// change (a minimise or maximise it does not allow), it records the request and undoes the change.
#include "core/config.h"
#include "graphics/display_state.h"
#include "shell/engine_window.h"
#include "shell/frame.h"
#include "core/object_tree.h"
#include "core/startup.h"
#include "shell/process_shell.h"
#include "core/input_state.h"
#include "core/window_record.h"
#include "graphics/layer.h"
#include "platform/input.h"
#include "platform/window.h"
#include "core/movie_state.h"
#include "shell/menu_handles.h"
#include "shell/system_commands.h"
#include "shell/window_script.h"
#include "sound/movie.h"

namespace {

// The show state each window was last known in, so that an event for a change the engine made itself (or
// an undo it made) is not handled a second time.
int g_knownShowState[WINDOW_COUNT] = {};
// The outer rectangle each window was last seen with, to tell which edge a resize moved.
DisplayRect g_knownRect[WINDOW_COUNT] = {};

void PostToWindow(int window, int message, int x)
{
    PlatformEvent ev;
    ev.type = EVENT_POSTED;
    ev.window = window;
    ev.key = message;
    ev.x = x;
    EventsPost(ev);
}

bool DragMapInTree(const ObjectNode* root)
{
    for (const ObjectNode* node = g_dragMapNode; node; node = node->parent)
        if (node == root) return true;
    return false;
}

// A close request carried out: the slot no longer exists and the window goes.
void CloseWindow(WindowRecord* record)
{
    g_windowSlotState[record->number] = -1;
    if (record->rootLayer && DragMapInTree(record->rootLayer)) {
        g_dragMapEnabled = 0;
        g_dragMapNode = nullptr;
        g_dragMapLayer = nullptr;
    }
    int window = record->hwnd;
    HandleDestroy(record);
    WindowDestroy(window);
    record->hwnd = 0;
    record->active = 0;
}

// The edge a change of the outer rectangle dragged.
int DraggedEdge(const DisplayRect& before, const DisplayRect& after)
{
    bool left = after.x != before.x, top = after.y != before.y;
    bool width = after.width != before.width, height = after.height != before.height;
    if (width && height) return left ? (top ? SIZING_TOPLEFT : SIZING_BOTTOMLEFT) : (top ? SIZING_TOPRIGHT : SIZING_BOTTOMRIGHT);
    if (width) return left ? SIZING_LEFT : SIZING_RIGHT;
    if (height) return top ? SIZING_TOP : SIZING_BOTTOM;
    return 0;
}

// A size the user dragged to: window 0 in window mode gets the side the edge decides adjusted to the game
// aspect, as the window manager would have while dragging.
void AdjustUserResize(WindowRecord* record)
{
    DisplayRect now{};
    if (WindowGetRect(record->hwnd, &now) != 0) return;
    DisplayRect before = g_knownRect[record->number];
    g_knownRect[record->number] = now;
    if (record->number != 0 || g_fullScreen || g_scaledWindow || g_frameStyleCountdown != 0) return;
    if (before.width == 0) {
        // Not seen yet: it had the display size, and an unknown position reads as the right and bottom
        // edges having moved.
        int32_t fw = 0, fh = 0;
        GetFrameExtents(record->hwnd, &fw, &fh);
        before = {now.x, now.y, g_displaySize[0] + fw, g_displaySize[1] + fh};
    }
    int edge = DraggedEdge(before, now);
    if (!edge) return;
    SizingRect rect{now.x, now.y, now.x + now.width, now.y + now.height};
    HandleSizing(record, edge, &rect);
    if (rect.left != now.x || rect.top != now.y || rect.right - rect.left != now.width ||
        rect.bottom - rect.top != now.height)
        WindowSetRect(record->hwnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

void OnResized(WindowRecord* record)
{
    AdjustUserResize(record);
    HandleWindowPosChanged(record);
    HandleSize(record);
    ApplySizeLimits(record);
}

// A show-state change the window manager made. Refused ones are undone.
void OnShowState(WindowRecord* record, int state, int command)
{
    int& known = g_knownShowState[record->number];
    if (known == state) return;
    bool wasMinimized = known == WINDOW_STATE_MINIMIZED;
    known = state;
    if (HandleSystemCommandFrom(record, command, wasMinimized)) {
        if (state == WINDOW_STATE_NORMAL) HandleWindowPosChanged(record);
        return;
    }
    known = WINDOW_STATE_NORMAL;
    WindowRestore(record->hwnd);
}

void OnTray(WindowRecord* record, const PlatformEvent& event)
{
    if (record->number != 0 || event.key != TRAY_ICON_ID) return;
    if (event.button == TRAY_MOUSE_LEFT_DOWN) {
        WindowFocus(record->hwnd);
        RedrawWindowLayer(record);
    } else if (event.button == TRAY_MOUSE_LEFT_DOUBLE || event.button == TRAY_MOUSE_RIGHT_DOWN) {
        WindowFocus(record->hwnd);
        MarkRootLayerFullyChangedFromMain(record);
        int x = 0, y = 0;
        CursorGetPosition(&x, &y);
        g_pendingPopupPos[0] = x - g_letterboxOffset[0];
        g_pendingPopupPos[1] = y - g_letterboxOffset[1];
        g_pendingPopupMenu = 2;
    }
}

// A restore that keeps the window where the engine put it; the show-state event then does the rest.
void RestoreInPlace(WindowRecord* record)
{
    DisplayRect before{}, after{};
    if (WindowGetRect(record->hwnd, &before) != 0) return;
    WindowRestore(record->hwnd);
    if (WindowGetRect(record->hwnd, &after) == 0 && (after.x != before.x || after.y != before.y))
        WindowSetRect(record->hwnd, before.x, before.y, after.width, after.height);
}

// A posted restore or maximise is carried out; the show-state event that follows asks the system-command
// handler, which may undo it.
void OnPosted(WindowRecord* record, const PlatformEvent& event)
{
    if (event.key == ENGINE_MSG_CLOSE) CloseWindow(record);
    if (event.key == ENGINE_MSG_COMMAND) g_lastMenuCommand = event.x & 0xFFFF;
    if (event.key == ENGINE_MSG_SYSCOMMAND && event.x == SC_RESTORE) RestoreInPlace(record);
    if (event.key == ENGINE_MSG_SYSCOMMAND && event.x == SC_MAXIMIZE) WindowMaximize(record->hwnd);
}

void OnButtonDown(int button)
{
    if (button == 1 || button == 2 || button == 4) g_lastMouseButton = button;
}

}  // namespace

void EngineWindowProc(WindowRecord* record, const PlatformEvent& event)
{
    switch (event.type) {
    case EVENT_EXPOSED: RedrawWindowLayer(record); break;
    case EVENT_FOCUS_GAINED:
        record->active = 1;
        UpdateScreenSaverInhibit();
        RedrawWindowLayer(record);
        break;
    case EVENT_FOCUS_LOST:
        record->active = 0;
        UpdateScreenSaverInhibit();
        RedrawWindowLayer(record);
        break;
    case EVENT_MOVED: g_knownRect[record->number] = {}; WindowGetRect(record->hwnd, &g_knownRect[record->number]); HandleMove(record); break;
    case EVENT_RESIZED: OnResized(record); break;
    case EVENT_MINIMIZED: OnShowState(record, WINDOW_STATE_MINIMIZED, SC_MINIMIZE); break;
    case EVENT_MAXIMIZED: OnShowState(record, WINDOW_STATE_MAXIMIZED, SC_MAXIMIZE); break;
    case EVENT_RESTORED: OnShowState(record, WINDOW_STATE_NORMAL, SC_RESTORE); break;
    case EVENT_CLOSE: if (HandleSystemCommand(record, SC_CLOSE)) CloseWindow(record); break;
    case EVENT_MENU_COMMAND: g_lastMenuCommand = event.key & 0xFFFF; break;
    case EVENT_KEY_DOWN: g_lastKeyDown = event.key; break;
    case EVENT_MOUSE_MOVE: g_mouseMoved = 128; break;
    case EVENT_BUTTON_DOWN: OnButtonDown(event.button); break;
    // The press went to the window manager's move; for the game it is still a left press.
    case EVENT_DRAG_STARTED: g_lastMouseButton = 1; break;
    case EVENT_WHEEL: g_wheelDelta = int16_t(event.wheel); break;
    case EVENT_DROP_FILES: HandleDropFiles(event.files); break;
    case EVENT_TRAY: OnTray(record, event); break;
    case EVENT_MOVIE_NOTIFY: if (g_mciMovieOpen && event.key == 1) g_moviePlaying = 0; break;
    case EVENT_MOVIE_GRAPH: DrainMovieEvents(); break;
    case EVENT_POSTED: OnPosted(record, event); break;
    default: break;
    }
}

void NoteOwnShowState(WindowRecord* record, int state) { g_knownShowState[record->number] = state; }

void HandleDestroy(WindowRecord* record)
{
    if (record->number == 0) {
        RemoveTrayIcon();
        DeleteWindowShapeBitmap();
    }
    // Closing a window of close mode 1 or 2 ends the program, and the menu bar goes; one of mode 3 just goes.
    if (record->closeMode == 3) return;
    DestroyMenuSet(0);
    PostQuitMessage(0);
}

namespace {

WindowRecord* RecordOfWindow(int window)
{
    if (!window) return nullptr;
    for (WindowRecord* record : g_windowRecords)
        if (record && record->hwnd == window) return record;
    return nullptr;
}

}  // namespace

int DispatchEngineEvent(const PlatformEvent& event, uint32_t* exitCode)
{
    if (event.type == EVENT_POSTED && event.key == ENGINE_MSG_QUIT) {
        if (exitCode) *exitCode = uint32_t(event.x);
        return 1;
    }
    if (event.type == EVENT_QUIT) {
        // Closed from outside (a signal, the session): the main window goes without asking, and every
        // thread is told to stop.
        g_quitRequested = 1;
        if (g_windowRecords[0] && g_windowRecords[0]->hwnd) CloseWindow(g_windowRecords[0]);
        else PostQuitMessage(0);
        return 0;
    }
    if (g_menuStripWindow && event.window == g_menuStripWindow) {
        MenuStripWindowProc(event);
        return 0;
    }
    if (WindowRecord* record = RecordOfWindow(event.window)) EngineWindowProc(record, event);
    return 0;
}

int PumpEngineEvents(uint32_t* exitCode)
{
    std::vector<PlatformEvent> events;
    EventsPump(events);
    int quit = 0;
    for (const PlatformEvent& event : events)
        if (DispatchEngineEvent(event, exitCode)) quit = 1;
    return quit;
}

void PostEngineWindowClose(int number)
{
    if (number < 0 || number >= WINDOW_COUNT || !g_windowRecords[number]) return;
    PostToWindow(g_windowRecords[number]->hwnd, ENGINE_MSG_CLOSE, 0);
}

void PostQuitMessage(int exitCode) { PostToWindow(0, ENGINE_MSG_QUIT, exitCode); }

void PostSystemCommand(WindowRecord* record, int command)
{
    if (record && record->hwnd) PostToWindow(record->hwnd, ENGINE_MSG_SYSCOMMAND, command);
}
