// The globals of start-up and shutdown with their initial values.
#include "core/startup.h"

char g_exePath[MAX_PATH_BYTES] = "";
char g_instanceName[MAX_PATH_BYTES] = "";
char g_baseFolder[MAX_PATH_BYTES] = "";
char g_appDataFolder[MAX_PATH_BYTES] = "";
char g_documentsFolder[MAX_PATH_BYTES] = "";
char g_projectFolder[MAX_PATH_BYTES] = "";
std::string g_exeNativePath;
std::string g_baseFolderNative;

int g_instanceMutexes[2] = {0, 0};
void* g_hInstance = nullptr;
int32_t g_showCommand = 0;
uint32_t g_exeDataBase = 0;
uint32_t g_exeDataOffset = 0;
uint32_t g_exeFileSize = 0;
uint8_t g_screenSaverMode = 0;
uint8_t g_releaseDataMode = 0;
uint8_t g_packsInExecutable = 0;

LoopMessage g_loopMessage;
uint8_t g_appRunning = 1;
std::atomic<uint8_t> g_quitRequested{0};
std::atomic<uint8_t> g_quitPosted{0};
int32_t g_directXVersion = 0;
std::atomic<uint8_t> g_restartRequested{0};
std::atomic<int8_t> g_soundThreadState{-1};
std::atomic<int8_t> g_engineThreadState{-1};
std::mutex g_engineLock;

int8_t g_processorCount = 0;
int8_t g_minWorkerThreads = 1;
int8_t g_maxWorkerThreads = 2;
int8_t g_workerThreadCount = 0;
uint8_t g_osVersionCode = 0;
int32_t g_monitorSize[2] = {0, 0};
int32_t g_desktopBpp = 0;
uint32_t g_timerPeriodMin = 0;


uint32_t g_scriptTimerBase[SCRIPT_TIMER_COUNT] = {0, 0, 0, 0};
LocalTime g_startTime = {};
uint8_t g_engineTablesReady = 0;

