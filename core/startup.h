// Process-wide state of start-up and shutdown, and the functions of the process shell: the program entry,
// the start-up sequence, the engine tables, the engine thread, shutdown and restart.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "graphics/render_worker.h"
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

// The render workers: per worker its thread, its start, acknowledge and done events, and its job record.
extern ThreadHandle g_workerThreads[MAX_RENDER_WORKERS];
extern AutoResetEvent g_workerStartEvent[MAX_RENDER_WORKERS];
extern AutoResetEvent g_workerAckEvent[MAX_RENDER_WORKERS];
extern AutoResetEvent g_workerDoneEvent[MAX_RENDER_WORKERS];
extern RenderJob g_renderJobs[MAX_RENDER_WORKERS];

// Start references of the four script timers (ms), and the local time at start-up.
extern uint32_t g_scriptTimerBase[SCRIPT_TIMER_COUNT];
struct LocalTime {
    uint16_t year, month, dayOfWeek, day, hour, minute, second, milliseconds;
};
extern LocalTime g_startTime;
extern uint8_t g_engineTablesReady;

// ---- The screen-saver picture.
struct BitmapInfoHeader {
    uint32_t size;
    int32_t width, height;
    uint16_t planes, bitCount;
    uint32_t compression, sizeImage;
    int32_t xPelsPerMeter, yPelsPerMeter;
    uint32_t clrUsed, clrImportant;
};
extern int g_screenSaverPreviewWindow;
extern uintptr_t g_screenSaverParentWindow;
extern BitmapInfoHeader g_screenSaverBitmapHeader;
// The picture's pixel rows as the file holds them, and row pointers into them (nothing reads those).
extern std::vector<uint8_t> g_screenSaverPixels;
extern std::vector<uint8_t*> g_screenSaverRowTable;

// ---- The process shell.
// The program entry: 0 on every early exit, else the exit code of the main loop's last message.
int WinMain(int argc, char** argv);
// The start-up sequence: 0 complete, 1 the scripts could not be booted (a quit is requested), -1 abandoned.
int InitApplication(int argc, char** argv);
// The one-time table set-up; a second call returns at once.
void InitEngineTables();
// Stops the threads and releases devices and system objects.
void ShutdownEngine();
// Asks the engine to stop: the quit request, close mode 2 for the main window, and a close posted to it.
// Main thread or engine thread.
void RequestQuit();

// The main loop of WinMain: pumps, polls input and runs frames (or lets the engine thread run them) until
// the quit message arrives.
void RunMainLoop();
// One pump of the main loop: the events, then a "raise" from a later start of the program. Answers 1 when
// the quit message came (g_appRunning is then 0 and g_loopMessage holds it).
int PumpMainLoop();
// Steps 28 to 32 of start-up: the render workers, the ring's texts, the sound thread, the node "ROOT" when
// sound is on, and the engine thread when the project asks for it. 0, or -1 when "ROOT" cannot be made.
int StartEngineThreads();
// The engine thread's procedure and its loop.
void RunEngineThread(void* unused);
void RunEngineLoop();
// Starts the engine thread (its state byte reads 0 from here on). 0, or -1 when no thread can be made.
int StartEngineThread();
extern ThreadHandle g_engineThread;
extern ThreadHandle g_soundThread;

// Paths: InitProgramPaths from the running executable (or the path a test put in its place); the From
// form takes the native path to start from.
void InitProgramPaths();
void InitProgramPathsFrom(const std::string& nativeExePath);
// Test seam: the native path InitProgramPaths takes instead of the running executable's; "" clears it.
void SetExecutablePathOverride(const std::string& nativeExePath);

// Takes the two single-instance locks as the program's entry does (a later start raises the running copy).
// 0 go on (the per-installation lock is held, the start-up lock is given back again), nonzero exit now.
int AcquireInstanceLocks();
// After shutdown: gives the per-installation lock up, then starts the program again when asked to.
void ReleaseInstanceLockAndRestart();
// Starts the executable again as a new process with no arguments. 0, or -1 when it cannot be started.
int RestartProgram();

// The appended data block. The offset B is a word stored in the program behind a 16-byte tag that a
// packing step finds in the executable file and patches; it is read through a volatile access. The tag
// is written nowhere else, so that the program holds it exactly once.
constexpr uint32_t APPENDED_BLOCK_NONE = 4;
struct ExeResourceWord {
    char tag[16];
    uint32_t value;
};
extern volatile ExeResourceWord g_exeResourceWord;
uint32_t ReadAppendedBlockOffset();
uint32_t ProbeAppendedBlock();
int HasAppendedBlock();
// The picture file of a screen-saver build, read whole; empty when it cannot be read.
std::vector<uint8_t> ReadEmbeddedBitmap(uint32_t* size);
// Step 6 of the program entry: reads B and the block, shows "FS" for B = 0, decides release data.
void ApplyAppendedBlock();

// Screen-saver mode.
int HandleScreenSaverArgs(int argc, char** argv);
int CreateScreenSaverPreviewWindow();
void FreeScreenSaverPicture();

// The operating system and the machine.
int GetOsCode();
void QuerySystemMetrics();

// Timer period and the frame pacer's counters.
void InitTimerResolution();
void EndTimerPeriod();

// Test seam of the start-up sequence: every step passes its name and result through the hook, which may
// record it and answers the result to go on with. Without a hook the result stands.
using StartupStepHook = int (*)(const char* step, int result);
void SetStartupStepHook(StartupStepHook hook);
int StartupStep(const char* step, int result);
