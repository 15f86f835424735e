// Records of the script machine.
#pragma once
#include <cstdint>

struct ObjectNode;

// The payload of a script-thread node.
struct ScriptThread {
    uint8_t isMainThread = 0;          // 1 for the thread "SYSTEM" only
    uint8_t enabled = 0, enabled2 = 0;  // the thread runs only while both are set
    uint16_t fileNumber = 0;           // the compiled script file the thread runs in
    const int32_t* lineTable = nullptr;  // source line of each instruction of that file
    int32_t lineCount = 0;             // entries in lineTable
};

// Gives the node a new thread record, zeroed with both enable flags set. NULL for a NULL node, or after
// 100010 (fatal) when memory runs out.
ScriptThread* CreateScriptThread(ObjectNode* node);

// The thread whose instruction runs now, and that instruction's index; NULL and 0 outside the scheduler.
extern ScriptThread* g_currentThread;
extern int32_t g_currentInstruction;

// Names of the compiled script files, by file number; NULL until the project is booted.
extern char** g_scriptFileNames;
extern int32_t g_scriptFileCount;
