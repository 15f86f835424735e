// The SDL backend: real windows, events and presentation through SDL2.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "../backend.h"
#include "../backing_image.h"
#include "../child_area_draw.h"
#include "../desktop_host.h"
#include "../end_signals.h"
#include "../gpu_gl_window.h"
#include "../menu_state.h"
#include "../platform.h"
#include "../present_log.h"
#include "../sync.h"
#include "../text.h"
#include "../headless/run_report.h"
#include "sdl_internal.h"
#include "sdl_x11.h"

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
    int presentCount = 0;         // WindowPresent calls, numbered for the capture
    std::string className;
    WindowDragTest dragTest = nullptr;
    void* dragCtx = nullptr;
    int bar = 0;              // the menu bar's band atop the SDL window, above the client area
    bool fullScreen = false;
    Uint64 flashUntil = 0;    // SDL ticks when the attention request is cancelled, 0 none
    bool popupMenu = false;   // a popup menu's own window
    bool gl = false;          // made OpenGL-capable; its SDL renderer is made at its first processor present
    bool devicePicture = false;  // the GPU device shows the picture itself: no renderer, nothing on expose
    bool backingStale = false;   // the backing image lacks the device's last present
    // What the texture lacks of the backing image: all of it, or the rectangle presented since the last
    // show. The texture holds the plain backing image only after a show with nothing drawn over it.
    bool showAll = true;
    PresentRect showRect{0, 0, 0, 0};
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

// The event that ends the main thread's wait (registered at start-up); one at most is in SDL's queue.
std::atomic<Uint32> g_wakeEventType{Uint32(-1)};
std::atomic<bool> g_wakeQueued{false};

// The video drivers that show windows to a person. SDL falls back to its offscreen driver where none of
// them starts; that one and the dummy driver are taken only when the user names them in SDL_VIDEODRIVER.
bool ShowsWindows(const char* driver)
{
    for (const char* shown : {"x11", "wayland", "kmsdrm"})
        if (driver && std::strcmp(driver, shown) == 0) return true;
    return false;
}

int Init()
{
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // A full-screen window stays when another window takes the focus.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // The platform's own handler takes SIGINT and SIGTERM (end_signals.h).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return PLATFORM_NO_DISPLAY;
    const char* named = std::getenv("SDL_VIDEODRIVER");
    if (!(named && *named) && !ShowsWindows(SDL_GetCurrentVideoDriver())) {
        SDL_Quit();
        return PLATFORM_NO_DISPLAY;
    }
    g_wakeEventType = SDL_RegisterEvents(1);
    g_wakeQueued = false;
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

// The depth as the desktop's is measured: 24-bit colour in 4-byte pixels counts 32.
int BitsOf(Uint32 format)
{
    int bits = int(SDL_BITSPERPIXEL(format));
    return bits == 24 ? 32 : bits;
}

DisplayMode ModeOf(const SDL_DisplayMode& m) { return {m.w, m.h, BitsOf(m.format), m.refresh_rate}; }

int GetDesktop(int* width, int* height, int* bpp)
{
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return -1;
    *width = mode.w;
    *height = mode.h;
    *bpp = BitsOf(mode.format);
    return 0;
}

// SDL lists a display's modes largest first, and of one size the highest refresh rate first.
int GetModes(int display, std::vector<DisplayMode>& modes)
{
    modes.clear();
    int n = SDL_GetNumDisplayModes(display);
    if (n < 0) return -1;
    for (int i = 0; i < n; i++) {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(display, i, &m) == 0) modes.push_back(ModeOf(m));
    }
    return 0;
}

int GetDesktopMode(int display, DisplayMode* mode)
{
    SDL_DisplayMode m;
    if (SDL_GetDesktopDisplayMode(display, &m) != 0) return -1;
    *mode = ModeOf(m);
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

// The rows of the menu bar above the client area; none in full screen.
int BarOf(const SdlWindow& w) { return w.fullScreen ? 0 : w.bar; }

// The client area: the SDL window less the bar.
void ClientSizeOf(const SdlWindow& w, int* width, int* height)
{
    SDL_GetWindowSize(w.window, width, height);
    *height = std::max(*height - BarOf(w), 0);
}

// The window's SDL renderer (accelerated where SDL can, else software); false when none can be made.
// SDL makes the X window anew where the renderer needs another kind of window, so WM_NAME is written again.
bool MakeRenderer(SdlWindow& w)
{
    w.renderer = SDL_CreateRenderer(w.window, -1, 0);
    if (!w.renderer) w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_SOFTWARE);
    if (!w.renderer) return false;
    SDL_SetRenderDrawBlendMode(w.renderer, SDL_BLENDMODE_NONE);
    SdlX11SetWmName(w.window, SDL_GetWindowTitle(w.window));
    return true;
}

