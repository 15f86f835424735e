// OpenGL contexts that draw into a window's own default framebuffer, given by a backend whose windows
// can be OpenGL-capable (sdl: SDL's contexts). Every call runs on the GPU device thread. Internal to
// platform/.
#pragma once

struct GlWindowOps {
    // An OpenGL 3.3 core context on the OpenGL-capable window, current on the calling thread, whose swaps
    // do not wait for the display; NULL when none can be made. `robust`: it reports resets.
    void* (*createContext)(int window, bool* robust);
    // Makes the context current with its window; (0, NULL) leaves none current. 0, or -1.
    int (*makeCurrent)(int window, void* context);
    void (*deleteContext)(void* context);
    // Shows what was drawn into the window's default framebuffer.
    void (*swap)(int window);
    // An OpenGL entry point of the contexts; NULL for none.
    void* (*getProcAddress)(const char* name);
    // As the device thread ends: what the backend kept for that thread goes.
    void (*threadEnd)();
};

// Reads the last presented rectangle of the back buffer of the device that draws into the window back
// into the window's backing image, where that present put it; nothing without such a device. Any
// thread but the device thread, with no backend lock held.
void GlReadBackLastPresent(int window);
