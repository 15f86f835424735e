#include "instance_lock.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "events.h"

namespace {

constexpr char RAISE_MESSAGE[] = "raise";
constexpr size_t RAISE_LENGTH = sizeof RAISE_MESSAGE - 1;
// Connections that have not said their word yet, per lock; a flood beyond this drops the oldest.
constexpr size_t PENDING_LIMIT = 16;

struct PendingConnection {
    int fd;
    std::string received;
};

// A held lock: its listening socket, the descriptor that stops its server thread, and the word the
// thread leaves for the main thread.
struct HeldLock {
    int listenFd = -1;
    int stopFd = -1;
    std::thread server;
    std::atomic<bool> raised{false};
};

std::mutex g_locksMutex;
std::map<int, std::unique_ptr<HeldLock>> g_locks;  // by handle

uint64_t Fnv1a64(std::string_view bytes, uint64_t hash)
{
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// The abstract socket address of a lock: a NUL, then "orvane-lock:<uid>:" and 32 hex digits of two
// hashes of the namespace and the name. Far below the 107 bytes an abstract name can hold.
socklen_t LockAddress(std::string_view name, sockaddr_un* address)
{
    const char* ns = std::getenv("ORVANE_INSTANCE_NAMESPACE");
    std::string key = ns ? ns : "";
    key += '\0';
    key += name;
    uint64_t a = Fnv1a64(key, 0xcbf29ce484222325ull);
    uint64_t b = Fnv1a64(key, 0x84222325cbf29ce4ull ^ key.size());
    char text[80];
    int length = std::snprintf(text, sizeof text, "orvane-lock:%u:%016llx%016llx", unsigned(getuid()),
                               static_cast<unsigned long long>(a), static_cast<unsigned long long>(b));
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    std::memcpy(address->sun_path + 1, text, size_t(length));
    return socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(length));
}

// A connected socket to the holder of `name`, or -1 (nobody holds it, or its queue is full: *busy).
int ConnectTo(std::string_view name, bool* busy)
{
    *busy = false;
    sockaddr_un address;
    socklen_t length = LockAddress(name, &address);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), length) != 0) {
        *busy = errno == EAGAIN;
        close(fd);
        return -1;
    }
    return fd;
}

bool FromThisUser(int fd)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == getuid();
}

// Reads what a waiting connection has sent. True when it is done with (its word was read, or it closed,
// or it failed); *raised when the word was "raise".
bool ReadPending(PendingConnection& c, bool* raised)
{
    for (;;) {
        char buffer[16];
        ssize_t n = recv(c.fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
        if (n > 0 && c.received.size() < RAISE_LENGTH) {
            c.received.append(buffer, size_t(n));
            if (c.received.size() < RAISE_LENGTH) continue;
        }
        *raised = c.received == RAISE_MESSAGE;
        return true;
    }
}

// Takes the connections waiting at the listening socket (it does not block), keeping those of this user.
void AcceptWaiting(int listenFd, std::vector<PendingConnection>& pending)
{
    for (;;) {
        int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;
        }
        if (!FromThisUser(fd)) {
            close(fd);
            continue;
        }
        if (pending.size() >= PENDING_LIMIT) {
            close(pending.front().fd);
            pending.erase(pending.begin());
        }
        pending.push_back({fd, {}});
    }
}

// Reads what the waiting connections have sent, closing those that are done: true when one said "raise".
bool ReadWaiting(std::vector<PendingConnection>& pending)
{
    bool raised = false;
    for (size_t i = 0; i < pending.size();) {
        bool said = false;
        if (!ReadPending(pending[i], &said)) {
            i++;
            continue;
        }
        raised = raised || said;
        close(pending[i].fd);
        pending.erase(pending.begin() + long(i));
    }
    return raised;
}

// The lock's server thread: blocks until a connection, a word on one, or the stop comes.
void ServeLock(HeldLock* lock)
{
    std::vector<PendingConnection> pending;
    std::vector<pollfd> fds;
    for (;;) {
        fds.assign({{lock->listenFd, POLLIN, 0}, {lock->stopFd, POLLIN, 0}});
        for (const PendingConnection& c : pending) fds.push_back({c.fd, POLLIN, 0});
        if (poll(fds.data(), nfds_t(fds.size()), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[1].revents) break;
        if (fds[0].revents) AcceptWaiting(lock->listenFd, pending);
        if (ReadWaiting(pending)) {
            lock->raised = true;
            EventsWake();
        }
    }
    for (PendingConnection& c : pending) close(c.fd);
}

// Starts serving a listening socket; 0, or -1 (the socket is closed then).
int StartServing(int listenFd, int* handle)
{
    auto lock = std::make_unique<HeldLock>();
    lock->listenFd = listenFd;
    lock->stopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (lock->stopFd < 0) {
        close(listenFd);
        return -1;
    }
    try {
        lock->server = std::thread(ServeLock, lock.get());
    } catch (...) {
        close(lock->stopFd);
        close(listenFd);
        return -1;
    }
    *handle = listenFd + 1;
    std::lock_guard<std::mutex> guard(g_locksMutex);
    g_locks[*handle] = std::move(lock);
    return 0;
}

}  // namespace

int InstanceLockAcquire(std::string_view name, int* handle)
{
    *handle = 0;
    sockaddr_un address;
    socklen_t length = LockAddress(name, &address);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0) {
        int error = errno;
        close(fd);
        return error == EADDRINUSE ? 1 : -1;
    }
    if (listen(fd, int(PENDING_LIMIT)) != 0) {
        close(fd);
        return -1;
    }
    return StartServing(fd, handle);
}

void InstanceLockRelease(int handle)
{
    if (handle <= 0) return;
    std::unique_ptr<HeldLock> lock;
    {
        std::lock_guard<std::mutex> guard(g_locksMutex);
        auto it = g_locks.find(handle);
        if (it == g_locks.end()) return;
        lock = std::move(it->second);
        g_locks.erase(it);
    }
    const uint64_t one = 1;
    while (write(lock->stopFd, &one, sizeof one) < 0 && errno == EINTR) {
    }
    lock->server.join();
    close(lock->stopFd);
    close(lock->listenFd);
}

int InstanceLockSendRaise(std::string_view name)
{
    bool busy;
    int fd = ConnectTo(name, &busy);
    if (fd < 0) return -1;
    ssize_t n;
    do n = send(fd, RAISE_MESSAGE, RAISE_LENGTH, MSG_NOSIGNAL | MSG_DONTWAIT);
    while (n < 0 && errno == EINTR);
    close(fd);
    return n == ssize_t(RAISE_LENGTH) ? 0 : -1;
}

int InstanceLockTakeRaise(int handle)
{
    std::lock_guard<std::mutex> guard(g_locksMutex);
    auto it = g_locks.find(handle);
    return it != g_locks.end() && it->second->raised.exchange(false) ? 1 : 0;
}

int InstanceLockIsHeld(std::string_view name)
{
    bool busy;
    int fd = ConnectTo(name, &busy);
    if (fd < 0) return busy ? 1 : 0;
    close(fd);
    return 1;
}
