// The SDL backend: real windows, events and presentation through SDL2.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "../backend.h"
#include "../backing_image.h"
#include "../platform.h"
#include "../text.h"
#include "sdl_internal.h"

Uint32 SdlEventWindow(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_WINDOWEVENT: return e.window.windowID;
    case SDL_KEYDOWN: case SDL_KEYUP: return e.key.windowID;
    case SDL_TEXTEDITING: return e.edit.windowID;
    case SDL_TEXTINPUT: return e.text.windowID;
    case SDL_MOUSEMOTION: return e.motion.windowID;
    case SDL_MOUSEBUTTONDOWN: case SDL_MOUSEBUTTONUP: return e.button.windowID;
    case SDL_MOUSEWHEEL: return e.wheel.windowID;
    case SDL_DROPBEGIN: case SDL_DROPFILE: case SDL_DROPTEXT: case SDL_DROPCOMPLETE: return e.drop.windowID;
    default: return 0;
    }
}

namespace {

struct SdlWindow {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    BackingImage backing;
    bool presentPending = false;  // presented from another thread, not yet shown
    WindowDragTest dragTest = nullptr;
    void* dragCtx = nullptr;
};

std::mutex g_windowsMutex;
std::map<int, SdlWindow> g_windows;
int g_nextWindow = 1;

// Events that a dialog's own loop took for other windows; the next pump delivers them first, in order.
std::vector<SDL_Event> g_deferred;

// A drop arrives as SDL_DROPBEGIN, one SDL_DROPFILE a file, SDL_DROPCOMPLETE; the engine takes one drop as one
// event with all its files. The group may span pumps.
struct DropGroup {
    bool open = false;
    Uint32 windowId = 0;
    std::vector<std::string> files;
};
DropGroup g_drop;

int Init()
{
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "orvane: the display cannot be opened (%s); set ORVANE_PLATFORM=headless to run "
                             "without one\n", SDL_GetError());
        return -1;
    }
    return 0;
}

void Shutdown()
{
    {
        std::lock_guard<std::mutex> lock(g_windowsMutex);
        for (auto& [id, w] : g_windows) {
            if (w.texture) SDL_DestroyTexture(w.texture);
            if (w.renderer) SDL_DestroyRenderer(w.renderer);
            if (w.window) SDL_DestroyWindow(w.window);
        }
        g_windows.clear();
    }
    for (SDL_Event& e : g_deferred)
        if (e.type >= SDL_DROPFILE && e.type <= SDL_DROPCOMPLETE && e.drop.file) SDL_free(e.drop.file);
    g_deferred.clear();
    g_drop = DropGroup{};
    SdlCloseFonts();
    SDL_Quit();
}

int GetDesktop(int* width, int* height, int* bpp)
{
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return -1;
    *width = mode.w;
    *height = mode.h;
    *bpp = int(SDL_BITSPERPIXEL(mode.format)) == 24 ? 32 : int(SDL_BITSPERPIXEL(mode.format));
    return 0;
}

int GetWorkArea(DisplayRect* area)
{
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(0, &r) != 0) return -1;
    *area = {r.x, r.y, r.w, r.h};
    return 0;
}

int GetMonitors(std::vector<DisplayRect>& monitors)
{
    monitors.clear();
    int n = SDL_GetNumVideoDisplays();
    for (int i = 0; i < n; i++) {
        SDL_Rect r;
        if (SDL_GetDisplayBounds(i, &r) == 0) monitors.push_back({r.x, r.y, r.w, r.h});
    }
    return monitors.empty() ? -1 : 0;
}

SdlWindow* Find(int id)
{
    auto it = g_windows.find(id);
    return it == g_windows.end() ? nullptr : &it->second;
}

