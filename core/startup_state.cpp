// The globals of start-up and shutdown with their initial values.
#include "core/startup.h"

char g_baseFolder[MAX_PATH_BYTES] = "";
char g_appDataFolder[MAX_PATH_BYTES] = "";
char g_documentsFolder[MAX_PATH_BYTES] = "";
char g_projectFolder[PROJECT_FOLDER_BYTES] = "";
std::string g_exeNativePath;
std::string g_baseFolderNative;

uint32_t g_exeDataBase = 0;
uint32_t g_exeDataOffset = 0;
uint8_t g_releaseDataMode = 0;
uint8_t g_packsInExecutable = 0;

// Starts at 1, since the main loop runs only while this is 1 and would otherwise end at once.
uint8_t g_appRunning = 1;
std::atomic<uint8_t> g_quitRequested{0};
int32_t g_directXVersion = 0;
std::atomic<uint8_t> g_runFailed{0};
std::atomic<uint8_t> g_restartRequested{0};
// Starts at -1 because 0 already means running; a zero default would report a thread that was
// never started.
std::atomic<int8_t> g_soundThreadState{-1};
std::mutex g_engineLock;

int8_t g_workerThreadCount = 0;
int32_t g_monitorSize[2] = {0, 0};

uint32_t g_scriptTimerBase[SCRIPT_TIMER_COUNT] = {0, 0, 0, 0};
LocalTime g_startTime = {};
