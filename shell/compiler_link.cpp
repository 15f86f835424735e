// The script-compiler link and the system probes. The engine starts no compiler: a development run takes
// the game's compiled files from the program's own folder, so the project folder is the base folder and
// the link succeeds. The DirectX probe answers the version the drawing stands in for.
#include <cstring>

#include "core/startup.h"
#include "shell/process_shell.h"
#include "shell/compiler_link.h"

int RunScriptCompiler()
{
    std::memcpy(g_projectFolder, g_baseFolder, sizeof g_projectFolder);
    return 0;
}

int DetectDirectXVersion(int32_t* major, int32_t* minor, char* letter)
{
    if (major) *major = 9;
    if (minor) *minor = 0;
    if (letter) *letter = ' ';
    return 0;
}

int ProbeSystemInfo() { return 0; }
