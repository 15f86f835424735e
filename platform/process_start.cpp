// Programs started and watched through handles: posix_spawn with an argument vector, waits on a pidfd.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "headless/run_report.h"
#include "process.h"
#include "process_internal.h"

extern char** environ;

namespace {

// One slot of g_started, whose index is the handle. ProcessRelease frees the slot and a later
// ProcessStart may take it, so a released handle's number can come to mean another program.
struct StartedProgram {
    bool inUse = false;
    pid_t pid = -1;
    int pidfd = -1;  // -1 where the kernel has no pidfd: waits then poll waitpid between 1-ms sleeps
    ProcessStatus status;
    int reportSlot = -1;
};

// Guards g_started. It is not held during the long wait in ProcessWait, so waiting for one program
// does not hold up calls for others.
std::mutex g_startedMutex;
std::vector<StartedProgram> g_started;

int OpenPidfd(pid_t pid)
{
#ifdef SYS_pidfd_open
    long fd = syscall(SYS_pidfd_open, pid, 0);
    if (fd >= 0) {
        int flags = fcntl(int(fd), F_GETFD);
        if (flags >= 0) fcntl(int(fd), F_SETFD, flags | FD_CLOEXEC);
        return int(fd);
    }
#endif
    (void)pid;
    return -1;
}

// The environment of the child: ours, each variable of `added` replacing one of its name.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& added)
{
    std::vector<std::string> out;
    for (char** e = environ; e && *e; e++) {
        std::string entry = *e;
        // The name ends at the first '='; an entry without one is all name. With "A=1" added, our
        // "A=0" is left out and "AB=0" stays.
        std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const std::string& a : added) replaced = replaced || a.substr(0, a.find('=')) == name;
        if (!replaced) out.push_back(entry);
    }
    out.insert(out.end(), added.begin(), added.end());
    return out;
}

int SpawnDefaultSignals(const std::vector<std::string>& argv, const std::vector<std::string>& env, pid_t* pid)
{
    posix_spawnattr_t attr;
    if (posix_spawnattr_init(&attr) != 0) return -1;
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    // Ignored signals and the blocked mask would otherwise pass through exec to the child; both
    // settings count only with the flags set below.
    int failed = posix_spawnattr_setsigdefault(&attr, &all);
    failed |= posix_spawnattr_setsigmask(&attr, &none);
    failed |= posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    // These pointers lead into the strings of argv and env, which must stay unchanged until the
    // spawn has returned.
    std::vector<char*> args = ProcessArgPointers(argv);
    std::vector<char*> envp = ProcessArgPointers(env);
    if (!failed) failed = posix_spawn(pid, args[0], nullptr, &attr, args.data(), envp.data());
    posix_spawnattr_destroy(&attr);
    return failed ? -1 : 0;
}

// Takes the child's end when it has come: true when it has (the status is then filled).
bool CollectEnd(StartedProgram& p)
{
    int raw = 0;
    pid_t got;
    do got = waitpid(p.pid, &raw, WNOHANG);
    while (got < 0 && errno == EINTR);
    // 0 means the child still runs. A successful waitpid frees the pid for reuse, so callers come
    // here only while status.running is true.
    if (got != p.pid) return false;
    p.status.running = false;
    p.status.signalled = WIFSIGNALED(raw);
    p.status.exitStatus = WIFEXITED(raw) ? WEXITSTATUS(raw) : 0;
    p.status.signal = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
    // The report gets "signal 15" for a program ended by signal 15, and "3" for exit status 3.
    std::string line = p.status.signalled ? "signal " + std::to_string(p.status.signal) : std::to_string(p.status.exitStatus);
    HeadlessNoteRunEnd(p.reportSlot, line);
    return true;
}

uint64_t RealNowMs()
{
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Waits until the child can be collected or the limit has passed, in real time.
void AwaitEnd(pid_t pid, int pidfd, int limitMs)
{
    if (pidfd >= 0) {
        pollfd fd{pidfd, POLLIN, 0};
        const uint64_t start = RealNowMs();
        for (;;) {
            // Worked out anew after each interruption, so signals do not stretch the limit: with
            // 500 ms asked and 120 spent, the next poll gets 380.
            uint64_t spent = RealNowMs() - start;
            int left = spent >= uint64_t(limitMs) ? 0 : int(uint64_t(limitMs) - spent);
            int n = poll(&fd, 1, left);
            if (n >= 0 || errno != EINTR || left == 0) return;
        }
    }
    for (int waited = 0; waited < limitMs; waited++) {
        siginfo_t info{};
        // WNOWAIT leaves the ended child uncollected, so that CollectEnd can take its status later
        // under the lock.
        if (waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace

int ProcessStart(const std::vector<std::string>& argv, const std::vector<std::string>& addedEnvironment)
{
    if (argv.empty() || argv[0].empty()) return -1;
    pid_t pid = -1;
    if (SpawnDefaultSignals(argv, ChildEnvironment(addedEnvironment), &pid) != 0) return -1;
    StartedProgram p;
    p.inUse = true;
    p.pid = pid;
    p.pidfd = OpenPidfd(pid);
    p.reportSlot = HeadlessNoteRun(argv);
    std::lock_guard<std::mutex> lock(g_startedMutex);
    // The first free slot is used again before the table grows, and slots never move, so handles
    // in use keep their meaning.
    for (size_t i = 0; i < g_started.size(); i++) {
        if (g_started[i].inUse) continue;
        g_started[i] = p;
        return int(i);
    }
    g_started.push_back(p);
    return int(g_started.size() - 1);
}

int ProcessWait(int handle, int limitMs, ProcessStatus* status)
{
    pid_t pid;
    int pidfd;
    {
        std::lock_guard<std::mutex> lock(g_startedMutex);
        if (handle < 0 || size_t(handle) >= g_started.size() || !g_started[size_t(handle)].inUse) return -1;
        StartedProgram& p = g_started[size_t(handle)];
        // The order matters: an end already collected is answered without another waitpid, then a
        // new end is looked for, and only then does a limit of 0 or less give back "running".
        if (!p.status.running || CollectEnd(p) || limitMs <= 0) {
            *status = p.status;
            return 0;
        }
        // Copied out because the lock is let go: a ProcessStart on another thread may grow the
        // vector and leave the reference dangling.
        pid = p.pid;
        pidfd = p.pidfd;
    }
    AwaitEnd(pid, pidfd, limitMs);
    std::lock_guard<std::mutex> lock(g_startedMutex);
    StartedProgram& p = g_started[size_t(handle)];
    // Another thread may have collected the end during the wait; its stored status is then used.
    if (p.status.running) CollectEnd(p);
    *status = p.status;
    return 0;
}

void ProcessRelease(int handle)
{
    std::lock_guard<std::mutex> lock(g_startedMutex);
    if (handle < 0 || size_t(handle) >= g_started.size() || !g_started[size_t(handle)].inUse) return;
    StartedProgram& p = g_started[size_t(handle)];
    // A child still running goes to a thread that collects its end, as nothing here will know its
    // pid once the slot is cleared.
    if (p.status.running && !CollectEnd(p)) ProcessReapDetached(p.pid);
    if (p.pidfd >= 0) close(p.pidfd);
    // Clears inUse along with the rest, which opens the slot to the next ProcessStart.
    p = StartedProgram{};
}
