// Process-wide state that start-up sets and every layer reads: the program paths, the data-mode flags, the
// quit and restart requests, the thread-state bytes with the engine lock, and what start-up learnt of the
// machine.
// The threads, what each may touch, the locks and the order they are taken in: THREADS.md.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sync.h"

constexpr int MAX_PATH_BYTES = 260;
constexpr int MAX_RENDER_WORKERS = 2;
constexpr int SCRIPT_TIMER_COUNT = 4;

// ---- Program paths. Logical forms: Shift-JIS, '\' separators, ASCII letters lower-cased.
// The running executable.
extern char g_exePath[MAX_PATH_BYTES];
// g_exePath with ':' for every '\': names the per-installation lock and the main window's class.
extern char g_instanceName[MAX_PATH_BYTES];
// The program's folder, ending in one '\'; the current folder from start-up on.
extern char g_baseFolder[MAX_PATH_BYTES];
// The user's data and documents folders (XDG), not created; scripts read them.
extern char g_appDataFolder[MAX_PATH_BYTES];
extern char g_documentsFolder[MAX_PATH_BYTES];
// The folder of the game's data: g_baseFolder with release data, else what the script compiler says.
extern char g_projectFolder[MAX_PATH_BYTES];
// The native path of the executable and of its folder (ending in '/'): everything that opens or starts
// the executable itself uses these, never the lower-cased logical forms.
extern std::string g_exeNativePath;
extern std::string g_baseFolderNative;

// ---- Process and start-up state.
// [0] the start-up lock "orvane1", [1] the per-installation lock named g_instanceName; 0 = not held.
extern int g_instanceMutexes[2];
extern void* g_hInstance;
extern int32_t g_showCommand;
// The appended data block: its file offset B, its packed-data offset, and the executable's size.
extern uint32_t g_exeDataBase;
extern uint32_t g_exeDataOffset;
extern uint32_t g_exeFileSize;
extern uint8_t g_screenSaverMode;
extern uint8_t g_releaseDataMode;
extern uint8_t g_packsInExecutable;

// The main loop's last message; its wParam is the program's exit code.
struct LoopMessage {
    uint32_t message = 0;
    uintptr_t wParam = 0;
};
extern LoopMessage g_loopMessage;
// The main loop runs while this is 1; the quit message clears it.
extern uint8_t g_appRunning;
// The engine-wide stop request: every loop of every thread ends when it is set; nothing clears it.
extern std::atomic<uint8_t> g_quitRequested;
// After shutdown the program starts itself again.
extern std::atomic<uint8_t> g_restartRequested;
// RequestQuit has run (on the main thread or the engine thread).
extern std::atomic<uint8_t> g_quitPosted;
// The DirectX major version the drawing stands in for (a system value of the scripts).
extern int32_t g_directXVersion;
// -1 never started, 0 running, 1 finished; written inside g_engineLock.
extern std::atomic<int8_t> g_soundThreadState;
extern std::atomic<int8_t> g_engineThreadState;
// The one lock between engine threads: the sound ring and tree, and the two thread-state bytes.
extern std::mutex g_engineLock;

extern int8_t g_processorCount;
extern int8_t g_minWorkerThreads;
// Upper limit of render workers: 2, or 1 when the engine settings ask for one.
extern int8_t g_maxWorkerThreads;
extern int8_t g_workerThreadCount;
extern uint8_t g_osVersionCode;
// Desktop size (width, height) and colour depth.
extern int32_t g_monitorSize[2];
extern int32_t g_desktopBpp;
// The minimum timer period begun at start-up (1 ms: the platform's sleeps already have that grain).
extern uint32_t g_timerPeriodMin;

// Start references of the four script timers (ms), and the local time at start-up.
extern uint32_t g_scriptTimerBase[SCRIPT_TIMER_COUNT];
struct LocalTime {
    uint16_t year, month, dayOfWeek, day, hour, minute, second, milliseconds;
};
extern LocalTime g_startTime;
extern uint8_t g_engineTablesReady;