int WindowCreateImpl(const WindowDesc& desc)
{
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (!(desc.flags & WINDOW_FRAMED)) flags |= SDL_WINDOW_BORDERLESS;
    if (desc.flags & WINDOW_RESIZABLE) flags |= SDL_WINDOW_RESIZABLE;
    if (desc.flags & WINDOW_TOPMOST) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    if (desc.flags & WINDOW_NO_TASKBAR) flags |= SDL_WINDOW_SKIP_TASKBAR;
    int x = desc.x == WINDOW_POS_CENTERED ? int(SDL_WINDOWPOS_CENTERED) : desc.x;
    int y = desc.y == WINDOW_POS_CENTERED ? int(SDL_WINDOWPOS_CENTERED) : desc.y;
    std::string title = TextCp932ToUtf8(desc.title ? desc.title : "");
    SdlWindow w;
    w.window = SDL_CreateWindow(title.c_str(), x, y, desc.width, desc.height, flags);
    if (!w.window) return 0;
    w.renderer = SDL_CreateRenderer(w.window, -1, 0);
    if (!w.renderer) w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_SOFTWARE);
    if (!w.renderer) {
        SDL_DestroyWindow(w.window);
        return 0;
    }
    SDL_SetRenderDrawBlendMode(w.renderer, SDL_BLENDMODE_NONE);
    BackingResize(w.backing, desc.width, desc.height);
    if (desc.flags & WINDOW_VISIBLE) SDL_ShowWindow(w.window);
    std::lock_guard<std::mutex> lock(g_windowsMutex);
    int id = g_nextWindow++;
    SDL_SetWindowData(w.window, "orvane.id", reinterpret_cast<void*>(intptr_t(id)));
    g_windows[id] = w;
    return id;
}

void WindowDestroyImpl(int id)
{
    std::lock_guard<std::mutex> lock(g_windowsMutex);
    SdlWindow* w = Find(id);
    if (!w) return;
    if (w->texture) SDL_DestroyTexture(w->texture);
    SDL_DestroyRenderer(w->renderer);
    SDL_DestroyWindow(w->window);
    g_windows.erase(id);
}

void WindowSetTitleImpl(int id, const char* title)
{
    std::lock_guard<std::mutex> lock(g_windowsMutex);
    if (SdlWindow* w = Find(id)) SDL_SetWindowTitle(w->window, TextCp932ToUtf8(title ? title : "").c_str());
}

void WindowShowImpl(int id, bool visible)
{
    std::lock_guard<std::mutex> lock(g_windowsMutex);
    SdlWindow* w = Find(id);
    if (!w) return;
    if (visible) SDL_ShowWindow(w->window);
    else SDL_HideWindow(w->window);
}

void WindowRaiseImpl(int id)
{
    std::lock_guard<std::mutex> lock(g_windowsMutex);
    SdlWindow* w = Find(id);
    if (!w) return;
    if (SDL_GetWindowFlags(w->window) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(w->window);
    SDL_RaiseWindow(w->window);
}

int WindowGetClientSizeImpl(int id, int* width, int* height)
{
    std::lock_guard<std::mutex> lock(g_windowsMutex);
    SdlWindow* w = Find(id);
    if (!w) return -1;
    SDL_GetWindowSize(w->window, width, height);
    return 0;
}

void WindowDrawBackingImpl(int id, void (*draw)(BackingImage&, void*), void* ctx)
{
    std::lock_guard<std::mutex> lock(g_windowsMutex);
    if (SdlWindow* w = Find(id)) draw(w->backing, ctx);
}

// Shows the whole backing image. The texture is RGB888: bytes B, G, R and one ignored, so the alpha the
// compositor leaves in the root layer never hides the picture.
void ShowBacking(SdlWindow& w)
{
    if (w.backing.width <= 0 || w.backing.height <= 0) return;
    int tw = 0, th = 0;
    if (w.texture) SDL_QueryTexture(w.texture, nullptr, nullptr, &tw, &th);
    if (!w.texture || tw != w.backing.width || th != w.backing.height) {
        if (w.texture) SDL_DestroyTexture(w.texture);
        w.texture = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                      w.backing.width, w.backing.height);
        if (!w.texture) return;
    }
    SDL_UpdateTexture(w.texture, nullptr, w.backing.pixels.data(), w.backing.width * 4);
    SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
    SDL_RenderClear(w.renderer);
    SDL_Rect dst{0, 0, w.backing.width, w.backing.height};
    SDL_RenderCopy(w.renderer, w.texture, nullptr, &dst);
    SDL_RenderPresent(w.renderer);
}

