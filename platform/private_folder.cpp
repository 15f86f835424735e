/*
 * Makes, checks and removes folders, and creates, reads, copies and deletes files, straight
 * through POSIX calls whose open flags keep links and existing files out. A copy is a full read
 * into memory and then a create, so it keeps the rules of both.
 */
#include "private_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace {

bool RunsPrograms(const std::string& folder)
{
    // A file system that cannot be queried counts as one that does not run programs.
    struct statvfs fs;
    return statvfs(folder.c_str(), &fs) == 0 && (fs.f_flag & ST_NOEXEC) == 0;
}

RunsProgramsQuery g_runsPrograms = RunsPrograms;

bool IsFolder(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string WithSlash(std::string folder)
{
    // back() needs a text that is not empty; the caller passes only paths starting with '/'.
    // "/tmp" becomes "/tmp/", and "/" stays.
    if (folder.back() != '/') folder += '/';
    return folder;
}

int WriteAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        // write may take fewer bytes than asked, so the loop goes on from where it stopped; a
        // signal before any byte only repeats the call.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return -1;
        data += n;
        size -= size_t(n);
    }
    return 0;
}

}  // namespace

void PrivateFolderSetRunsProgramsQuery(RunsProgramsQuery query) { g_runsPrograms = query ? query : RunsPrograms; }

int PrivateFolderMake(const std::string& prefix, std::string* folder)
{
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    const char* tmp = std::getenv("TMPDIR");
    for (const char* candidate : {xdg, tmp, "/tmp"}) {
        if (!candidate || candidate[0] != '/' || !IsFolder(candidate) || !g_runsPrograms(candidate)) continue;
        std::string pattern = WithSlash(candidate) + prefix + "XXXXXX";
        // mkdtemp puts the random name over the six X in place, so `pattern` then holds the real
        // path. A failure moves on to the next candidate.
        if (!mkdtemp(pattern.data())) continue;  // mkdtemp makes it with mode 0700
        *folder = pattern + "/";
        return 0;
    }
    return -1;
}

bool PrivateFolderIsOwn(const std::string& folder)
{
    struct stat st;
    // With a slash at the end lstat would follow a link, so the slashes go first; "/" itself is
    // kept.
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // The mask takes in the set-id and sticky bits, so 02700 fails as 0755 does.
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 07777) == 0700;
}

int PrivateFolderRemove(const std::string& folder) { return rmdir(folder.c_str()) == 0 ? 0 : -1; }

int PrivateFileCreate(const std::string& path, const void* data, size_t size, unsigned mode)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_t(mode));
    if (fd < 0) return -1;
    int failed = WriteAll(fd, static_cast<const uint8_t*>(data), size);
    if (close(fd) != 0) failed = -1;
    // Reached only after O_EXCL made the file here, so a file that was there before is never
    // removed.
    if (failed) unlink(path.c_str());
    return failed;
}

int PrivateFileRead(const std::string& path, size_t limit, std::vector<uint8_t>& out)
{
    out.clear();
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    // Asks the open descriptor, not the path, so the answer is about the very file that is read.
    int failed = fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ? -1 : 0;
    uint8_t buffer[65536];
    while (!failed && out.size() < limit) {
        // With a limit of 100000 the first read asks for 65536 bytes and a second for at most
        // 34464. A longer file is cut there and still gives 0.
        size_t want = std::min(sizeof buffer, limit - out.size());
        ssize_t n = read(fd, buffer, want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failed = -1;
        if (n <= 0) break;
        out.insert(out.end(), buffer, buffer + n);
    }
    close(fd);
    return failed;
}

int PrivateFileCopy(const std::string& from, const std::string& to, unsigned mode)
{
    std::vector<uint8_t> bytes;
    if (PrivateFileRead(from, SIZE_MAX, bytes) != 0) return -1;
    return PrivateFileCreate(to, bytes.data(), bytes.size(), mode);
}

int PrivateFileDelete(const std::string& path) { return unlink(path.c_str()) == 0 ? 0 : -1; }
