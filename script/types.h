// Records of the script machine.
#pragma once
#include <cstdint>

// The payload of a script-thread node.
struct ScriptThread {
    uint16_t fileNumber = 0;           // the compiled script file the thread runs in
    const int32_t* lineTable = nullptr;  // source line of each instruction of that file
    int32_t lineCount = 0;             // entries in lineTable
};

// The thread whose instruction runs now, and that instruction's index; NULL and 0 outside the scheduler.
extern ScriptThread* g_currentThread;
extern int32_t g_currentInstruction;

// Names of the compiled script files, by file number; NULL until the project is booted.
extern char** g_scriptFileNames;
extern int32_t g_scriptFileCount;
