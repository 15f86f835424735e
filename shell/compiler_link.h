// The script-compiler link and the system probes.
#pragma once
#include <cstdint>

// 0 ready (the project folder is set), 1 or -1 failed.
int RunScriptCompiler();
// Writes whichever outputs are given and answers 0.
int DetectDirectXVersion(int32_t* major, int32_t* minor, char* letter);
int ProbeSystemInfo();
