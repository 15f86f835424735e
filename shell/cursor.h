// The mouse cursor of the engine's windows: a queued show or hide, and the idle auto-hide.
#pragma once
#include <atomic>
#include <cstdint>

extern uint8_t g_cursorAutoHide;
// How long (ms) the armed idle timer runs before the auto-hide hides the cursor (2500 at start).
extern uint32_t g_cursorIdleDelay;
// The engine's view of the cursor's visibility.
extern std::atomic<uint8_t> g_cursorShown;
// 0 none, 1 show, 2 hide: a change the next ApplyCursorVisibility carries out.
extern std::atomic<uint8_t> g_cursorRequest;

// When the cursor is hidden: disarms the main window's idle timer, queues a show and marks it shown.
void RequestCursorShow();
// Carries out a queued show or hide and clears the request.
void ApplyCursorVisibility();
// The idle auto-hide on the main window's record: armed by a held key, hides after the idle delay, and
// shows the cursor again on what the window's options name. Once per frame, after the key slots.
void UpdateCursorAutoHide();
