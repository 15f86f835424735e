#include "end_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>

#include "events.h"
#include "platform_internal.h"

namespace {

constexpr int END_SIGNALS[] = {SIGTERM, SIGINT, SIGHUP};

// Written by the handler: a lock-free atomic is safe in a signal handler.
std::atomic<int> g_endSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);
std::atomic<bool> g_quitTaken{false};
// The self-pipe: the handler writes one byte and nothing ever reads it, so the read end stays readable.
int g_pipe[2] = {-1, -1};
std::once_flag g_installed;

void OnEndSignal(int signal)
{
    const int savedErrno = errno;
    int none = 0;
    if (g_endSignal.compare_exchange_strong(none, signal)) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = write(g_pipe[1], &byte, 1);
    }
    errno = savedErrno;
}

// Waits for the first end signal on a thread of its own (the handler may call nothing that locks), then
// ends the main thread's wait; its next pump delivers the quit event.
void WakeMainAtEndSignal()
{
    pollfd fd{g_pipe[0], POLLIN, 0};
    while (poll(&fd, 1, -1) < 0 && errno == EINTR) {
    }
    EventsWake();
}

void Install()
{
    if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    std::thread(WakeMainAtEndSignal).detach();
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND: the handler takes a signal once; the same signal again ends the program at once.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    // A signal ignored at the start stays ignored, as nohup and a shell's background jobs ask.
    for (int signal : END_SIGNALS) {
        struct sigaction before {};
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
}

}  // namespace

void EndSignalsInstall() { std::call_once(g_installed, Install); }

int EndSignalReceived() { return g_endSignal.load(); }

int EndSignalDescriptor() { return g_pipe[0]; }

bool EndSignalTakeQuit() { return g_endSignal.load() != 0 && !g_quitTaken.exchange(true); }

void EndSignalRaiseAgain()
{
    const int signal = g_endSignal.load();
    if (signal == 0) return;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
}
