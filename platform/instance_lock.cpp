#include "instance_lock.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr char RAISE_MESSAGE[] = "raise";
constexpr size_t RAISE_LENGTH = sizeof RAISE_MESSAGE - 1;
// Connections that have not said their word yet, per lock; a flood beyond this drops the oldest.
constexpr size_t PENDING_LIMIT = 16;

struct PendingConnection {
    int fd;
    std::string received;
};

std::mutex g_pendingMutex;
std::map<int, std::vector<PendingConnection>> g_pending;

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
    *handle = fd + 1;
    return 0;
}

void InstanceLockRelease(int handle)
{
    if (handle <= 0) return;
    {
        std::lock_guard<std::mutex> lock(g_pendingMutex);
        auto it = g_pending.find(handle);
        if (it != g_pending.end()) {
            for (PendingConnection& c : it->second) close(c.fd);
            g_pending.erase(it);
        }
    }
    close(handle - 1);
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

int InstanceLockPollRaise(int handle)
{
    if (handle <= 0) return 0;
    std::lock_guard<std::mutex> lock(g_pendingMutex);
    std::vector<PendingConnection>& pending = g_pending[handle];
    for (;;) {
        int fd = accept4(handle - 1, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            break;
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
    int raised = 0;
    for (size_t i = 0; i < pending.size();) {
        bool said = false;
        if (!ReadPending(pending[i], &said)) {
            i++;
            continue;
        }
        raised |= said ? 1 : 0;
        close(pending[i].fd);
        pending.erase(pending.begin() + long(i));
    }
    return raised;
}

int InstanceLockIsHeld(std::string_view name)
{
    bool busy;
    int fd = ConnectTo(name, &busy);
    if (fd < 0) return busy ? 1 : 0;
    close(fd);
    return 1;
}
