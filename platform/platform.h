// Start-up of the platform layer: picks the backend once and names the main thread.
#pragma once

enum PlatformBackend { PLATFORM_SDL = 0, PLATFORM_HEADLESS = 1 };

// Reads ORVANE_PLATFORM ("sdl", the default, or "headless") unless a backend is forced.
// The calling thread becomes the main thread: it owns windows, events and dialogs.
// Returns 0, or -1 when the backend cannot start (the reason goes to stderr).
int PlatformInit();
int PlatformInitWith(PlatformBackend backend);
void PlatformShutdown();

// Adds a step that PlatformShutdown runs first, on the main thread, once the engine's threads have ended:
// the movie player joins its decode threads there. A step added twice runs once.
void PlatformAddShutdownStep(void (*step)());

PlatformBackend PlatformGetBackend();
bool PlatformIsMainThread();
