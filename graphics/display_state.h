// The display state: window mode or full screen, the monitor table, the output and picture sizes, how the
// picture was fitted, and the processor screen buffer. The window procedure writes the sizes on the main
// thread; the presentation reads them on the thread that runs the frames.
#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

constexpr int MONITOR_SLOTS = 16;

// One monitor on the virtual screen.
struct MonitorEntry {
    int32_t left = 0, top = 0, width = 0, height = 0;
};
// A rebuild writes from entry 0 on and leaves the entries past the current monitors as they were.
extern MonitorEntry g_monitors[MONITOR_SLOTS];
extern int32_t g_monitorCount;

// The processor screen buffer: 32-bit B, G, R, A rows of `width` pixels with one spare row and four spare
// bytes (width * 4 * (height + 1) + 4 bytes).
struct ScreenBuffer {
    std::vector<uint8_t> pixels;
    int32_t width = 0, height = 0;
};
extern ScreenBuffer g_screenBuffer;

extern std::atomic<uint8_t> g_fullScreen;
// Window 0 is maximised in window mode and the picture is scaled to its client area.
extern std::atomic<uint8_t> g_scaledWindow;
// Pairs are (width, height). g_displaySize: the output area (the display mode in full screen, the client
// size of window 0 in window mode); g_scaledSize: the game picture on screen.
extern std::atomic<int32_t> g_displaySize[2];
extern std::atomic<int32_t> g_scaledSize[2];
// How g_scaledSize was found: 0 game size, 1 full width (bars above and below), 2 full height (bars left
// and right), 3 stretched.
extern std::atomic<uint8_t> g_fitKind;
// Where the game picture starts inside window 0 (set by the presentation).
extern std::atomic<int32_t> g_letterboxOffset[2];

// Reallocates the screen buffer for a picture of width x height. 0, or -1 when memory runs out (the old
// buffer is then kept).
int ReallocScreenBuffer(int32_t width, int32_t height);
// As ReallocScreenBuffer, reporting error 104030 (fatal) on failure.
int ReallocScreenBufferOrReport(int32_t width, int32_t height);
// Test seam: a hook asked before every reallocation of the screen buffer. It answers 0 to let the
// reallocation run, or nonzero to make it fail as if memory ran out. NULL (the default) asks nothing.
using ScreenBufferFailureHook = int (*)(int32_t width, int32_t height);
void SetScreenBufferFailureHook(ScreenBufferFailureHook hook);

// Rebuilds the monitor table: every monitor, at most 16; one entry of the desktop's size when the
// monitors cannot be listed.
void EnumerateMonitors();
// The monitor-table index of the monitor that holds the window's centre (the nearest when none does);
// 0 when the window does not exist. When that entry is empty, the first entry with a size. `displayIndex`
// receives the display the monitor is, and is left as it was when none matches.
int32_t FindWindowMonitorIndex(int window, int32_t* displayIndex);
// Fits the game picture (gameWidth x gameHeight) into the display: sets g_fitKind and g_scaledSize, and
// reallocates the screen buffer when the size changed. Answers 0.
int ComputeScaledScreenSize(int32_t gameWidth, int32_t gameHeight, int32_t displayWidth, int32_t displayHeight);
