// SDL's OpenGL contexts on the OpenGL-capable windows, for the GPU device: made, made current, swapped
// and deleted on the device thread (SDL's x11 driver makes Xlib thread-safe). A context is OpenGL 3.3
// core, asks for reset notification where the driver gives it, and swaps without waiting for the
// display.
#include <SDL.h>

#include "../gpu_gl_window.h"
#include "sdl_internal.h"

namespace {

void AskForCoreContext(bool resetNotification)
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_RESET_NOTIFICATION,
                        resetNotification ? SDL_GL_CONTEXT_RESET_LOSE_CONTEXT : SDL_GL_CONTEXT_RESET_NO_NOTIFICATION);
}

void* CreateContext(int window, bool* robust)
{
    SDL_Window* w = SdlGlWindowOf(window);
    if (!w) return nullptr;
    AskForCoreContext(true);
    SDL_GLContext context = SDL_GL_CreateContext(w);
    *robust = context != nullptr;
    if (!context) {
        AskForCoreContext(false);
        context = SDL_GL_CreateContext(w);
    }
    if (context) SDL_GL_SetSwapInterval(0);
    // SDL's renderer, made for the window after a fall-back, asks for the default attributes (else it
    // would make the window anew).
    SDL_GL_ResetAttributes();
    return context;
}

int MakeCurrent(int window, void* context)
{
    SDL_Window* w = context ? SdlGlWindowOf(window) : nullptr;
    if (context && !w) return -1;
    return SDL_GL_MakeCurrent(w, context) == 0 ? 0 : -1;
}

void Swap(int window)
{
    if (SDL_Window* w = SdlGlWindowOf(window)) SDL_GL_SwapWindow(w);
}

const GlWindowOps kOps = {
    .createContext = CreateContext,
    .makeCurrent = MakeCurrent,
    .deleteContext = [](void* context) { SDL_GL_DeleteContext(context); },
    .swap = Swap,
    .getProcAddress = SDL_GL_GetProcAddress,
    // SDL keeps the thread's current context and window in storage of its own.
    .threadEnd = SDL_TLSCleanup,
};

}  // namespace

const GlWindowOps* SdlGlWindowOps() { return &kOps; }
