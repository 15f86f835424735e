// The smallest compiled project a whole start-up boots: the project files with the canonical command
// table, and one script file whose SYSTEM_START waits one frame and jumps back, for ever, so that a run
// goes on until something ends it.
#pragma once
#include <string>

struct GameFolder;

// With `releaseMarker` clear the folder takes the development layout (see CompiledProject).
void WriteIdleProject(GameFolder& folder, bool releaseMarker = true);
void WriteIdleProjectTo(const std::string& nativeFolder);