void DropRenderer(SdlWindow& w)
{
    if (w.texture) SDL_DestroyTexture(w.texture);
    if (w.renderer) SDL_DestroyRenderer(w.renderer);
    w.texture = nullptr;
    w.renderer = nullptr;
}

// A new size gives a black backing image, which the texture is to take whole.
void ResizeBacking(SdlWindow& w, int width, int height)
{
    if (width == w.backing.width && height == w.backing.height) return;
    BackingResize(w.backing, width, height);
    w.showAll = true;
}

// A window for the GPU device is made OpenGL-capable (SDL gives a context only to such a window), and
// as an ordinary one where SDL cannot load OpenGL.
int WindowCreateImpl(const WindowDesc& desc)
{
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (!(desc.flags & WINDOW_FRAMED)) flags |= SDL_WINDOW_BORDERLESS;
    if (desc.flags & WINDOW_RESIZABLE) flags |= SDL_WINDOW_RESIZABLE;
    if (desc.flags & WINDOW_TOPMOST) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    if (desc.flags & WINDOW_NO_TASKBAR) flags |= SDL_WINDOW_SKIP_TASKBAR;
    if (desc.flags & WINDOW_POPUP_MENU) flags |= SDL_WINDOW_POPUP_MENU | SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP;
    int x = desc.x == WINDOW_POS_CENTERED ? int(SDL_WINDOWPOS_CENTERED) : desc.x;
    int y = desc.y == WINDOW_POS_CENTERED ? int(SDL_WINDOWPOS_CENTERED) : desc.y;
    std::string title = TextCp932ToUtf8(desc.title ? desc.title : "");
    SdlWindow w;
    w.popupMenu = (desc.flags & WINDOW_POPUP_MENU) != 0;
    w.className = desc.className ? desc.className : "";
    if (desc.flags & WINDOW_GL)
        w.window = SDL_CreateWindow(title.c_str(), x, y, desc.width, desc.height, flags | SDL_WINDOW_OPENGL);
    w.gl = w.window != nullptr;
    if (!w.window) w.window = SDL_CreateWindow(title.c_str(), x, y, desc.width, desc.height, flags);
    if (!w.window) return 0;
    if (!w.gl && !MakeRenderer(w)) {
        SDL_DestroyWindow(w.window);
        return 0;
    }
    if (w.gl) SdlX11SetWmName(w.window, title);  // MakeRenderer writes it for the others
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
    DropRenderer(*w);
    SDL_DestroyWindow(w->window);
    g_windows.erase(id);
    MenusForgetWindow(id);
}

void WindowSetTitleImpl(int id, const char* title)
{
    std::lock_guard<std::mutex> lock(g_windowsMutex);
    SdlWindow* w = Find(id);
    if (!w) return;
    const std::string utf8 = TextCp932ToUtf8(title ? title : "");
    SDL_SetWindowTitle(w->window, utf8.c_str());
    SdlX11SetWmName(w->window, utf8);
}

void WindowShowImpl(int id, bool visible)
{
    std::lock_guard<std::mutex> lock(g_windowsMutex);
    SdlWindow* w = Find(id);
    if (!w) return;
    if (visible) SDL_ShowWindow(w->window);
    else SDL_HideWindow(w->window);
}

bool WindowIsShownImpl(int id)
{
    std::lock_guard<std::mutex> lock(g_windowsMutex);
    SdlWindow* w = Find(id);
    return w && (SDL_GetWindowFlags(w->window) & SDL_WINDOW_SHOWN) != 0;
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
    ClientSizeOf(*w, width, height);
    return 0;
}

// The picture the GPU device showed in the window comes back into its backing image before a blit
// draws into that image or the backend shows it itself (with a menu or a child area over it, or as a
// processor present). Called without the window lock.
void TakeBackFromDevice(int id)
{
    bool stale = false;
    {
        std::lock_guard<std::mutex> lock(g_windowsMutex);
        SdlWindow* w = Find(id);
        stale = w && w->backingStale;
        if (stale) w->backingStale = false;
    }
    if (stale) GlReadBackLastPresent(id);
}

void WindowDrawBackingImpl(int id, void (*draw)(BackingImage&, void*), void* ctx)
{
    TakeBackFromDevice(id);
    std::lock_guard<std::mutex> lock(g_windowsMutex);
    if (SdlWindow* w = Find(id)) draw(w->backing, ctx);
}

