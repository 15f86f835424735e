#include "script/types.h"

ScriptThread* g_currentThread = nullptr;
int32_t g_currentInstruction = 0;
char** g_scriptFileNames = nullptr;
int32_t g_scriptFileCount = 0;
