// The development layout of a game folder: the stand-in compiler (tests/support/stand_in_compiler)
// copied to system/ZOVev/ZOVev with its plan beside it, and what it logged.
#pragma once
#include <string>
#include <vector>

struct GameFolder;

// Copies the stand-in into the folder as system/ZOVev/ZOVev (executable) and writes its plan, one
// "key = value" line each. Returns the native folder it is in, ending in '/'.
std::string InstallStandInCompiler(GameFolder& folder, const std::vector<std::string>& plan);
// The lines the stand-in logged in that folder ("argv ...", "shm_descriptors N", "version N", "folder ...",
// "ready", "written", ...).
std::vector<std::string> StandInLog(const std::string& standInFolder);
// True when /dev/shm holds a block of the compiler link made by the process `pid`.
bool CompilerBlocksLeft(long pid);