int IdOf(const SdlWindow& w) { return int(intptr_t(SDL_GetWindowData(w.window, "orvane.id"))); }

// The client area's picture: the backing image with the child areas and the menus drawn over it.
BackingImage ComposeClient(const SdlWindow& w, int id)
{
    BackingImage client = w.backing;
    ChildAreasDraw(id, client);
    MenusDrawOverlay(id, client);
    return client;
}

// The picture as shown: the bar's band above the client area's picture.
BackingImage ComposeShown(const SdlWindow& w, int id)
{
    int bar = BarOf(w);
    BackingImage client = ComposeClient(w, id);
    if (bar == 0) return client;
    BackingImage shown;
    BackingResize(shown, client.width, client.height + bar);
    BackingImage band;
    BackingResize(band, client.width, bar);
    MenusDrawBar(id, band);
    std::copy(band.pixels.begin(), band.pixels.end(), shown.pixels.begin());
    std::copy(client.pixels.begin(), client.pixels.end(), shown.pixels.begin() + ptrdiff_t(band.pixels.size()));
    return shown;
}

// Whether anything is drawn over the window's picture: the menu bar, open menus, child areas.
bool Composed(const SdlWindow& w, int id) { return BarOf(w) > 0 || MenusHaveOverlay(id) || ChildAreasHave(id); }

// Shows the backing image: updates the texture where it lacks the picture, then draws it. The texture is
// RGB888: bytes B, G, R and one ignored, so the alpha the compositor leaves in the root layer never hides
// the picture.
void ShowBacking(SdlWindow& w)
{
    if (w.devicePicture) {
        DropRenderer(w);
        return;
    }
    if (w.backing.width <= 0 || w.backing.height <= 0 || (!w.renderer && !MakeRenderer(w))) return;
    int id = IdOf(w);
    bool composed = Composed(w, id);
    BackingImage shown;
    if (composed) shown = ComposeShown(w, id);
    const BackingImage& image = composed ? shown : w.backing;
    int tw = 0, th = 0;
    if (w.texture) SDL_QueryTexture(w.texture, nullptr, nullptr, &tw, &th);
    if (!w.texture || tw != image.width || th != image.height) {
        if (w.texture) SDL_DestroyTexture(w.texture);
        w.texture = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                      image.width, image.height);
        if (!w.texture) return;
        SDL_SetTextureBlendMode(w.texture, SDL_BLENDMODE_NONE);
        w.showAll = true;
    }
    if (composed || w.showAll) {
        SDL_UpdateTexture(w.texture, nullptr, image.pixels.data(), image.width * 4);
    } else if (w.showRect.w > 0 && w.showRect.h > 0) {
        const PresentRect& r = w.showRect;
        SDL_Rect area{r.x, r.y, r.w, r.h};
        SDL_UpdateTexture(w.texture, &area, image.pixels.data() + (size_t(r.y) * size_t(image.width) + size_t(r.x)) * 4,
                          image.width * 4);
    }
    w.showAll = composed;
    w.showRect = {0, 0, 0, 0};
    // The texture carries no alpha, so its copy replaces what it covers: the output is cleared to black
    // only where the image leaves some of it uncovered.
    int ow = 0, oh = 0;
    if (SDL_GetRendererOutputSize(w.renderer, &ow, &oh) != 0 || ow > image.width || oh > image.height) {
        SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
        SDL_RenderClear(w.renderer);
    }
    SDL_Rect dst{0, 0, image.width, image.height};
    SDL_RenderCopy(w.renderer, w.texture, nullptr, &dst);
    SDL_RenderPresent(w.renderer);
    PresentLogNote();
}

// Notes what a present changed, for the texture's next update.
void NoteShowRect(SdlWindow& w, const PresentRect* changed)
{
    if (!changed) w.showAll = true;
    else w.showRect = UniteRects(w.showRect, *changed);
}

// Only the main thread takes the wake event (and clears the flag) before it looks at what woke it.
void WakeWaitImpl()
{
    if (g_wakeEventType == Uint32(-1) || g_wakeQueued.exchange(true)) return;
    SDL_Event e{};
    e.type = g_wakeEventType;
    if (SDL_PushEvent(&e) != 1) g_wakeQueued = false;
}

void WindowRefreshImpl(int id)
{
    TakeBackFromDevice(id);
    std::lock_guard<std::mutex> lock(g_windowsMutex);
    if (SdlWindow* w = Find(id)) {
        w->devicePicture = false;
        w->showAll = true;
        ShowBacking(*w);
    }
}