// SDL draws on the main thread only: a present from the engine thread leaves the picture in the
// backing image for the main thread's next pump.
void WindowPresentImpl(int id)
{
    std::lock_guard<std::mutex> lock(g_windowsMutex);
    SdlWindow* w = Find(id);
    if (!w) return;
    if (PlatformIsMainThread()) ShowBacking(*w);
    else w->presentPending = true;
}

void ShowPendingPresents()
{
    std::lock_guard<std::mutex> lock(g_windowsMutex);
    for (auto& [id, w] : g_windows) {
        if (!w.presentPending) continue;
        w.presentPending = false;
        ShowBacking(w);
    }
}

// SDL has no classes of windows: every window is made the same way.
int WindowRegisterClassImpl(const char*) { return 0; }

// The window manager's frame around the client area; none while it has not said (before the window is
// first shown) and for windows without a frame.
FrameExtents BordersOf(SDL_Window* window)
{
    FrameExtents e{0, 0, 0, 0};
    if (SDL_GetWindowFlags(window) & SDL_WINDOW_BORDERLESS) return e;
    if (SDL_GetWindowBordersSize(window, &e.top, &e.left, &e.bottom, &e.right) != 0) e = {0, 0, 0, 0};
    return e;
}

int WindowGetFrameExtentsImpl(int id, FrameExtents* extents)
{
    std::lock_guard<std::mutex> lock(g_windowsMutex);
    SdlWindow* w = Find(id);
    if (!w) return -1;
    *extents = BordersOf(w->window);
    return 0;
}

// SDL places and sizes the client area; the outer rectangle adds the frame.
int WindowGetRectImpl(int id, DisplayRect* outer)
{
    std::lock_guard<std::mutex> lock(g_windowsMutex);
    SdlWindow* w = Find(id);
    if (!w) return -1;
    FrameExtents e = BordersOf(w->window);
    int x, y, cw, ch;
    SDL_GetWindowPosition(w->window, &x, &y);
    SDL_GetWindowSize(w->window, &cw, &ch);
    *outer = {x - e.left, y - e.top, cw + e.left + e.right, ch + e.top + e.bottom};
    return 0;
}

void WindowSetRectImpl(int id, int x, int y, int width, int height)
{
    std::lock_guard<std::mutex> lock(g_windowsMutex);
    SdlWindow* w = Find(id);
    if (!w) return;
    FrameExtents e = BordersOf(w->window);
    SDL_SetWindowPosition(w->window, x + e.left, y + e.top);
    SDL_SetWindowSize(w->window, std::max(width - e.left - e.right, 1), std::max(height - e.top - e.bottom, 1));
    int cw, ch;
    SDL_GetWindowSize(w->window, &cw, &ch);
    if (cw != w->backing.width || ch != w->backing.height) BackingResize(w->backing, cw, ch);
}

int WindowGetClientOriginImpl(int id, int* x, int* y)
{
    std::lock_guard<std::mutex> lock(g_windowsMutex);
    SdlWindow* w = Find(id);
    if (!w) return -1;
    SDL_GetWindowPosition(w->window, x, y);
    return 0;
}

// SDL takes no 0 for "no limit": the smallest and largest sizes it accepts stand for it.
void WindowSetSizeLimitsImpl(int id, int minWidth, int minHeight, int maxWidth, int maxHeight)
{
    constexpr int NO_MAXIMUM = 16384;
    std::lock_guard<std::mutex> lock(g_windowsMutex);
    SdlWindow* w = Find(id);
    if (!w) return;
    SDL_SetWindowMinimumSize(w->window, std::max(minWidth, 1), std::max(minHeight, 1));
    SDL_SetWindowMaximumSize(w->window, maxWidth > 0 ? maxWidth : NO_MAXIMUM, maxHeight > 0 ? maxHeight : NO_MAXIMUM);
}

void WindowSetResizableImpl(int id, bool resizable)
{
    std::lock_guard<std::mutex> lock(g_windowsMutex);
    if (SdlWindow* w = Find(id)) SDL_SetWindowResizable(w->window, resizable ? SDL_TRUE : SDL_FALSE);
}

