#include "window.h"

#include "backend.h"
#include "menu_state.h"
#include "window_calls.h"

int WindowCreate(const WindowDesc& desc)
{
    return OnMainThreadValue([&] { return Backend().windowCreate(desc); });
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

void WindowRaise(int window)
{
    OnMainThread([&] { Backend().windowRaise(window); });
}

int WindowGetClientSize(int window, int* width, int* height)
{
    return OnMainThreadValue([&] { return Backend().windowGetClientSize(window, width, height); });
}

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
    OnMainThread([&] { Backend().windowSetRect(window, x, y, width, height); });
}

int WindowGetClientOrigin(int window, int* x, int* y)
{
    return OnMainThreadValue([&] { return Backend().windowGetClientOrigin(window, x, y); });
}

void WindowSetSizeLimits(int window, int minWidth, int minHeight, int maxWidth, int maxHeight)
{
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
    OnMainThread([&] { Backend().windowSetDragTest(window, test, ctx); });
}

int WindowMenuBarHeight() { return MenusBarHeight(); }

int WindowSetFullScreen(int window, int display, const DisplayMode* mode)
{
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
