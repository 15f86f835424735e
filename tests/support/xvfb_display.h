// An X display of a test's own: Xvfb started on a display number it picks itself (so that tests run side
// by side never share one), and DISPLAY pointed at it for as long as the scope lasts.
#pragma once
#include <string>

struct XvfbDisplay {
    int pid = -1;
    int number = -1;
};

// Starts Xvfb with the screen ("WIDTHxHEIGHTxDEPTH") and waits until it answers: true when it does.
bool StartXvfb(XvfbDisplay& display, const std::string& screen = "1280x1024x24");
// Ends the server and reaps it; nothing when none runs.
void StopXvfb(XvfbDisplay& display);
// ":N", or "" when none runs.
std::string XvfbName(const XvfbDisplay& display);

// Starts a display and sets DISPLAY to it; the end stops it and puts DISPLAY back. `ok` is false when
// Xvfb is missing or would not start (a test then skips with the reason).
struct ScopedXvfb {
    explicit ScopedXvfb(const std::string& screen = "1280x1024x24");
    ~ScopedXvfb();
    ScopedXvfb(const ScopedXvfb&) = delete;
    ScopedXvfb& operator=(const ScopedXvfb&) = delete;
    bool ok = false;
    XvfbDisplay display;
    std::string savedDisplay;
    bool hadDisplay = false;
};