void WindowSetTopmostImpl(int id, bool topmost)
{
    std::lock_guard<std::mutex> lock(g_windowsMutex);
    if (SdlWindow* w = Find(id)) SDL_SetWindowAlwaysOnTop(w->window, topmost ? SDL_TRUE : SDL_FALSE);
}

int WindowGetShowStateImpl(int id)
{
    std::lock_guard<std::mutex> lock(g_windowsMutex);
    SdlWindow* w = Find(id);
    if (!w) return -1;
    Uint32 flags = SDL_GetWindowFlags(w->window);
    if (flags & SDL_WINDOW_MINIMIZED) return WINDOW_STATE_MINIMIZED;
    return flags & SDL_WINDOW_MAXIMIZED ? WINDOW_STATE_MAXIMIZED : WINDOW_STATE_NORMAL;
}

void WindowSetShowStateImpl(int id, int state)
{
    std::lock_guard<std::mutex> lock(g_windowsMutex);
    SdlWindow* w = Find(id);
    if (!w) return;
    if (state == WINDOW_STATE_MINIMIZED) SDL_MinimizeWindow(w->window);
    else if (state == WINDOW_STATE_MAXIMIZED) SDL_MaximizeWindow(w->window);
    else SDL_RestoreWindow(w->window);
}

void WindowFocusImpl(int id)
{
    std::lock_guard<std::mutex> lock(g_windowsMutex);
    SdlWindow* w = Find(id);
    if (!w) return;
    SDL_RaiseWindow(w->window);
    SDL_SetWindowInputFocus(w->window);
}

// Runs inside SDL's event dispatch on a press (and on pointer moves, for the pointer's shape): it only
// answers. The window's drag test is engine code and runs without the lock.
SDL_HitTestResult HitTest(SDL_Window*, const SDL_Point* area, void* data)
{
    int id = int(intptr_t(data));
    WindowDragTest test = nullptr;
    void* ctx = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_windowsMutex);
        if (SdlWindow* w = Find(id)) {
            test = w->dragTest;
            ctx = w->dragCtx;
        }
    }
    return test && test(id, area->x, area->y, ctx) ? SDL_HITTEST_DRAGGABLE : SDL_HITTEST_NORMAL;
}

void WindowSetDragTestImpl(int id, WindowDragTest test, void* ctx)
{
    std::lock_guard<std::mutex> lock(g_windowsMutex);
    SdlWindow* w = Find(id);
    if (!w) return;
    w->dragTest = test;
    w->dragCtx = ctx;
    SDL_SetWindowHitTest(w->window, test ? HitTest : nullptr, reinterpret_cast<void*>(intptr_t(id)));
}

int CursorGetPositionImpl(int* x, int* y)
{
    SDL_GetGlobalMouseState(x, y);
    return 0;
}

void CursorSetPositionImpl(int x, int y) { SDL_WarpMouseGlobal(x, y); }

void CursorShowImpl(bool shown) { SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE); }

int WindowIdOf(Uint32 sdlWindowId)
{
    SDL_Window* window = SDL_GetWindowFromID(sdlWindowId);
    return window ? int(intptr_t(SDL_GetWindowData(window, "orvane.id"))) : 0;
}


void FinishDrop(std::vector<PlatformEvent>& out)
{
    if (!g_drop.files.empty()) {
        PlatformEvent ev;
        ev.type = EVENT_DROP_FILES;
        ev.window = WindowIdOf(g_drop.windowId);
        ev.files = std::move(g_drop.files);
        out.push_back(std::move(ev));
    }
    g_drop = DropGroup{};
}

void TranslateDrop(const SDL_Event& e, std::vector<PlatformEvent>& out)
{
    if (e.type == SDL_DROPBEGIN || (e.type == SDL_DROPFILE && !g_drop.open)) {
        if (g_drop.open) FinishDrop(out);  // a drop that never said it was complete
        g_drop.open = true;
        g_drop.windowId = e.drop.windowID;
    }
    if (e.type == SDL_DROPFILE && e.drop.file) g_drop.files.push_back(e.drop.file);
    if (e.drop.file) SDL_free(e.drop.file);  // files and texts alike belong to the receiver
    if (e.type == SDL_DROPCOMPLETE) FinishDrop(out);
}

