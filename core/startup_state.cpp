#include "core/startup.h"

std::atomic<uint8_t> g_quitRequested{0};
char g_baseFolder[MAX_PATH_BYTES] = "";
int32_t g_monitorSize[2] = {0, 0};
int8_t g_maxWorkerThreads = 2;
