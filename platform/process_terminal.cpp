// Programs whose desktop entry says Terminal=true run inside a terminal emulator.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "process.h"
#include "process_internal.h"

namespace {

// After the user's own TERMINAL and the system's x-terminal-emulator: emulators that take "-e PROGRAM
// ARGS..." as the program's own argument vector, with no shell between. (gnome-terminal wants "--",
// xfce4-terminal and mate-terminal take one command string after -e; they are reached through
// x-terminal-emulator where the system has chosen one.)
const char* const KNOWN_TERMINALS[] = {"x-terminal-emulator", "xterm", "uxterm", "konsole", "alacritty", "urxvt", "rxvt"};

}  // namespace

std::vector<std::string> ProcessInTerminal(const std::vector<std::string>& argv)
{
    if (argv.empty()) return {};
    std::string terminal;
    const char* own = std::getenv("TERMINAL");
    if (own && *own) terminal = ProcessFindOnPath(own);
    for (const char* name : KNOWN_TERMINALS) {
        if (!terminal.empty()) break;
        terminal = ProcessFindOnPath(name);
    }
    if (terminal.empty()) {
        std::fprintf(stderr, "%s: no terminal program found to run %s in (set TERMINAL)\n",
                     program_invocation_short_name, argv[0].c_str());
        return {};
    }
    std::vector<std::string> wrapped{terminal, "-e"};
    wrapped.insert(wrapped.end(), argv.begin(), argv.end());
    return wrapped;
}

std::vector<std::string> ProcessHandlerCommand(const std::string& target)
{
    bool inTerminal = false;
    std::vector<std::string> argv = ProcessDefaultHandler(target, &inTerminal);
    if (argv.empty()) return argv;
    argv.push_back(target);
    return inTerminal ? ProcessInTerminal(argv) : argv;
}