// Counts a present for the run report and writes it when the capture asks for its number; after the
// main window's last one the window is asked to close, as the user would close it.
void NotePresent(SdlWindow& w, int id)
{
    HeadlessCountPresent();
    if (!HeadlessCaptureAsked(++w.presentCount)) return;
    BackingImage client = ComposeClient(w, id);
    if (!HeadlessCaptureFrame(id, w.className, w.presentCount, client.width, client.height, client.pixels)) return;
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    e.window.windowID = SDL_GetWindowID(w.window);
    SDL_PushEvent(&e);
}

// SDL draws on the main thread only: a present there shows the backing image at once; one from the
// engine thread leaves the picture in it for the main thread's next pump, and is to end the main
// thread's wait for it (true). Inside the window lock.
bool ShowOrLeavePending(SdlWindow& w, int id)
{
    w.devicePicture = false;
    NotePresent(w, id);
    if (PlatformIsMainThread()) {
        ShowBacking(w);
        return false;
    }
    w.presentPending = true;
    return true;
}

void WindowPresentImpl(int id, const PresentRect* changed)
{
    TakeBackFromDevice(id);
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(g_windowsMutex);
        SdlWindow* w = Find(id);
        if (!w) return;
        NoteShowRect(*w, changed);
        wake = ShowOrLeavePending(*w, id);
    }
    if (wake) WakeWaitImpl();
}

// The texture as the mirror of a 1:1 blit that is shown at once: only on the main thread, with the
// software renderer (whose locked texture is the texture's own pixels, which it keeps), a texture of the
// backing image's size that holds the plain backing image, and nothing drawn over the picture. Locked
// when given; none otherwise.
BackingMirror LockMirror(SdlWindow& w, int id)
{
    if (!PlatformIsMainThread() || w.devicePicture || w.showAll || !w.renderer || !w.texture || Composed(w, id))
        return {};
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(w.renderer, &info) != 0 || !(info.flags & SDL_RENDERER_SOFTWARE)) return {};
    int tw = 0, th = 0;
    if (SDL_QueryTexture(w.texture, nullptr, nullptr, &tw, &th) != 0 || tw != w.backing.width ||
        th != w.backing.height)
        return {};
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(w.texture, nullptr, &pixels, &pitch) != 0) return {};
    return {static_cast<uint8_t*>(pixels), pitch};
}

// The blit and the present of WindowPresentChanged under one hold of the lock; the texture takes the
// rows as the backing image does when it can, and then needs no update for them.
PresentRect WindowPresentChangedImpl(int id, const BlitSource& src, int dx, int dy, const PresentRect& changed)
{
    TakeBackFromDevice(id);
    PresentRect written{0, 0, 0, 0};
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(g_windowsMutex);
        SdlWindow* w = Find(id);
        if (!w) return written;
        const BackingMirror mirror = LockMirror(*w, id);
        written = BackingBlitChanged(w->backing, src, dx, dy, changed, mirror);
        if (mirror.pixels) SDL_UnlockTexture(w->texture);
        else NoteShowRect(*w, &written);
        wake = ShowOrLeavePending(*w, id);
    }
    if (wake) WakeWaitImpl();
    return written;
}

// ---- Windows whose picture the GPU device shows.

bool WindowIsGlImpl(int id)
{
    std::lock_guard<std::mutex> lock(g_windowsMutex);
    SdlWindow* w = Find(id);
    return w && w->gl;
}

void WindowClaimForDeviceImpl(int id)
{
    std::lock_guard<std::mutex> lock(g_windowsMutex);
    if (SdlWindow* w = Find(id)) w->devicePicture = true;
}

bool WindowComposedImpl(int id)
{
    std::lock_guard<std::mutex> lock(g_windowsMutex);
    SdlWindow* w = Find(id);
    return w && Composed(*w, id);
}

bool WindowCaptureNextImpl(int id)
{
    std::lock_guard<std::mutex> lock(g_windowsMutex);
    SdlWindow* w = Find(id);
    return w && HeadlessCaptureAsked(w->presentCount + 1);
}

void WindowPresentedByDeviceImpl(int id, bool readBack)
{
    std::lock_guard<std::mutex> lock(g_windowsMutex);
    SdlWindow* w = Find(id);
    if (!w) return;
    w->devicePicture = true;
    w->backingStale = !readBack;
    w->backing.kept = {};
    NotePresent(*w, id);
    PresentLogNote();
}

