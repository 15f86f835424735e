/*
 * Each entry point turns its SDL window into an Xlib display and window id through X11Of, and
 * answers -1 before it sends anything when that fails. It then speaks to X directly, with a client
 * message, a configure request, a property or a shape. A call that succeeds ends with XFlush,
 * since Xlib buffers requests and they could otherwise sit there until the next event call. A
 * result of 0 therefore means the requests went out, not that the window manager honoured them.
 */
#include "sdl_x11.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <vector>

namespace {

bool X11Of(SDL_Window* window, Display** display, Window* xwindow)
{
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo reads the version to learn which layout of the struct the caller was
    // built with, so it is filled in before the call.
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    *display = info.info.x11.display;
    *xwindow = info.info.x11.window;
    return *display && *xwindow;
}

// Whether a window manager that speaks the extended hints runs on the screen.
bool HasNetWm(Display* display)
{
    // True looks the atom up without making it: None means no client has named it yet, so no
    // window can carry the property.
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // A missing property also answers Success, with type None and no items, so the type and the
    // count have to be tested too.
    bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                    &format, &count, &after, &data) == Success &&
                 type == XA_WINDOW && count == 1;
    if (data) XFree(data);
    return found;
}

}  // namespace

int SdlX11Restack(SDL_Window* window, int order, SDL_Window* sibling)
{
    Display* display = nullptr;
    Window xw = 0, xs = 0;
    if (!X11Of(window, &display, &xw)) return -1;
    if (order == WINDOW_STACK_BEHIND && !X11Of(sibling, &display, &xs)) return -1;
    // BOTTOM and BEHIND both become Below. What tells them apart is xs, which stays 0 for BOTTOM
    // and so means below the whole stack.
    const int detail = order == WINDOW_STACK_BOTTOM ? Below : order == WINDOW_STACK_BEHIND ? Below : Above;
    if (HasNetWm(display)) {
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = xw;
        ev.xclient.message_type = XInternAtom(display, "_NET_RESTACK_WINDOW", False);
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = 2;  // from a pager: the window manager need not ask whose focus it is
        ev.xclient.data.l[1] = long(xs);
        ev.xclient.data.l[2] = detail;
        // The message goes to the root window with these masks because the window manager is the
        // client that selects them there.
        XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &ev);
    } else {
        XWindowChanges changes{};
        changes.stack_mode = detail;
        changes.sibling = xs;
        // CWSibling is named only with a real sibling, as the server rejects a configure request
        // whose sibling is no window.
        XConfigureWindow(display, xw, CWStackMode | (xs ? CWSibling : 0u), &changes);
    }
    XFlush(display);
    return 0;
}

int SdlX11SetMaximizeButton(SDL_Window* window, bool shown, bool resizable)
{
    Display* display = nullptr;
    Window xw = 0;
    if (!X11Of(window, &display, &xw)) return -1;
    enum : long { FUNC_RESIZE = 2, FUNC_MOVE = 4, FUNC_MINIMIZE = 8, FUNC_MAXIMIZE = 16, FUNC_CLOSE = 32 };
    // Xlib takes format 32 data as an array of long even where long has 64 bits. With both flags
    // set hints[1] ends as 44 + 16 + 2 = 62, with neither as 44.
    long hints[5] = {1, FUNC_MOVE | FUNC_MINIMIZE | FUNC_CLOSE, 0, 0, 0};  // flags: the functions are given
    if (shown) hints[1] |= FUNC_MAXIMIZE;
    if (resizable) hints[1] |= FUNC_RESIZE;
    Atom motif = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(display, xw, motif, motif, 32, PropModeReplace, reinterpret_cast<unsigned char*>(hints), 5);
    XFlush(display);
    return 0;
}

int SdlX11SetShape(SDL_Window* window, const WindowShapeRect* rects, int count, int offsetY)
{
    Display* display = nullptr;
    Window xw = 0;
    if (!X11Of(window, &display, &xw)) return -1;
    int eventBase = 0, errorBase = 0;
    if (!XShapeQueryExtension(display, &eventBase, &errorBase)) return -1;
    if (count < 0) {
        // Combining with None under ShapeSet drops the shape altogether. This differs from a count
        // of 0, which with no offset leaves an empty shape and nothing visible.
        XShapeCombineMask(display, xw, ShapeBounding, 0, 0, None, ShapeSet);
        XShapeCombineMask(display, xw, ShapeInput, 0, 0, None, ShapeSet);
        XFlush(display);
        return 0;
    }
    std::vector<XRectangle> xr;
    xr.reserve(size_t(count) + 1);
    // The menu bar's band above the client area stays whole.
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    // The band goes in first because it starts at y 0, ahead of the client rows that offsetY moves
    // down.
    if (offsetY > 0) xr.push_back({0, 0, (unsigned short)width, (unsigned short)offsetY});
    for (int i = 0; i < count; i++) {
        const WindowShapeRect& r = rects[i];
        // An empty or inverted rectangle is dropped here, since a negative width would wrap to a
        // large unsigned one below.
        if (r.right <= r.left || r.bottom <= r.top) continue;
        // Right and bottom are exclusive: left 10, top 0, right 60, bottom 5 with offsetY 20 gives
        // x 10, y 20, width 50, height 5.
        xr.push_back({short(r.left), short(r.top + offsetY), (unsigned short)(r.right - r.left),
                      (unsigned short)(r.bottom - r.top)});
    }
    // The rectangles come row by row, each row's runs from the left: the banded order the server asks for.
    XShapeCombineRectangles(display, xw, ShapeBounding, 0, 0, xr.data(), int(xr.size()), ShapeSet, YXBanded);
    // The input shape follows the visible one, so that clicks on the cut-away parts reach whatever
    // lies beneath.
    XShapeCombineRectangles(display, xw, ShapeInput, 0, 0, xr.data(), int(xr.size()), ShapeSet, YXBanded);
    XFlush(display);
    return 0;
}

int SdlX11SetWmName(SDL_Window* window, const std::string& titleUtf8)
{
    Display* display = nullptr;
    Window xwindow = 0;
    if (!X11Of(window, &display, &xwindow)) return -1;
    char* list[] = {const_cast<char*>(titleUtf8.c_str())};
    XTextProperty name{};
    // A positive answer counts characters that had no form in the encoding; the rest is still written.
    if (Xutf8TextListToTextProperty(display, list, 1, XStdICCTextStyle, &name) < Success) return -1;
    XSetWMName(display, xwindow, &name);
    // XSetWMName has already copied the text into its request; the buffer Xlib allocated for the
    // conversion is the caller's to free.
    XFree(name.value);
    XFlush(display);
    return 0;
}