void TranslateWindowEvent(const SDL_WindowEvent& w, PlatformEvent& ev)
{
    ev.window = WindowIdOf(w.windowID);
    switch (w.event) {
    case SDL_WINDOWEVENT_CLOSE: ev.type = EVENT_CLOSE; break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: ev.type = EVENT_FOCUS_GAINED; break;
    case SDL_WINDOWEVENT_FOCUS_LOST: ev.type = EVENT_FOCUS_LOST; break;
    case SDL_WINDOWEVENT_MOVED: {
        // SDL reports where the client area went; the event carries the outer position.
        ev.type = EVENT_MOVED;
        SDL_Window* window = SDL_GetWindowFromID(w.windowID);
        FrameExtents e = window ? BordersOf(window) : FrameExtents{0, 0, 0, 0};
        ev.x = w.data1 - e.left;
        ev.y = w.data2 - e.top;
        break;
    }
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
        ev.type = EVENT_RESIZED;
        ev.x = w.data1;
        ev.y = w.data2;
        std::lock_guard<std::mutex> lock(g_windowsMutex);
        SdlWindow* sw = Find(ev.window);
        if (sw && (sw->backing.width != ev.x || sw->backing.height != ev.y)) BackingResize(sw->backing, ev.x, ev.y);
        break;
    }
    case SDL_WINDOWEVENT_HIT_TEST:
        // The press went to the drag test, which started a move; SDL keeps the press itself.
        ev.type = EVENT_DRAG_STARTED;
        SDL_GetMouseState(&ev.x, &ev.y);
        break;
    case SDL_WINDOWEVENT_MINIMIZED: ev.type = EVENT_MINIMIZED; break;
    case SDL_WINDOWEVENT_MAXIMIZED: ev.type = EVENT_MAXIMIZED; break;
    case SDL_WINDOWEVENT_RESTORED: ev.type = EVENT_RESTORED; break;
    case SDL_WINDOWEVENT_EXPOSED: {
        ev.type = EVENT_EXPOSED;
        std::lock_guard<std::mutex> lock(g_windowsMutex);
        if (SdlWindow* sw = Find(ev.window)) ShowBacking(*sw);
        break;
    }
    default: break;
    }
}

// The button's Windows virtual-key number: 1 left, 2 right, 4 middle, 5 and 6 the extra buttons.
int VirtualKeyOfButton(Uint8 button)
{
    switch (button) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 4;
    case SDL_BUTTON_X1: return 5;
    case SDL_BUTTON_X2: return 6;
    default: return 0;
    }
}

void TranslateMouse(const SDL_Event& e, PlatformEvent& ev)
{
    switch (e.type) {
    case SDL_MOUSEMOTION:
        ev.type = EVENT_MOUSE_MOVE;
        ev.window = WindowIdOf(e.motion.windowID);
        ev.x = e.motion.x;
        ev.y = e.motion.y;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        ev.type = e.type == SDL_MOUSEBUTTONDOWN ? EVENT_BUTTON_DOWN : EVENT_BUTTON_UP;
        ev.window = WindowIdOf(e.button.windowID);
        ev.button = VirtualKeyOfButton(e.button.button);
        ev.x = e.button.x;
        ev.y = e.button.y;
        if (ev.button == 0) ev.type = EVENT_NONE;
        break;
    case SDL_MOUSEWHEEL:
        ev.type = EVENT_WHEEL;
        ev.window = WindowIdOf(e.wheel.windowID);
        ev.wheel = (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y) * 120;
        break;
    default:
        break;
    }
}

void Translate(const SDL_Event& e, std::vector<PlatformEvent>& out)
{
    if (e.type >= SDL_DROPFILE && e.type <= SDL_DROPCOMPLETE) {
        TranslateDrop(e, out);
        return;
    }
    // Events of a window that is no engine window (a dialog's, or one already destroyed) are not the engine's.
    Uint32 sdlWindow = SdlEventWindow(e);
    if (sdlWindow != 0 && WindowIdOf(sdlWindow) == 0) return;
    PlatformEvent ev;
    switch (e.type) {
    case SDL_QUIT:
        ev.type = EVENT_QUIT;
        break;
    case SDL_WINDOWEVENT:
        TranslateWindowEvent(e.window, ev);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        ev.type = e.type == SDL_KEYDOWN ? EVENT_KEY_DOWN : EVENT_KEY_UP;
        ev.window = WindowIdOf(e.key.windowID);
        ev.key = SdlScancodeToVirtualKey(e.key.keysym.scancode);
        if (ev.key == 0) ev.type = EVENT_NONE;
        break;
    default:
        TranslateMouse(e, ev);
        break;
    }
    if (ev.type != EVENT_NONE) out.push_back(std::move(ev));
}