bool PresentsPending()
{
    std::lock_guard<std::mutex> lock(g_windowsMutex);
    for (auto& [id, w] : g_windows)
        if (w.presentPending) return true;
    return false;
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

// The frame with the bar's band, which lies outside the client area too.
int WindowGetFrameExtentsImpl(int id, FrameExtents* extents)
{
    std::lock_guard<std::mutex> lock(g_windowsMutex);
    SdlWindow* w = Find(id);
    if (!w) return -1;
    *extents = BordersOf(w->window);
    extents->top += BarOf(*w);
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
    ClientSizeOf(*w, &cw, &ch);
    ResizeBacking(*w, cw, ch);
}

int WindowGetClientOriginImpl(int id, int* x, int* y)
{
    std::lock_guard<std::mutex> lock(g_windowsMutex);
    SdlWindow* w = Find(id);
    if (!w) return -1;
    SDL_GetWindowPosition(w->window, x, y);
    *y += BarOf(*w);
    return 0;
}

// SDL takes no 0 for "no limit": the smallest and largest sizes it accepts stand for it.
void WindowSetSizeLimitsImpl(int id, int minWidth, int minHeight, int maxWidth, int maxHeight)
{
    constexpr int NO_MAXIMUM = 16384;
    std::lock_guard<std::mutex> lock(g_windowsMutex);
    SdlWindow* w = Find(id);
    if (!w) return;
    int bar = BarOf(*w);
    SDL_SetWindowMinimumSize(w->window, std::max(minWidth, 1), std::max(minHeight, 1) + bar);
    SDL_SetWindowMaximumSize(w->window, maxWidth > 0 ? maxWidth : NO_MAXIMUM,
                             maxHeight > 0 ? maxHeight + bar : NO_MAXIMUM);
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
    int bar = 0;
    {
        std::lock_guard<std::mutex> lock(g_windowsMutex);
        if (SdlWindow* w = Find(id)) {
            test = w->dragTest;
            ctx = w->dragCtx;
            bar = BarOf(*w);
        }
    }
    if (area->y < bar) return SDL_HITTEST_NORMAL;  // the menu bar is no part of the drag map
    return test && test(id, area->x, area->y - bar, ctx) ? SDL_HITTEST_DRAGGABLE : SDL_HITTEST_NORMAL;
}

// Full screen on the display: a mode equal to the display's desktop mode (or none) covers the display as
// it runs; another switches the display to the SDL mode that matches it.
int WindowSetFullScreenImpl(int id, int display, const DisplayMode* mode)
{
    std::lock_guard<std::mutex> lock(g_windowsMutex);
    SdlWindow* w = Find(id);
    SDL_Rect bounds;
    SDL_DisplayMode desktop;
    if (!w || SDL_GetDisplayBounds(display, &bounds) != 0 || SDL_GetDesktopDisplayMode(display, &desktop) != 0)
        return -1;
    DisplayMode d = ModeOf(desktop);
    bool keepDesktop = !mode || (mode->width == d.width && mode->height == d.height &&
                                 mode->bitsPerPixel == d.bitsPerPixel && mode->refreshRate == d.refreshRate);
    SDL_SetWindowPosition(w->window, bounds.x, bounds.y);
    if (!keepDesktop) {
        int n = SDL_GetNumDisplayModes(display), found = -1;
        SDL_DisplayMode m;
        for (int i = 0; i < n && found < 0; i++) {
            if (SDL_GetDisplayMode(display, i, &m) != 0) continue;
            DisplayMode c = ModeOf(m);
            if (c.width == mode->width && c.height == mode->height && c.bitsPerPixel == mode->bitsPerPixel &&
                c.refreshRate == mode->refreshRate)
                found = i;
        }
        if (found < 0 || SDL_SetWindowDisplayMode(w->window, &m) != 0) return -1;
    }
    if (SDL_SetWindowFullscreen(w->window, keepDesktop ? SDL_WINDOW_FULLSCREEN_DESKTOP : SDL_WINDOW_FULLSCREEN) != 0)
        return -1;
    w->fullScreen = true;
    int cw = keepDesktop ? bounds.w : mode->width, ch = keepDesktop ? bounds.h : mode->height;
    ResizeBacking(*w, cw, ch);
    return 0;
}

void WindowLeaveFullScreenImpl(int id, int width, int height)
{
    std::lock_guard<std::mutex> lock(g_windowsMutex);
    SdlWindow* w = Find(id);
    if (!w || !w->fullScreen) return;
    SDL_SetWindowFullscreen(w->window, 0);
    w->fullScreen = false;
    SDL_SetWindowSize(w->window, std::max(width, 1), std::max(height, 1) + BarOf(*w));
    ResizeBacking(*w, width, height);
}

void WindowSetFramedImpl(int id, bool framed)
{
    std::lock_guard<std::mutex> lock(g_windowsMutex);
    if (SdlWindow* w = Find(id)) SDL_SetWindowBordered(w->window, framed ? SDL_TRUE : SDL_FALSE);
}

void WindowSetStackingImpl(int id, int order, int sibling)
{
    std::lock_guard<std::mutex> lock(g_windowsMutex);
    SdlWindow* w = Find(id);
    SdlWindow* s = Find(sibling);
    if (w) SdlX11Restack(w->window, order, s ? s->window : nullptr);
}

void WindowSetMaximizeButtonImpl(int id, bool shown)
{
    std::lock_guard<std::mutex> lock(g_windowsMutex);
    SdlWindow* w = Find(id);
    if (w) SdlX11SetMaximizeButton(w->window, shown, (SDL_GetWindowFlags(w->window) & SDL_WINDOW_RESIZABLE) != 0);
}

// One attention request until the window has the focus; the pump cancels it when its time is up.
int WindowFlashImpl(int id, uint32_t count, uint32_t timeoutMs)
{
    std::lock_guard<std::mutex> lock(g_windowsMutex);
    SdlWindow* w = Find(id);
    if (!w) return -1;
    if (count == 0) {
        w->flashUntil = 0;
        return SDL_FlashWindow(w->window, SDL_FLASH_CANCEL) == 0 ? 0 : -1;
    }
    if (SDL_FlashWindow(w->window, SDL_FLASH_UNTIL_FOCUSED) != 0) return -1;
    const uint64_t span = uint64_t(count) * uint64_t(timeoutMs ? timeoutMs : 530);
    w->flashUntil = SDL_GetTicks64() + span;
    if (w->flashUntil == 0) w->flashUntil = 1;
    return 0;
}

void CancelEndedFlashes()
{
    std::lock_guard<std::mutex> lock(g_windowsMutex);
    const Uint64 now = SDL_GetTicks64();
    for (auto& [id, w] : g_windows) {
        if (!w.flashUntil || now < w.flashUntil) continue;
        w.flashUntil = 0;
        SDL_FlashWindow(w.window, SDL_FLASH_CANCEL);
    }
}

void WindowSetShapeImpl(int id, const WindowShapeRect* rects, int count)
{
    std::lock_guard<std::mutex> lock(g_windowsMutex);
    if (SdlWindow* w = Find(id)) SdlX11SetShape(w->window, rects, count, BarOf(*w));
}

void WindowSetIconImpl(int id, const uint8_t* bgra, int width, int height)
{
    std::lock_guard<std::mutex> lock(g_windowsMutex);
    SdlWindow* w = Find(id);
    if (!w || !bgra || width <= 0 || height <= 0) return;
    // BGRA32 names the bytes in memory order, as the picture holds them.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(bgra), width, height, 32, width * 4,
                                                           SDL_PIXELFORMAT_BGRA32);
    if (!icon) return;
    SDL_SetWindowIcon(w->window, icon);
    SDL_FreeSurface(icon);
}

