// Top-level windows. Windows are made, changed and destroyed on the main thread; a call from another thread
// is carried out on the main thread while the caller waits. Positions are on the virtual screen; the outer
// rectangle holds the frame, the client area is what the window shows.
#pragma once
#include <cstdint>

#include "display.h"

enum WindowFlags : uint32_t {
    WINDOW_FRAMED = 1u << 0,     // caption and border
    WINDOW_RESIZABLE = 1u << 1,
    WINDOW_TOPMOST = 1u << 2,
    WINDOW_NO_TASKBAR = 1u << 3,
    WINDOW_VISIBLE = 1u << 4,
    WINDOW_POPUP_MENU = 1u << 5,  // a popup menu's own window: no frame, above the others, takes no focus
    WINDOW_GL = 1u << 6,          // drawn by the GPU device: made OpenGL-capable where the backend can
};

struct WindowDesc {
    const char* title;  // Shift-JIS
    int x, y;           // outer position; WINDOW_POS_CENTERED centres on the primary display
    int width, height;  // client size
    uint32_t flags;
    const char* className = nullptr;  // the window's class, as WindowRegisterClass registered it; may be NULL
};
constexpr int WINDOW_POS_CENTERED = -0x7fff0000;

// A window id is 1 or above; 0 names no window. Returns 0 when the window cannot be made.
int WindowCreate(const WindowDesc& desc);
void WindowDestroy(int window);
void WindowSetTitle(int window, const char* title);
void WindowShow(int window, bool visible);
// Whether the window is shown (a minimised window counts as shown); false for no such window.
bool WindowIsShown(int window);
void WindowRaise(int window);
int WindowGetClientSize(int window, int* width, int* height);
// Whether the window was made OpenGL-capable (WINDOW_GL granted): the GPU device then draws its picture
// into the window itself. False for no such window and on the headless backend.
bool WindowIsGlCapable(int window);

// A window class: a name that windows are made with. 0, or -1 when it cannot be registered.
int WindowRegisterClass(const char* className);

// What the frame adds around the client area on each side; all 0 for a window without a frame, and while
// the window manager has not told yet.
struct FrameExtents {
    int left, top, right, bottom;
};
// 0, or -1 for no such window.
int WindowGetFrameExtents(int window, FrameExtents* extents);
// The outer rectangle. 0, or -1 for no such window.
int WindowGetRect(int window, DisplayRect* outer);
// Moves and sizes the outer rectangle; the client area is what is left inside the frame.
void WindowSetRect(int window, int x, int y, int width, int height);
// The client area's top-left corner on the virtual screen. 0, or -1 for no such window.
int WindowGetClientOrigin(int window, int* x, int* y);

// Limits of the client size the user can drag to; 0 leaves a side without a limit.
void WindowSetSizeLimits(int window, int minWidth, int minHeight, int maxWidth, int maxHeight);
void WindowSetResizable(int window, bool resizable);
void WindowSetTopmost(int window, bool topmost);

enum WindowShowState { WINDOW_STATE_NORMAL = 0, WINDOW_STATE_MINIMIZED = 1, WINDOW_STATE_MAXIMIZED = 2 };
// The window's state, -1 for no such window.
int WindowGetShowState(int window);
void WindowMinimize(int window);
void WindowMaximize(int window);
void WindowRestore(int window);
// Brings the window to the front and gives it the keyboard focus.
void WindowFocus(int window);

// Asked when the left button goes down at client point (x, y): nonzero makes that press start a move of the
// window by the window manager, as a press on a title bar does. The press then arrives as
// EVENT_DRAG_STARTED instead of EVENT_BUTTON_DOWN. The test may run inside EventsPump and must not pump.
using WindowDragTest = int (*)(int window, int x, int y, void* ctx);
void WindowSetDragTest(int window, WindowDragTest test, void* ctx);

// Height of a menu bar as the platform draws it.
int WindowMenuBarHeight();

// Full screen on display `display` (an index of DisplayGetMonitors, -1 the primary): with a mode the
// display switches to it (a mode equal to the display's desktop mode needs no switch), with NULL the
// window covers the display as it runs. The window goes to the display's top-left corner and its client
// area takes the mode's size; losing the focus does not minimise it. 0, or -1 when the display or the
// mode is refused (nothing changes then).
int WindowSetFullScreen(int window, int display, const DisplayMode* mode);
// Leaves full screen: the display's desktop mode comes back and the client area becomes width x height
// where the window stands. Nothing for a window not in full screen.
void WindowLeaveFullScreen(int window, int width, int height);
// Gives the window a frame (caption and border) or takes it away; the client area keeps its size.
void WindowSetFramed(int window, bool framed);

// Stacking requests, answered by the window manager (which may refuse them); none gives the focus.
enum WindowStackOrder { WINDOW_STACK_TOP = 0, WINDOW_STACK_BOTTOM = 1, WINDOW_STACK_BEHIND = 2 };
// Moves the window to the top or the bottom of the stack, or directly below `sibling` (WINDOW_STACK_BEHIND).
void WindowSetStacking(int window, int order, int sibling);
// Shows or takes away the window's maximise button.
void WindowSetMaximizeButton(int window, bool shown);
// Asks for the user's attention until the window has the focus, for at most count × timeoutMs ms (a
// timeout of 0 counts 530 ms); a count of 0 cancels an earlier request. 0, or -1 where the platform
// cannot.
int WindowFlash(int window, uint32_t count, uint32_t timeoutMs);

// A rectangle of the client area: left and top inside, right and bottom one past.
struct WindowShapeRect {
    int32_t left, top, right, bottom;
};
// Shapes the client area: only the rectangles are drawn and take input; the frame is not cut. A count of
// -1 gives the window its whole client area back.
void WindowSetShape(int window, const WindowShapeRect* rects, int count);
// The window's icon: width × height BGRA pixels, rows top-down.
void WindowSetIcon(int window, const uint8_t* bgra, int width, int height);
