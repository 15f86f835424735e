// The table of backend functions, filled once when the platform starts. Internal to platform/.
#pragma once
#include <vector>

#include "dialogs.h"
#include "display.h"
#include "events.h"
#include "present.h"
#include "window.h"

struct BackingImage;

struct BackendOps {
    int (*init)();
    void (*shutdown)();

    int (*getDesktop)(int* width, int* height, int* bitsPerPixel);
    int (*getWorkArea)(DisplayRect* area);
    int (*getMonitors)(std::vector<DisplayRect>& monitors);

    int (*windowCreate)(const WindowDesc& desc);
    void (*windowDestroy)(int window);
    void (*windowSetTitle)(int window, const char* title);
    void (*windowShow)(int window, bool visible);
    void (*windowRaise)(int window);
    int (*windowGetClientSize)(int window, int* width, int* height);
    // Runs draw on the window's backing image under the backend's lock (nothing for no such window), so
    // a blit from the thread that presents never meets a resize on the main thread.
    void (*windowDrawBacking)(int window, void (*draw)(BackingImage& image, void* ctx), void* ctx);
    // Shows the backing image; called from another thread, the main thread shows it at its next pump.
    void (*windowPresent)(int window);
    int (*windowRegisterClass)(const char* className);
    int (*windowGetFrameExtents)(int window, FrameExtents* extents);
    int (*windowGetRect)(int window, DisplayRect* outer);
    void (*windowSetRect)(int window, int x, int y, int width, int height);
    int (*windowGetClientOrigin)(int window, int* x, int* y);
    void (*windowSetSizeLimits)(int window, int minWidth, int minHeight, int maxWidth, int maxHeight);
    void (*windowSetResizable)(int window, bool resizable);
    void (*windowSetTopmost)(int window, bool topmost);
    int (*windowGetShowState)(int window);
    void (*windowSetShowState)(int window, int state);  // a WindowShowState
    void (*windowFocus)(int window);
    void (*windowSetDragTest)(int window, WindowDragTest test, void* ctx);

    int (*cursorGetPosition)(int* x, int* y);
    void (*cursorSetPosition)(int x, int y);
    void (*cursorShow)(bool shown);

    void (*pumpEvents)(std::vector<PlatformEvent>& out);
    // Drops one window's waiting key and mouse events (EventIsKeyOrMouse).
    void (*dropInput)(int window);

    // Both are called on the main thread.
    int (*messageBox)(const char* caption, const char* text, DialogButtons buttons, DialogIcon icon);
    void (*showError)(const ErrorDialogDesc& desc);
};

const BackendOps& Backend();
const BackendOps* HeadlessBackend();
const BackendOps* SdlBackend();
