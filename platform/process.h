// Processes: spawning with an argument vector (never through a shell) and the desktop's default handler.
#pragma once
#include <string>
#include <vector>

// Starts argv[0] (searched on PATH when it holds no '/') with argv, native UTF-8 texts, and does not wait;
// a working folder that is not empty is the child's current folder. The child inherits no descriptor of
// ours (every descriptor the platform opens is close-on-exec) but `inheritedFd` when it is 0 or more: that
// one it has open under the same number. 0, or -1 when the program cannot be started.
int ProcessSpawn(const std::vector<std::string>& argv, const std::string& workingFolder = {}, int inheritedFd = -1);

// A pipe by which a started program learns that this process has ended: the child inherits the read end
// (ProcessSpawn's inheritedFd) and this process keeps the write end until it ends. Both are close-on-exec
// here. 0, or -1.
int ProcessMakeEndPipe(int* readFd, int* writeFd);
// Waits without a time limit until the pipe's write end is closed everywhere (end of file) or an end signal
// comes (end_signals.h), then closes the descriptor. A descriptor that is not a pipe (0 included) returns at once and is left alone.
void ProcessWaitForEndPipe(int fd);
// Closes a descriptor this process holds.
void ProcessCloseDescriptor(int fd);

// Starts argv[0] as ProcessSpawn does and waits for it to end; with `output` its standard output is
// collected there. An end signal (end_signals.h) sends the child SIGTERM. *exitStatus gets the exit status
// (0..255, 128 + the signal that ended it). 0 when it ran, -1 when it could not be started.
int ProcessRunAndWait(const std::vector<std::string>& argv, const std::string& workingFolder, std::string* output,
                      int* exitStatus);

// Starts the program as ProcessSpawn does and waits until it has ended; on the main thread, main-thread
// requests (dialogs asked for by other threads) are served meanwhile. A headless run with a report
// records the program and does not start it. 0 once it has ended (or was recorded), -1 when it cannot be
// started.
int ProcessSpawnAndWait(const std::vector<std::string>& argv);

// The program the desktop opens a file with: the Exec line of the default handler's .desktop entry for
// the file's type (a folder's type is inode/directory; a URL, two or more letters and ':' first, is
// opened by its x-scheme-handler), split into words as that line is written (field codes such as %f
// removed). Empty when no handler is known. `inTerminal`, when given, says whether the entry asks for a
// terminal (Terminal=true): such a program is started through ProcessInTerminal.
std::vector<std::string> ProcessDefaultHandler(const std::string& nativePath, bool* inTerminal = nullptr);
// The argument vector that runs argv inside a terminal emulator: the terminal, "-e", then argv word for
// word. The terminal is $TERMINAL (a program name or path, one word, never a shell line) where it is found,
// else the first found on PATH of x-terminal-emulator, xterm, uxterm, konsole, alacritty, urxvt, rxvt.
// Empty when none is found; one line on standard error says so.
std::vector<std::string> ProcessInTerminal(const std::vector<std::string>& argv);
// The argument vector that opens a native path or a URL with its default handler: the handler's words
// and the target last, inside a terminal where the handler's entry asks for one. Empty when there is no
// handler or no terminal for it.
std::vector<std::string> ProcessHandlerCommand(const std::string& target);

// True for a URL: two or more ASCII letters, then ':'.
bool ProcessIsUrl(const std::string& text);
// Opens a native path (a relative one is taken in the current folder) or a URL as a desktop shell does,
// never through a shell: an executable regular
// file is started with `parameters` (UTF-8) split as a Windows command line splits; a folder or a
// document is handed to its default handler, the path last; a URL to its scheme's handler. With `wait`
// the call returns when the started program has ended. 0, or -1 when nothing could be started (a missing
// file, no handler, a failed start).
int ProcessShellOpen(const std::string& target, const std::string& parameters, bool wait);
// The program that opens a native path (a relative one is taken in the current folder): an executable regular file itself, else its default handler's
// program as found on PATH. Native; "" when there is none.
std::string ProcessAssociatedProgram(const std::string& nativePath);

// Test seam: while a recorder is set, ProcessSpawn hands it the vector and answers what it answers
// instead of starting anything.
using SpawnRecorder = int (*)(const std::vector<std::string>& argv);
void ProcessSetSpawnRecorder(SpawnRecorder recorder);
// Test seam: while a recorder is set, ProcessSpawn hands it the vector and the working folder and answers
// what it answers instead of starting anything (it is asked before the recorder above).
using SpawnInRecorder = int (*)(const std::vector<std::string>& argv, const std::string& workingFolder);
void ProcessSetSpawnInRecorder(SpawnInRecorder recorder);
// Test seam: while a recorder is set, ProcessRunAndWait hands it the vector; it answers -1 (cannot start)
// or 0 and fills the output and the exit status.
using RunAndWaitRecorder = int (*)(const std::vector<std::string>& argv, std::string* output, int* exitStatus);
void ProcessSetRunAndWaitRecorder(RunAndWaitRecorder recorder);
// Test seam: replaces the default-handler lookup.
using HandlerLookup = std::vector<std::string> (*)(const std::string& nativePath);
void ProcessSetHandlerLookup(HandlerLookup lookup);

// Programs started and watched. ProcessStart runs argv[0] as a path (never searched on PATH, never
// through a shell) with argv, in the current folder, with this process's environment plus `addedEnvironment`
// ("NAME=value" entries, each replacing a variable of that name), every signal at its default and none
// blocked, inheriting no descriptor of ours. It is always a real start, also in a headless run with a
// report, whose "ran" section lists each such program with how it ended. A handle, or -1 when the
// program cannot be started (missing, or not executable).
int ProcessStart(const std::vector<std::string>& argv, const std::vector<std::string>& addedEnvironment);
// How a started program stands: running, or ended with an exit status or by a signal.
struct ProcessStatus {
    bool running = true;
    bool signalled = false;
    int exitStatus = 0;  // 0..255 when it exited
    int signal = 0;      // the signal that ended it
};
// Waits up to `limitMs` ms of real time (never the headless clock) for the program to end; 0 does not
// wait. An end wakes the wait at once. 0 with *status, or -1 for an unknown handle.
int ProcessWait(int handle, int limitMs, ProcessStatus* status);
// Gives the handle up; a program still running is left running and collected when it ends.
void ProcessRelease(int handle);
