/*
 * Spawns children and follows them by pid, sleeping 5 ms between polls where a limit applies. An
 * ended child can be reaped just once, so whichever wait sees its end first takes the exit status.
 */
#include "tests/support/child_process.h"

#include <signal.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

extern char** environ;

int StartChild(const std::vector<std::string>& argv, const std::string& stderrPath)
{
    std::vector<char*> words;
    for (const std::string& a : argv) words.push_back(const_cast<char*>(a.c_str()));
    // posix_spawn finds the end of the argument vector by this null pointer.
    words.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!stderrPath.empty())
        posix_spawn_file_actions_addopen(&actions, 2, stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    int started = posix_spawn(&pid, words[0], &actions, nullptr, words.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return started == 0 ? int(pid) : -1;
}

int WaitChild(int pid, int limitMs)
{
    for (int waited = 0;; waited += 5) {
        int status = 0;
        pid_t done = waitpid(pid, &status, WNOHANG);
        // A child ended by SIGKILL (9) gives 137, the same value as a plain exit with 137.
        if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (done < 0 || waited >= limitMs) return -1;
        usleep(5000);
    }
}

bool ChildRunning(int pid)
{
    int status = 0;
    // A child that has ended is reaped by this very call, so a later WaitChild on it returns -1.
    return waitpid(pid, &status, WNOHANG) == 0;
}

void KillChild(int pid)
{
    // Stops StartChild's -1 from reaching kill, where it would signal every process this one may
    // signal.
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}

bool WaitUntil(bool (*test)(void* ctx), void* ctx, int limitMs)
{
    for (int waited = 0; waited <= limitMs; waited += 5) {
        if (test(ctx)) return true;
        usleep(5000);
    }
    return false;
}

void UseOwnInstanceNamespace(const std::string& tag)
{
    std::string ns = tag + "-" + std::to_string(getpid());
    setenv("ORVANE_INSTANCE_NAMESPACE", ns.c_str(), 1);
}
