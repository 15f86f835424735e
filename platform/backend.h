// The table of backend functions, filled once when the platform starts. Internal to platform/.
#pragma once
#include <string>
#include <vector>

#include "dialogs.h"
#include "display.h"
#include "events.h"
#include "input_dialog.h"
#include "present.h"
#include "window.h"

struct BackingImage;
struct GlWindowOps;

struct BackendOps {
    int (*init)();  // 0, PLATFORM_NO_DISPLAY or -1
    void (*shutdown)();

    int (*getDesktop)(int* width, int* height, int* bitsPerPixel);
    int (*getWorkArea)(DisplayRect* area);
    int (*getMonitors)(std::vector<DisplayRect>& monitors);
    int (*getModes)(int display, std::vector<DisplayMode>& modes);
    int (*getDesktopMode)(int display, DisplayMode* mode);

    int (*windowCreate)(const WindowDesc& desc);
    void (*windowDestroy)(int window);
    void (*windowSetTitle)(int window, const char* title);
    void (*windowShow)(int window, bool visible);
    bool (*windowIsShown)(int window);
    void (*windowRaise)(int window);
    int (*windowGetClientSize)(int window, int* width, int* height);
    // Runs draw on the window's backing image under the backend's lock (nothing for no such window), so
    // a blit from the thread that presents never meets a resize on the main thread.
    void (*windowDrawBacking)(int window, void (*draw)(BackingImage& image, void* ctx), void* ctx);
    // Shows the backing image, of which `changed` (null: any part) was written since the last present;
    // called from another thread, the main thread shows it at its next pump.
    void (*windowPresent)(int window, const PresentRect* changed);
    // WindowPresentChanged in one step, for a backend that can write the rows into what it shows while
    // it writes them into the backing image; null: the blit and then windowPresent.
    PresentRect (*windowPresentChanged)(int window, const BlitSource& src, int dx, int dy, const PresentRect& changed);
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
    int (*windowSetFullScreen)(int window, int display, const DisplayMode* mode);
    void (*windowLeaveFullScreen)(int window, int width, int height);
    void (*windowSetFramed)(int window, bool framed);
    void (*windowSetStacking)(int window, int order, int sibling);  // a WindowStackOrder
    void (*windowSetMaximizeButton)(int window, bool shown);
    int (*windowFlash)(int window, uint32_t count, uint32_t timeoutMs);
    void (*windowSetShape)(int window, const WindowShapeRect* rects, int count);
    void (*windowSetIcon)(int window, const uint8_t* bgra, int width, int height);
    // The menu bar's band above the client area: its height, 0 for none. The window grows by it.
    void (*windowSetMenuBar)(int window, int height);
    // Shows the window's backing image again with what the menus draw over it.
    void (*windowRefresh)(int window);
    // Runs the popup the menus module opened in the window until it ends; answers the chosen id, 0 when
    // it was dismissed. (x, y) is the screen point it was asked for.
    uint32_t (*runPopup)(int window, int menu, int x, int y);

    int (*cursorGetPosition)(int* x, int* y);
    void (*cursorSetPosition)(int x, int y);
    void (*cursorShow)(bool shown);

    void (*pumpEvents)(std::vector<PlatformEvent>& out);
    // Main thread: waits up to ms (EVENTS_WAIT_FOREVER: no limit) for the backend's events; 1 when some
    // wait for pumpEvents, 0 when the time ran out or wakeWait ended the wait.
    int (*waitEvents)(uint32_t ms);
    // Any thread: ends the main thread's current waitEvents, or else its next one, at once.
    void (*wakeWait)();
    // Drops one window's waiting key and mouse events (EventIsKeyOrMouse).
    void (*dropInput)(int window);

    // Both are called on the main thread.
    int (*messageBox)(const char* caption, const char* text, DialogButtons buttons, DialogIcon icon,
                      int defaultButton);
    void (*showError)(const ErrorDialogDesc& desc);
    // The folder chooser where no chooser program runs (headless: always): 1 chosen, 0 cancelled.
    int (*chooseFolder)(const char* title, const std::string& start, std::string& chosen);
    // Main thread: keeps the windows shown (an expose shows the last picture again) and serves the
    // main-thread requests until done(ctx) is true; the other events wait for the next pump.
    void (*serveWhile)(bool (*done)(void* ctx), void* ctx);
    // The text-input dialog (main thread): 1 with the text at OK, -1 when its window cannot be made.
    int (*inputText)(const InputDialogDesc& desc, std::string& result);

    // Windows whose picture the GPU device draws (NULL where the backend has none: headless). Any thread.
    // Whether the window was made OpenGL-capable.
    bool (*windowIsGl)(int window);
    // The device shows the window's picture from now on: no SDL renderer, an expose shows nothing, until
    // the next windowPresent (a processor present) takes the window back.
    void (*windowClaimForDevice)(int window);
    // Whether anything is drawn over the window's picture (a menu bar, open menus, child areas): the
    // device's presents then go through the backing image and windowPresent.
    bool (*windowComposed)(int window);
    // Whether the capture writes the window's next present.
    bool (*windowCaptureNext)(int window);
    // A present the device showed itself: counted and captured (from the backing image) as windowPresent
    // does, not shown again. `readBack`: the present was read back into the backing image too.
    void (*windowPresentedByDevice)(int window, bool readBack);
    // The contexts that draw into OpenGL-capable windows (gpu_gl_window.h).
    const GlWindowOps* glWindow;
};

const BackendOps& Backend();
const BackendOps* HeadlessBackend();
const BackendOps* SdlBackend();
