// Real processes for end-to-end tests: a copy of the built program in a game folder, started with an
// argument vector, waited for with a limit, and killed.
#pragma once
#include <string>
#include <vector>

struct GameFolder;

// Copies the program (the built orvane) into the folder as "orvane", executable; answers the copy's path
// (program_copy.cpp, which needs the engine's game folders).
std::string CopyProgramInto(GameFolder& folder, const std::string& program);
// Starts the program with the arguments; the child inherits this process's environment, and its standard
// error goes to the file `stderrPath` when one is named. Its pid, or -1.
int StartChild(const std::vector<std::string>& argv, const std::string& stderrPath = "");
// Waits up to `limitMs` real milliseconds for the child to end: its exit status (0..255), 128 + the
// signal that ended it, or -1 when it was still running at the limit.
int WaitChild(int pid, int limitMs);
// True when the child has not ended (it is not reaped).
bool ChildRunning(int pid);
// Kills the child and reaps it.
void KillChild(int pid);
// Polls `test` every few milliseconds for up to `limitMs` real milliseconds: true when it held.
bool WaitUntil(bool (*test)(void* ctx), void* ctx, int limitMs);
// Gives this test its own namespace for the single-instance locks (and so do the children it starts).
void UseOwnInstanceNamespace(const std::string& tag);
