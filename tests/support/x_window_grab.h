// What an X server shows of a program's window, read on a connection of the test's own: the top-level
// window by its title (_NET_WM_NAME, UTF-8) and its client area as R, G, B rows (XGetImage).
#pragma once
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <mutex>
#include <set>
#include <string>

#include "tests/support/ppm_frame.h"

// A window listed a moment ago may be gone when it is asked about (SDL makes some windows anew): the
// request fails with BadWindow, which Xlib's default handler answers by ending the process, leaving the
// program under test or the test's Xvfb running. On a connection of the test's own such requests just
// come back empty; an error on any other connection (the platform's own, where SDL runs in the test's
// process) goes to the handler that was there before.
struct OwnXConnections {
    std::mutex mutex;
    std::set<Display*> displays;
    XErrorHandler before = nullptr;
    bool installed = false;
};
inline OwnXConnections g_ownXConnections;

inline int IgnoreOwnXErrors(Display* d, XErrorEvent* e)
{
    XErrorHandler before = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_ownXConnections.mutex);
        if (g_ownXConnections.displays.count(d)) return 0;
        before = g_ownXConnections.before;
    }
    return before ? before(d, e) : 0;
}

// Opens a connection of the test's own to the display in DISPLAY; null when it cannot be opened.
inline Display* OpenOwnXConnection()
{
    Display* d = XOpenDisplay(nullptr);
    if (!d) return nullptr;
    std::lock_guard<std::mutex> lock(g_ownXConnections.mutex);
    g_ownXConnections.displays.insert(d);
    if (!g_ownXConnections.installed) {
        g_ownXConnections.before = XSetErrorHandler(IgnoreOwnXErrors);
        g_ownXConnections.installed = true;
    }
    return d;
}

inline void CloseOwnXConnection(Display* d)
{
    if (!d) return;
    XCloseDisplay(d);
    std::lock_guard<std::mutex> lock(g_ownXConnections.mutex);
    g_ownXConnections.displays.erase(d);
}

struct XWindowGrab {
    Display* d = OpenOwnXConnection();
    XWindowGrab() = default;
    XWindowGrab(const XWindowGrab&) = delete;
    XWindowGrab& operator=(const XWindowGrab&) = delete;
    ~XWindowGrab() { CloseOwnXConnection(d); }
    std::string NetName(Window w) const
    {
        Atom name = XInternAtom(d, "_NET_WM_NAME", False), utf8 = XInternAtom(d, "UTF8_STRING", False), type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::string out;
        if (XGetWindowProperty(d, w, name, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success && data)
            out.assign(reinterpret_cast<char*>(data), count);
        if (data) XFree(data);
        return out;
    }
    // The root's child of that title; 0 for none.
    Window Named(const std::string& utf8) const
    {
        Window root = 0, parent = 0, *children = nullptr, found = 0;
        unsigned n = 0;
        if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n))
            for (unsigned i = 0; i < n && !found; i++)
                if (NetName(children[i]) == utf8) found = children[i];
        if (children) XFree(children);
        return found;
    }
    // The window's client area as shown on the screen.
    bool Grab(Window w, int width, int height, PpmFrame* out) const
    {
        XImage* image = XGetImage(d, w, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
        if (!image) return false;
        out->width = width;
        out->height = height;
        out->rgb.resize(size_t(width) * size_t(height) * 3);
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++) {
                const unsigned long p = XGetPixel(image, x, y);
                uint8_t* rgb = &out->rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
                rgb[0] = uint8_t(p >> 16);
                rgb[1] = uint8_t(p >> 8);
                rgb[2] = uint8_t(p);
            }
        XDestroyImage(image);
        return true;
    }
};
