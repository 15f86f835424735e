// The smallest compiled project a whole start-up boots: the project files with the canonical command
// table, and one script file whose SYSTEM_START waits one frame and jumps back, for ever, so that a run
// goes on until something ends it.
#pragma once
#include <string>

struct GameFolder;

void WriteIdleProject(GameFolder& folder);
void WriteIdleProjectTo(const std::string& nativeFolder);
