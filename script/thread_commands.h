// Script-thread commands: thread set (create, restart, reconfigure a thread, load a state string), thread
// end and thread query; and the thread-state strings, a printable snapshot of a thread's control stacks,
// position and script file.
#pragma once
#include <cstddef>
#include <cstdint>

#include "script/types.h"

constexpr int32_t ERR_THREAD_FOLDER_PATH = 101293;  // command name, path: a folder path
constexpr int32_t ERR_NO_THREAD = 101400;           // command name, path
constexpr int32_t ERR_END_MAIN_THREAD = 101420;     // command name
constexpr int32_t ERR_THREAD_STATE = 900000;        // a damaged state string (no script location)
constexpr int32_t ERR_THREAD_STATE_FILE = 102130;   // command name, file name: no such script file

// The eight raw bytes a state string opens with, and the longest name a load keeps.
constexpr uint8_t THREAD_STATE_MAGIC[8] = {1, 2, 3, 4, 5, 6, 7, 8};
constexpr size_t THREAD_STATE_NAME_KEPT = 262;
// A string's length without the file name, with every stack 63 deep.
constexpr size_t THREAD_STATE_MAX_FIXED = 4578;

// The length of the thread's state string (its stacks as deep as they are, its file's name).
size_t ThreadStateLength(const ScriptThread& thread);
// Writes the thread's state string into the buffer, which holds ThreadStateLength bytes; no NUL. Its
// length, or -1 when either argument is NULL.
int64_t MakeThreadState(char* buffer, const ScriptThread* thread);
// Restores the fields of a state string of `length` bytes into the thread: the bytes read (above 0);
// 0 after a fatal report with the thread unchanged (900000 for a damaged string, 102130 for a file
// name no script file has); -1 when either argument is NULL.
int64_t LoadThreadState(const char* text, size_t length, ScriptThread* thread);

int CmdThreadSet();
int CmdThreadEnd();
int CmdThreadQuery();
