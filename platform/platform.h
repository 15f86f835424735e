// Start-up of the platform layer: picks the backend once and names the main thread.
#pragma once

enum PlatformBackend { PLATFORM_SDL = 0, PLATFORM_HEADLESS = 1 };

// What PlatformInit answers when the sdl backend finds no display that shows windows to a person (the
// program says so in its own words).
constexpr int PLATFORM_NO_DISPLAY = -2;

// Reads ORVANE_PLATFORM ("sdl", the default, or "headless") unless a backend is forced.
// The calling thread becomes the main thread: it owns windows, events and dialogs. Installs the handler
// of the end signals (end_signals.h).
// Returns 0; PLATFORM_NO_DISPLAY; or -1 when the backend cannot start otherwise (the reason goes to stderr).
int PlatformInit();
int PlatformInitWith(PlatformBackend backend);
void PlatformShutdown();

// Adds a step that PlatformShutdown runs first, on the main thread, once the engine's threads have ended:
// the movie player joins its decode threads there. A step added twice runs once.
void PlatformAddShutdownStep(void (*step)());

PlatformBackend PlatformGetBackend();
bool PlatformIsMainThread();