void PumpEvents(std::vector<PlatformEvent>& out)
{
    ShowPendingPresents();
    std::vector<SDL_Event> deferred;
    deferred.swap(g_deferred);
    for (const SDL_Event& e : deferred) Translate(e, out);
    SDL_Event e;
    while (SDL_PollEvent(&e)) Translate(e, out);
}

// True for a key or mouse event of the window that EventsDropInput drops.
bool IsInputOf(const SDL_Event& e, int window)
{
    bool input = e.type == SDL_KEYDOWN || e.type == SDL_KEYUP || e.type == SDL_MOUSEMOTION ||
                 e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP;
    return input && WindowIdOf(SdlEventWindow(e)) == window;
}

void DropInput(int window)
{
    SDL_PumpEvents();
    std::erase_if(g_deferred, [window](const SDL_Event& e) { return IsInputOf(e, window); });
    std::vector<SDL_Event> waiting;
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) waiting.push_back(e);
    for (SDL_Event& kept : waiting)
        if (!IsInputOf(kept, window)) SDL_PeepEvents(&kept, 1, SDL_ADDEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
}

const BackendOps g_sdlOps = {
    .init = Init,
    .shutdown = Shutdown,
    .getDesktop = GetDesktop,
    .getWorkArea = GetWorkArea,
    .getMonitors = GetMonitors,
    .windowCreate = WindowCreateImpl,
    .windowDestroy = WindowDestroyImpl,
    .windowSetTitle = WindowSetTitleImpl,
    .windowShow = WindowShowImpl,
    .windowRaise = WindowRaiseImpl,
    .windowGetClientSize = WindowGetClientSizeImpl,
    .windowDrawBacking = WindowDrawBackingImpl,
    .windowPresent = WindowPresentImpl,
    .windowRegisterClass = WindowRegisterClassImpl,
    .windowGetFrameExtents = WindowGetFrameExtentsImpl,
    .windowGetRect = WindowGetRectImpl,
    .windowSetRect = WindowSetRectImpl,
    .windowGetClientOrigin = WindowGetClientOriginImpl,
    .windowSetSizeLimits = WindowSetSizeLimitsImpl,
    .windowSetResizable = WindowSetResizableImpl,
    .windowSetTopmost = WindowSetTopmostImpl,
    .windowGetShowState = WindowGetShowStateImpl,
    .windowSetShowState = WindowSetShowStateImpl,
    .windowFocus = WindowFocusImpl,
    .windowSetDragTest = WindowSetDragTestImpl,
    .cursorGetPosition = CursorGetPositionImpl,
    .cursorSetPosition = CursorSetPositionImpl,
    .cursorShow = CursorShowImpl,
    .pumpEvents = PumpEvents,
    .dropInput = DropInput,
    .messageBox = SdlMessageBox,
    .showError = SdlShowError,
};

}  // namespace

const BackendOps* SdlBackend() { return &g_sdlOps; }

void SdlDeferEvent(const SDL_Event& e)
{
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED) {
        // The engine's thread is held by the dialog, so its windows show their last picture again at once.
        std::lock_guard<std::mutex> lock(g_windowsMutex);
        if (SdlWindow* w = Find(WindowIdOf(e.window.windowID))) ShowBacking(*w);
    }
    // Of a run of pointer moves over one window, the last position is enough.
    if (e.type == SDL_MOUSEMOTION && !g_deferred.empty() && g_deferred.back().type == SDL_MOUSEMOTION &&
        g_deferred.back().motion.windowID == e.motion.windowID) {
        g_deferred.back() = e;
        return;
    }
    g_deferred.push_back(e);
}
