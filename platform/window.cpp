/*
 * Passes window requests to the function table that Backend() returns, nearly all of them through
 * OnMainThread or OnMainThreadValue. A caller on another thread waits until its call has run,
 * which is why the lambdas may capture arguments by reference and pass the caller's pointers on.
 * No window state is kept here: a window is just an id from the backend, and an unknown id is left
 * for the backend to answer. Creation and outer resizing first bring the sides into the range the
 * platform accepts.
 */
#include "window.h"

#include "backend.h"
#include "menu_state.h"
#include "window_calls.h"

#include <algorithm>

#include "program_icon.h"

namespace {

// A side the platform makes a window with: 1 to 16384, whatever was asked (a larger one would ask for a
// backing image of gigabytes).
constexpr int WINDOW_MAX_SIDE = 16384;
// Examples: 0 or -5 gives 1, 640 stays 640, 20000 gives 16384.
int HeldSide(int side) { return std::clamp(side, 1, WINDOW_MAX_SIDE); }

}  // namespace

int WindowCreate(const WindowDesc& desc)
{
    // The caller's description is const, so the sides are clamped in a copy; position, flags and
    // strings pass through as given.
    WindowDesc held = desc;
    held.width = HeldSide(desc.width);
    held.height = HeldSide(desc.height);
    return OnMainThreadValue([&] {
        int window = Backend().windowCreate(held);
        // The icon is set within the same main-thread call, so the caller gets the id only after
        // the program's icon has been handed over; a failed creation (0) skips it.
        if (window) {
            Backend().windowSetIcon(window, ProgramIconPixels(PROGRAM_ICON_LARGE), PROGRAM_ICON_LARGE, PROGRAM_ICON_LARGE);
        }
        return window;
    });
}

void WindowDestroy(int window)
{
    OnMainThread([&] { Backend().windowDestroy(window); });
}

void WindowSetTitle(int window, const char* title)
{
    OnMainThread([&] { Backend().windowSetTitle(window, title); });
}

void WindowShow(int window, bool visible)
{
    OnMainThread([&] { Backend().windowShow(window, visible); });
}

bool WindowIsShown(int window)
{
    return OnMainThreadValue([&] { return Backend().windowIsShown(window); });
}

void WindowRaise(int window)
{
    OnMainThread([&] { Backend().windowRaise(window); });
}

int WindowGetClientSize(int window, int* width, int* height)
{
    return OnMainThreadValue([&] { return Backend().windowGetClientSize(window, width, height); });
}

// Runs on the calling thread, unlike its neighbours. The table entry may be NULL, so it is tested
// before the call, and the answer is then false.
bool WindowIsGlCapable(int window) { return Backend().windowIsGl && Backend().windowIsGl(window); }

int WindowRegisterClass(const char* className)
{
    return OnMainThreadValue([&] { return Backend().windowRegisterClass(className); });
}

int WindowGetFrameExtents(int window, FrameExtents* extents)
{
    return OnMainThreadValue([&] { return Backend().windowGetFrameExtents(window, extents); });
}

int WindowGetRect(int window, DisplayRect* outer)
{
    return OnMainThreadValue([&] { return Backend().windowGetRect(window, outer); });
}

void WindowSetRect(int window, int x, int y, int width, int height)
{
    // The outer sides are clamped as in WindowCreate, so a width of 0 reaches the backend as 1.
    OnMainThread([&] { Backend().windowSetRect(window, x, y, HeldSide(width), HeldSide(height)); });
}

int WindowGetClientOrigin(int window, int* x, int* y)
{
    return OnMainThreadValue([&] { return Backend().windowGetClientOrigin(window, x, y); });
}

void WindowSetSizeLimits(int window, int minWidth, int minHeight, int maxWidth, int maxHeight)
{
    // The limits go on unclamped because 0 means no limit; HeldSide would turn it into a limit of
    // 1.
    OnMainThread([&] { Backend().windowSetSizeLimits(window, minWidth, minHeight, maxWidth, maxHeight); });
}

void WindowSetResizable(int window, bool resizable)
{
    OnMainThread([&] { Backend().windowSetResizable(window, resizable); });
}

void WindowSetTopmost(int window, bool topmost)
{
    OnMainThread([&] { Backend().windowSetTopmost(window, topmost); });
}

int WindowGetShowState(int window)
{
    return OnMainThreadValue([&] { return Backend().windowGetShowState(window); });
}

void WindowMinimize(int window)
{
    OnMainThread([&] { Backend().windowSetShowState(window, WINDOW_STATE_MINIMIZED); });
}

void WindowMaximize(int window)
{
    OnMainThread([&] { Backend().windowSetShowState(window, WINDOW_STATE_MAXIMIZED); });
}

void WindowRestore(int window)
{
    OnMainThread([&] { Backend().windowSetShowState(window, WINDOW_STATE_NORMAL); });
}

void WindowFocus(int window)
{
    OnMainThread([&] { Backend().windowFocus(window); });
}

void WindowSetDragTest(int window, WindowDragTest test, void* ctx)
{
    // ctx is handed on untouched for use at later presses, so it must stay valid for as long as
    // the test is set.
    OnMainThread([&] { Backend().windowSetDragTest(window, test, ctx); });
}

int WindowMenuBarHeight() { return MenusBarHeight(); }

int WindowSetFullScreen(int window, int display, const DisplayMode* mode)
{
    // Any negative index, not just -1, becomes 0 here, so the backend is not given a negative
    // display.
    return OnMainThreadValue([&] { return Backend().windowSetFullScreen(window, display < 0 ? 0 : display, mode); });
}

void WindowLeaveFullScreen(int window, int width, int height)
{
    OnMainThread([&] { Backend().windowLeaveFullScreen(window, width, height); });
}

void WindowSetFramed(int window, bool framed)
{
    OnMainThread([&] { Backend().windowSetFramed(window, framed); });
}

void WindowSetStacking(int window, int order, int sibling)
{
    OnMainThread([&] { Backend().windowSetStacking(window, order, sibling); });
}

void WindowSetMaximizeButton(int window, bool shown)
{
    OnMainThread([&] { Backend().windowSetMaximizeButton(window, shown); });
}

int WindowFlash(int window, uint32_t count, uint32_t timeoutMs)
{
    return OnMainThreadValue([&] { return Backend().windowFlash(window, count, timeoutMs); });
}

void WindowSetShape(int window, const WindowShapeRect* rects, int count)
{
    OnMainThread([&] { Backend().windowSetShape(window, rects, count); });
}

void WindowSetIcon(int window, const uint8_t* bgra, int width, int height)
{
    OnMainThread([&] { Backend().windowSetIcon(window, bgra, width, height); });
}
