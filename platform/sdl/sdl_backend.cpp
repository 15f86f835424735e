// The SDL backend: real windows, events and presentation through SDL2.
#include <SDL.h>

#include <cstdio>
#include <map>
#include <mutex>

#include "../backend.h"
#include "../backing_image.h"
#include "../text.h"
#include "sdl_internal.h"

namespace {

struct SdlWindow {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    BackingImage backing;
};

std::mutex g_windowsMutex;
std::map<int, SdlWindow> g_windows;
int g_nextWindow = 1;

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

BackingImage* WindowBackingImpl(int id)
{
    std::lock_guard<std::mutex> lock(g_windowsMutex);
    SdlWindow* w = Find(id);
    return w ? &w->backing : nullptr;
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

void WindowPresentImpl(int id)
{
    std::lock_guard<std::mutex> lock(g_windowsMutex);
    if (SdlWindow* w = Find(id)) ShowBacking(*w);
}

int WindowIdOf(Uint32 sdlWindowId)
{
    SDL_Window* window = SDL_GetWindowFromID(sdlWindowId);
    return window ? int(intptr_t(SDL_GetWindowData(window, "orvane.id"))) : 0;
}

void PumpEvents(std::vector<PlatformEvent>& out)
{
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        PlatformEvent ev;
        switch (e.type) {
        case SDL_QUIT:
            ev.type = EVENT_QUIT;
            break;
        case SDL_WINDOWEVENT:
            ev.window = WindowIdOf(e.window.windowID);
            switch (e.window.event) {
            case SDL_WINDOWEVENT_CLOSE: ev.type = EVENT_CLOSE; break;
            case SDL_WINDOWEVENT_FOCUS_GAINED: ev.type = EVENT_FOCUS_GAINED; break;
            case SDL_WINDOWEVENT_FOCUS_LOST: ev.type = EVENT_FOCUS_LOST; break;
            case SDL_WINDOWEVENT_MOVED: ev.type = EVENT_MOVED; ev.x = e.window.data1; ev.y = e.window.data2; break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                ev.type = EVENT_RESIZED;
                ev.x = e.window.data1;
                ev.y = e.window.data2;
                break;
            case SDL_WINDOWEVENT_MINIMIZED: ev.type = EVENT_MINIMIZED; break;
            case SDL_WINDOWEVENT_MAXIMIZED: ev.type = EVENT_MAXIMIZED; break;
            case SDL_WINDOWEVENT_RESTORED: ev.type = EVENT_RESTORED; break;
            case SDL_WINDOWEVENT_EXPOSED: {
                ev.type = EVENT_EXPOSED;
                std::lock_guard<std::mutex> lock(g_windowsMutex);
                if (SdlWindow* w = Find(ev.window)) ShowBacking(*w);
                break;
            }
            default: break;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            ev.type = e.type == SDL_KEYDOWN ? EVENT_KEY_DOWN : EVENT_KEY_UP;
            ev.window = WindowIdOf(e.key.windowID);
            ev.key = SdlScancodeToVirtualKey(e.key.keysym.scancode);
            if (ev.key == 0) ev.type = EVENT_NONE;
            break;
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
            ev.button = e.button.button == SDL_BUTTON_LEFT ? 1 : e.button.button == SDL_BUTTON_RIGHT ? 2
                      : e.button.button == SDL_BUTTON_MIDDLE ? 4 : 0;
            ev.x = e.button.x;
            ev.y = e.button.y;
            if (ev.button == 0) ev.type = EVENT_NONE;
            break;
        case SDL_MOUSEWHEEL:
            ev.type = EVENT_WHEEL;
            ev.window = WindowIdOf(e.wheel.windowID);
            ev.wheel = (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y) * 120;
            break;
        case SDL_DROPFILE:
            ev.type = EVENT_DROP_FILES;
            ev.window = WindowIdOf(e.drop.windowID);
            if (e.drop.file) {
                ev.files.push_back(e.drop.file);
                SDL_free(e.drop.file);
            }
            break;
        default:
            break;
        }
        if (ev.type != EVENT_NONE) out.push_back(std::move(ev));
    }
}

const BackendOps g_sdlOps = {
    Init, Shutdown, GetDesktop, GetWorkArea, GetMonitors,
    WindowCreateImpl, WindowDestroyImpl, WindowSetTitleImpl, WindowShowImpl, WindowRaiseImpl,
    WindowGetClientSizeImpl, WindowBackingImpl, WindowPresentImpl,
    PumpEvents, SdlMessageBox, SdlShowError,
};

}  // namespace

const BackendOps* SdlBackend() { return &g_sdlOps; }