// The window grows or shrinks by the bar; its client area stays.
void WindowSetMenuBarImpl(int id, int height)
{
    std::lock_guard<std::mutex> lock(g_windowsMutex);
    SdlWindow* w = Find(id);
    if (!w || w->bar == height) return;
    int cw, ch;
    ClientSizeOf(*w, &cw, &ch);
    w->bar = height;
    if (!w->fullScreen) SDL_SetWindowSize(w->window, std::max(cw, 1), std::max(ch, 1) + height);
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
    // SDL has one cursor: the window the pointer enters shows its own.
    case SDL_WINDOWEVENT_ENTER: CursorWindowEntered(ev.window); break;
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
        if (sw) ev.y = std::max(ev.y - BarOf(*sw), 0);
        if (sw) ResizeBacking(*sw, ev.x, ev.y);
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

// Pointer rows in client coordinates: the bar's rows above it come out negative.
int BarOfWindow(int id)
{
    std::lock_guard<std::mutex> lock(g_windowsMutex);
    SdlWindow* w = Find(id);
    return w ? BarOf(*w) : 0;
}

void TranslateMouse(const SDL_Event& e, PlatformEvent& ev)
{
    switch (e.type) {
    case SDL_MOUSEMOTION:
        ev.type = EVENT_MOUSE_MOVE;
        ev.window = WindowIdOf(e.motion.windowID);
        ev.x = e.motion.x;
        ev.y = e.motion.y - BarOfWindow(ev.window);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        ev.type = e.type == SDL_MOUSEBUTTONDOWN ? EVENT_BUTTON_DOWN : EVENT_BUTTON_UP;
        ev.window = WindowIdOf(e.button.windowID);
        ev.button = VirtualKeyOfButton(e.button.button);
        ev.x = e.button.x;
        ev.y = e.button.y - BarOfWindow(ev.window);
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
    if (e.type == g_wakeEventType) {
        g_wakeQueued = false;
        return;
    }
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

// Pointer and keys go to the window's open menus, its bar and its strip before the engine sees them.
void OfferToMenus(std::vector<PlatformEvent>& events, std::vector<PlatformEvent>& out)
{
    for (PlatformEvent& ev : events) {
        int cw = 0, ch = 0;
        {
            std::lock_guard<std::mutex> lock(g_windowsMutex);
            if (SdlWindow* w = Find(ev.window)) ClientSizeOf(*w, &cw, &ch);
        }
        bool redraw = false;
        bool taken = ev.window && MenusTakeEvent(ev, cw, ch, out, &redraw);
        if (redraw) WindowRefreshImpl(ev.window);
        if (!taken) out.push_back(std::move(ev));
    }
}

void PumpEvents(std::vector<PlatformEvent>& out)
{
    ShowPendingPresents();
    CancelEndedFlashes();
    std::vector<SDL_Event> deferred;
    deferred.swap(g_deferred);
    std::vector<PlatformEvent> events;
    for (const SDL_Event& e : deferred) Translate(e, events);
    SDL_Event e;
    while (SDL_PollEvent(&e)) Translate(e, events);
    OfferToMenus(events, out);
}

bool IsInput(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_KEYDOWN: case SDL_KEYUP: case SDL_MOUSEMOTION: case SDL_MOUSEBUTTONDOWN: case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL: return true;
    default: return false;
    }
}

// A popup's own window is cut to the menus open in it (X11; elsewhere it shows whole).
void ShapePopupWindow(int id)
{
    const std::vector<WindowShapeRect> rects = MenusOpenRects(id);
    std::lock_guard<std::mutex> lock(g_windowsMutex);
    SdlWindow* w = Find(id);
    if (w && w->popupMenu && !rects.empty()) SdlX11SetShape(w->window, rects.data(), int(rects.size()), 0);
}

// Whether the event ends the popup without a choice: the program asked to end, the popup's window
// losing the focus, or, for a popup in a window of its own, a press in another window of the program.
bool DismissesPopup(const SDL_Event& e, bool ours, bool ownWindow)
{
    if (e.type == SDL_QUIT) return true;
    if (ours && e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) return true;
    return ownWindow && !ours && e.type == SDL_MOUSEBUTTONDOWN;
}

// The popup's own loop, as a modal menu runs: the window's pointer and keys go to the popup, everything
// else waits for the next pump; the window losing the focus, or the program being asked to end (an end
// signal too), dismisses it. A popup in a window of its own takes the keyboard focus and gives it back at its end;
// keys go to it whichever window SDL reports them for. Main-thread requests are served meanwhile.
uint32_t RunPopupImpl(int id, int, int, int)
{
    Uint32 sdlId = 0;
    bool ownWindow = false;
    SDL_Window* focusedBefore = SDL_GetKeyboardFocus();
    {
        std::lock_guard<std::mutex> lock(g_windowsMutex);
        SdlWindow* w = Find(id);
        if (!w) return 0;
        sdlId = SDL_GetWindowID(w->window);
        ownWindow = w->popupMenu;
        if (ownWindow) {
            SDL_RaiseWindow(w->window);
            SDL_SetWindowInputFocus(w->window);
        }
    }
    uint32_t answer = 0;
    while (!MenusPopupEnded(id, &answer)) {
        ServeMainThreadRequests();
        if (EndSignalReceived()) {
            MenusEndPopup(id, 0);
            continue;
        }
        SDL_Event e;
        if (!SDL_WaitEventTimeout(&e, 20)) continue;
        const bool key = e.type == SDL_KEYDOWN || e.type == SDL_KEYUP;
        const bool ours = SdlEventWindow(e) == sdlId || (ownWindow && key);
        const bool dismiss = DismissesPopup(e, ours, ownWindow);
        if (!ours || !IsInput(e)) {
            SdlDeferEvent(e);
            if (dismiss) MenusEndPopup(id, 0);
            continue;
        }
        std::vector<PlatformEvent> events, chosen;
        Translate(e, events);
        for (PlatformEvent& ev : events) {
            int cw = 0, ch = 0;
            {
                std::lock_guard<std::mutex> lock(g_windowsMutex);
                if (SdlWindow* w = Find(id)) ClientSizeOf(*w, &cw, &ch);
            }
            ev.window = id;
            bool redraw = false;
            MenusTakeEvent(ev, cw, ch, chosen, &redraw);
            if (redraw && ownWindow) ShapePopupWindow(id);
            if (redraw) WindowRefreshImpl(id);
        }
    }
    if (ownWindow && focusedBefore && WindowIdOf(SDL_GetWindowID(focusedBefore)) != 0)
        SDL_SetWindowInputFocus(focusedBefore);
    return answer;
}

// SDL's own wait (on X11 a wait on the display's connection); an event it takes is kept for the next
// pump, ahead of the events still in SDL's queue.
int WaitEventsImpl(uint32_t ms)
{
    if (!g_deferred.empty() || PresentsPending()) return 1;
    SDL_Event e;
    const int got = ms == EVENTS_WAIT_FOREVER ? SDL_WaitEvent(&e)
                                              : SDL_WaitEventTimeout(&e, int(std::min<uint32_t>(ms, INT32_MAX)));
    if (!got) return 0;
    if (e.type != g_wakeEventType) {
        g_deferred.push_back(e);
        return 1;
    }
    g_wakeQueued = false;
    return PresentsPending() ? 1 : 0;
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
    .getModes = GetModes,
    .getDesktopMode = GetDesktopMode,
    .windowCreate = WindowCreateImpl,
    .windowDestroy = WindowDestroyImpl,
    .windowSetTitle = WindowSetTitleImpl,
    .windowShow = WindowShowImpl,
    .windowIsShown = WindowIsShownImpl,
    .windowRaise = WindowRaiseImpl,
    .windowGetClientSize = WindowGetClientSizeImpl,
    .windowDrawBacking = WindowDrawBackingImpl,
    .windowPresent = WindowPresentImpl,
    .windowPresentChanged = WindowPresentChangedImpl,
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
    .windowSetFullScreen = WindowSetFullScreenImpl,
    .windowLeaveFullScreen = WindowLeaveFullScreenImpl,
    .windowSetFramed = WindowSetFramedImpl,
    .windowSetStacking = WindowSetStackingImpl,
    .windowSetMaximizeButton = WindowSetMaximizeButtonImpl,
    .windowFlash = WindowFlashImpl,
    .windowSetShape = WindowSetShapeImpl,
    .windowSetIcon = WindowSetIconImpl,
    .windowSetMenuBar = WindowSetMenuBarImpl,
    .windowRefresh = WindowRefreshImpl,
    .runPopup = RunPopupImpl,
    .cursorGetPosition = CursorGetPositionImpl,
    .cursorSetPosition = CursorSetPositionImpl,
    .cursorShow = CursorShowImpl,
    .pumpEvents = PumpEvents,
    .waitEvents = WaitEventsImpl,
    .wakeWait = WakeWaitImpl,
    .dropInput = DropInput,
    .messageBox = SdlMessageBox,
    .showError = SdlShowError,
    .chooseFolder = SdlChooseFolder,
    .serveWhile = SdlServeWhile,
    .inputText = SdlInputText,
    .windowIsGl = WindowIsGlImpl,
    .windowClaimForDevice = WindowClaimForDeviceImpl,
    .windowComposed = WindowComposedImpl,
    .windowCaptureNext = WindowCaptureNextImpl,
    .windowPresentedByDevice = WindowPresentedByDeviceImpl,
    .glWindow = SdlGlWindowOps(),
};

}  // namespace

const BackendOps* SdlBackend() { return &g_sdlOps; }

SDL_Window* SdlGlWindowOf(int id)
{
    std::lock_guard<std::mutex> lock(g_windowsMutex);
    SdlWindow* w = Find(id);
    return w && w->gl ? w->window : nullptr;
}

void SdlDeferEvent(const SDL_Event& e)
{
    if (e.type == g_wakeEventType) {
        g_wakeQueued = false;  // a dialog's loop took it; the requests it stood for are served there
        return;
    }
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED) {
        // The engine's thread is held by the dialog, so its windows show their last picture again at once
        // (one the GPU device showed comes back into the backing image first).
        WindowRefreshImpl(WindowIdOf(e.window.windowID));
    }
    // Of a run of pointer moves over one window, the last position is enough.
    if (e.type == SDL_MOUSEMOTION && !g_deferred.empty() && g_deferred.back().type == SDL_MOUSEMOTION &&
        g_deferred.back().motion.windowID == e.motion.windowID) {
        g_deferred.back() = e;
        return;
    }
    g_deferred.push_back(e);
}
