// The focus pause flags: the scripts are paused because the main window lost the focus, and whether they
// go on running while it is inactive. Written on the thread that runs the frames, read by the sound
// thread.
#pragma once
#include <atomic>
#include <cstdint>

extern std::atomic<uint8_t> g_pausedByFocus;     // 0 at start
extern std::atomic<uint8_t> g_runWhileInactive;  // 1 at start
