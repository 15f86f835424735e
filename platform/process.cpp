#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "common/ascii_case.h"
#include "desktop_entries.h"
#include "end_signals.h"
#include "headless/run_report.h"
#include "process_internal.h"
#include "sync.h"

extern char** environ;

namespace {

std::string AsciiLower(std::string text)
{
    for (char& c : text) c = ToLowerAscii(c);
    return text;
}

SpawnRecorder g_spawnRecorder = nullptr;
SpawnInRecorder g_spawnInRecorder = nullptr;
RunAndWaitRecorder g_runAndWaitRecorder = nullptr;
HandlerLookup g_handlerLookup = nullptr;

// Starts the child with its working folder and, when outFd is 0 or more, its standard output on that
// descriptor. 0, or -1 when it cannot be started.
int StartChild(const std::vector<std::string>& argv, const std::string& workingFolder, int outFd, pid_t* pid,
               int inheritedFd = -1)
{
    std::vector<char*> args = ProcessArgPointers(argv);
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return -1;
    int failed = 0;
    if (!workingFolder.empty()) failed |= posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    if (outFd >= 0) failed |= posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
    // A descriptor put onto its own number loses its close-on-exec flag in the child alone.
    if (inheritedFd >= 0) failed |= posix_spawn_file_actions_adddup2(&actions, inheritedFd, inheritedFd);
    if (!failed) failed = posix_spawnp(pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) errno = failed;
    return failed ? -1 : 0;
}

// Splits a desktop entry's Exec value into words: blanks separate, double quotes group, a backslash
// escapes the next character inside quotes; field codes (%f, %U, ...) are dropped, "%%" is '%'.
std::vector<std::string> SplitExec(const std::string& exec)
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (size_t i = 0; i < exec.size(); i++) {
        char c = exec[i];
        if (quoted) {
            if (c == '"') quoted = false;
            else if (c == '\\' && i + 1 < exec.size()) word += exec[++i];
            else word += c;
        } else if (c == '"') {
            quoted = inWord = true;
        } else if (c == ' ' || c == '\t') {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else if (c == '%' && i + 1 < exec.size()) {
            char code = exec[++i];
            if (code == '%') word += '%';
            inWord = inWord || code == '%';
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    return words;
}

// Collects the child's exit so that no zombie stays, then sets `ended` when one is given.
// Waits for the child's end, notes it in the run report's slot (-1 none) and sets `ended`.
void ReapChild(pid_t pid, std::shared_ptr<AutoResetEvent> ended, int reportSlot)
{
    int status = ProcessWaitStatus(pid);
    if (status >= 0) HeadlessNoteRunEnd(reportSlot, std::to_string(status));
    if (ended) EventSet(*ended);
}

// Starts the program (or hands it to the recorder or the run report) in its working folder and, with
// `wait`, waits until it has ended.
int Spawn(const std::vector<std::string>& argv, const std::string& workingFolder, bool wait, int inheritedFd = -1)
{
    if (argv.empty()) return -1;
    if (g_spawnInRecorder) return g_spawnInRecorder(argv, workingFolder);
    if (g_spawnRecorder) return g_spawnRecorder(argv);
    if (HeadlessRecordSpawn(argv)) return 0;
    pid_t pid;
    if (StartChild(argv, workingFolder, -1, &pid, inheritedFd) != 0) return -1;
    std::shared_ptr<AutoResetEvent> ended = wait ? std::make_shared<AutoResetEvent>() : nullptr;
    std::thread(ReapChild, pid, ended, HeadlessNoteRun(argv)).detach();
    if (ended) EventWait(*ended);
    return 0;
}

}  // namespace

std::vector<char*> ProcessArgPointers(const std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (const std::string& t : texts) pointers.push_back(const_cast<char*>(t.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

int ProcessWaitStatus(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

void ProcessReapDetached(pid_t pid) { std::thread(ReapChild, pid, nullptr, -1).detach(); }

int ProcessSpawn(const std::vector<std::string>& argv, const std::string& workingFolder, int inheritedFd)
{
    return Spawn(argv, workingFolder, false, inheritedFd);
}

int ProcessMakeEndPipe(int* readFd, int* writeFd)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return -1;
    *readFd = fds[0];
    *writeFd = fds[1];
    return 0;
}

namespace {

// Waits until the descriptor can be read or an end signal has come (true then).
bool AwaitReadableOrEndSignal(int fd)
{
    pollfd fds[2] = {{fd, POLLIN, 0}, {EndSignalDescriptor(), POLLIN, 0}};
    while (poll(fds, 2, -1) < 0) {
        if (errno != EINTR) return false;
    }
    return fds[1].revents != 0;
}

}  // namespace

void ProcessWaitForEndPipe(int fd)
{
    struct stat st;
    if (fd <= 0 || fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) return;
    char byte;
    while (!AwaitReadableOrEndSignal(fd)) {
        ssize_t n = read(fd, &byte, 1);
        if (n == 0 || (n < 0 && errno != EINTR)) break;
    }
    close(fd);
}

void ProcessCloseDescriptor(int fd)
{
    if (fd >= 0) close(fd);
}

int ProcessSpawnAndWait(const std::vector<std::string>& argv) { return Spawn(argv, {}, true); }

int ProcessRunAndWait(const std::vector<std::string>& argv, const std::string& workingFolder, std::string* output,
                      int* exitStatus)
{
    if (argv.empty()) return -1;
    std::string ignored;
    int ignoredStatus = 0;
    if (!output) output = &ignored;
    if (!exitStatus) exitStatus = &ignoredStatus;
    output->clear();
    if (g_runAndWaitRecorder) return g_runAndWaitRecorder(argv, output, exitStatus);
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
    pid_t pid;
    int started = StartChild(argv, workingFolder, pipeFds[1], &pid);
    close(pipeFds[1]);
    if (started != 0) {
        close(pipeFds[0]);
        return -1;
    }
    char buffer[4096];
    bool ended = false;  // the child was sent SIGTERM at an end signal; its output is read to its end
    for (;;) {
        if (!ended && AwaitReadableOrEndSignal(pipeFds[0])) {
            kill(pid, SIGTERM);
            ended = true;
        }
        ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n > 0) output->append(buffer, size_t(n));
        else if (n == 0 || errno != EINTR) break;
    }
    close(pipeFds[0]);
    *exitStatus = ProcessWaitStatus(pid);
    return 0;
}

std::vector<std::string> ProcessDefaultHandler(const std::string& nativePath, bool* inTerminal)
{
    if (inTerminal) *inTerminal = false;
    if (g_handlerLookup) return g_handlerLookup(nativePath);
    std::string entry;
    struct stat st;
    if (ProcessIsUrl(nativePath))
        entry = DesktopEntryForType("x-scheme-handler/" + AsciiLower(nativePath.substr(0, nativePath.find(':'))));
    else if (stat(nativePath.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        entry = DesktopEntryForType("inode/directory");
    else
        entry = DesktopDefaultEntry(nativePath);
    if (entry.empty()) return {};
    if (inTerminal) *inTerminal = DesktopEntryValue(entry, "Terminal") == "true";
    return SplitExec(DesktopEntryValue(entry, "Exec"));
}

void ProcessSetSpawnRecorder(SpawnRecorder recorder) { g_spawnRecorder = recorder; }
void ProcessSetSpawnInRecorder(SpawnInRecorder recorder) { g_spawnInRecorder = recorder; }
void ProcessSetRunAndWaitRecorder(RunAndWaitRecorder recorder) { g_runAndWaitRecorder = recorder; }
void ProcessSetHandlerLookup(HandlerLookup lookup) { g_handlerLookup = lookup; }
