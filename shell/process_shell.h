// The process shell: the program entry, the start-up sequence, the engine tables, the main loop, the
// engine thread, shutdown and restart, the appended data block and screen-saver mode.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "core/startup.h"
#include "shell/process_shell.h"
#include "platform/sync.h"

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
// The picture's pixel rows as the file holds them.
extern std::vector<uint8_t> g_screenSaverPixels;

// ---- Process state that only the shell keeps.
// The running executable (logical form).
extern char g_exePath[MAX_PATH_BYTES];
// g_exePath with ':' for every '\': names the per-installation lock and the main window's class.
extern char g_instanceName[MAX_PATH_BYTES];
// [0] the start-up lock "orvane1", [1] the per-installation lock named g_instanceName; 0 = not held.
extern int g_instanceMutexes[2];
extern void* g_hInstance;
// The executable's size, as the appended-block probe found it.
extern uint32_t g_exeFileSize;
// A screen-saver build: the appended block carries a picture.
extern uint8_t g_screenSaverMode;
// The main loop's last message; its wParam is the program's exit code.
struct LoopMessage {
    uint32_t message = 0;
    uintptr_t wParam = 0;
};
extern LoopMessage g_loopMessage;
// RequestQuit has run (on the main thread or the engine thread).
extern std::atomic<uint8_t> g_quitPosted;
// The engine thread: -1 never started, 0 running, 1 finished; written inside g_engineLock.
extern std::atomic<int8_t> g_engineThreadState;
// What start-up learnt of the machine. Upper limit of render workers: 2, or 1 when the engine settings
// ask for one.
extern int8_t g_processorCount;
extern int8_t g_maxWorkerThreads;
extern uint8_t g_osVersionCode;
// The desktop's colour depth, and the colour depth a full-screen display mode must have.
extern int32_t g_desktopBpp;
extern int32_t g_displayBpp;
// The engine tables are set up (InitEngineTables has run).
extern uint8_t g_engineTablesReady;

// ---- The process shell.
// The program entry: 1 when the run failed (g_runFailed: a fatal report, the sound thread's fatal box, or a
// start-up that ended neither complete nor by a switch), else 0 on every early exit and the exit code of
// the main loop's last message.
int WinMain(int argc, char** argv);
// The start-up sequence: 0 complete, 1 the scripts could not be booted (a quit is requested), 2 a switch
// (/ovcfg, /info) did what it asks and the run ends, -1 abandoned. While it runs, message boxes also
// write their texts on standard error.
int InitApplication(int argc, char** argv);
// The one-time table set-up: 0, or -1 after 100010 (fatal) when the message text cannot be made; a
// second call returns the first one's result at once.
int InitEngineTables();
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
// The threads, started last in start-up: the render workers, the ring's texts, the sound thread, the node
// "ROOT" when sound is on, and the engine thread when the project asks for it. 0, or -1 when "ROOT" cannot
// be made.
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
// The program entry's look at the appended block, once the current folder is set: reads B and the block,
// shows "FS" for B = 0, decides release data.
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
