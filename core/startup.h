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
constexpr int PROJECT_FOLDER_BYTES = 288;
constexpr int MAX_RENDER_WORKERS = 2;
constexpr int SCRIPT_TIMER_COUNT = 4;

// ---- Program paths. Logical forms: Shift-JIS, '\' separators, ASCII letters lower-cased.
// The program's folder, ending in one '\'; the current folder from start-up on.
extern char g_baseFolder[MAX_PATH_BYTES];
// The user's data and documents folders (XDG), not created; scripts read them.
extern char g_appDataFolder[MAX_PATH_BYTES];
extern char g_documentsFolder[MAX_PATH_BYTES];
// The folder of the game's data, ending in '\': g_baseFolder with release data, else what the script
// compiler says (at most 287 bytes).
extern char g_projectFolder[PROJECT_FOLDER_BYTES];
// The native path of the executable and of its folder (ending in '/'): everything that opens or starts
// the executable itself uses these, never the lower-cased logical forms.
extern std::string g_exeNativePath;
extern std::string g_baseFolderNative;

// ---- Process and start-up state.
// The appended data block: its file offset B and its packed-data offset.
extern uint32_t g_exeDataBase;
extern uint32_t g_exeDataOffset;
extern uint8_t g_releaseDataMode;
extern uint8_t g_packsInExecutable;

// The main loop runs while this is 1; the quit message clears it.
extern uint8_t g_appRunning;
// The engine-wide stop request: every loop of every thread ends when it is set; nothing clears it.
extern std::atomic<uint8_t> g_quitRequested;
// The run ends in failure (exit status 1): a fatal error report, a failed start-up or the sound thread's
// fatal box set it; nothing clears it.
extern std::atomic<uint8_t> g_runFailed;
// After shutdown the program starts itself again.
extern std::atomic<uint8_t> g_restartRequested;
// The DirectX major version the drawing stands in for (a system value of the scripts).
extern int32_t g_directXVersion;
// The sound thread: -1 never started, 0 running, 1 finished; written inside g_engineLock.
extern std::atomic<int8_t> g_soundThreadState;
// The one lock between engine threads: the sound ring and tree, and the two thread-state bytes.
extern std::mutex g_engineLock;

extern int8_t g_workerThreadCount;
// Desktop size (width, height).
extern int32_t g_monitorSize[2];

// Start references of the four script timers (ms).
extern uint32_t g_scriptTimerBase[SCRIPT_TIMER_COUNT];
// The local time at start-up.
struct LocalTime {
    uint16_t year, month, dayOfWeek, day, hour, minute, second, milliseconds;
};
extern LocalTime g_startTime;
