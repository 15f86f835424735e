// Process-wide state of start-up and shutdown.
#pragma once
#include <atomic>
#include <cstdint>

constexpr int MAX_PATH_BYTES = 260;

// The engine-wide stop request: every loop of every thread ends when it is set; nothing clears it.
extern std::atomic<uint8_t> g_quitRequested;

// The program's folder in logical form (Shift-JIS, '\' separators, lower-cased), ending in one '\'.
extern char g_baseFolder[MAX_PATH_BYTES];

// Desktop size (width, height).
extern int32_t g_monitorSize[2];

// Upper limit of render workers: 2, or 1 when the engine settings ask for one.
extern int8_t g_maxWorkerThreads;
