// Top-level windows. Windows are made, changed and destroyed on the main thread only.
#pragma once
#include <cstdint>

enum WindowFlags : uint32_t {
    WINDOW_FRAMED = 1u << 0,     // caption and border
    WINDOW_RESIZABLE = 1u << 1,
    WINDOW_TOPMOST = 1u << 2,
    WINDOW_NO_TASKBAR = 1u << 3,
    WINDOW_VISIBLE = 1u << 4,
};

struct WindowDesc {
    const char* title;  // Shift-JIS
    int x, y;           // outer position; WINDOW_POS_CENTERED centres on the primary display
    int width, height;  // client size
    uint32_t flags;
};
constexpr int WINDOW_POS_CENTERED = -0x7fff0000;

// A window id is 1 or above; 0 names no window. Returns 0 when the window cannot be made.
int WindowCreate(const WindowDesc& desc);
void WindowDestroy(int window);
void WindowSetTitle(int window, const char* title);
void WindowShow(int window, bool visible);
void WindowRaise(int window);
int WindowGetClientSize(int window, int* width, int* height);
