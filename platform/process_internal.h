// What the process module's files share: collecting a child's end, finding a program on PATH.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

// Waits for the child to end: its exit status, 128 + the signal that ended it, or -1.
int ProcessWaitStatus(pid_t pid);
// Collects the child's end on a thread of its own, so that no zombie stays.
void ProcessReapDetached(pid_t pid);
// Pointers to the texts, null-terminated, as exec takes argument and environment vectors.
std::vector<char*> ProcessArgPointers(const std::vector<std::string>& texts);
// The program file a command's first word names: itself when it holds a '/', else the first executable
// of that name on PATH; "" when none.
std::string ProcessFindOnPath(const std::string& program);
