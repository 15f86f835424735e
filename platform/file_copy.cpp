// Copying a file through the atomic write stream, removing empty folders and asking what a path names.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>

#include "files.h"
#include "files_internal.h"

namespace {

constexpr size_t COPY_CHUNK_BYTES = 64 * 1024;

}  // namespace

// Read from /proc: umask() would change it for a moment under other threads.
unsigned FilesCurrentUmask()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    // For "Umask:" followed by a tab and 0022, substr(6) leaves the tab and the digits; stoul
    // skips the tab and reads them as octal, giving 022.
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0) return unsigned(std::stoul(line.substr(6), nullptr, 8)) & 0777;
    // The common default, used when the file cannot be read or has no such line.
    return 022;
}

int FilesRemoveFolder(std::string_view logical, FileError* error)
{
    const std::string native = FilesResolvePath(logical);
    if (int e = FilesAskHooks(FILE_OP_DELETE, native)) return FilesFail(error, e);
    FilesForgetListings();
    // rmdir refuses a folder that still has entries, so no contents are lost here.
    return rmdir(native.c_str()) == 0 ? 0 : FilesFail(error, errno);
}

FileKind FilesKindOf(std::string_view logical, uint64_t* size)
{
    if (size) *size = 0;
    struct stat st;
    if (stat(FilesResolvePath(logical).c_str(), &st) != 0) return FILE_KIND_NONE;
    // Whatever exists and is not a folder is reported as a file, devices and pipes included. The
    // size stays 0 for a folder or a missing path.
    if (S_ISDIR(st.st_mode)) return FILE_KIND_FOLDER;
    if (size) *size = uint64_t(st.st_size);
    return FILE_KIND_FILE;
}

int FilesCopy(std::string_view fromLogical, std::string_view toLogical, FileError* error)
{
    FileHandle from = FilesOpenRegular(fromLogical, error);
    if (!from) return -1;
    struct stat source, target;
    if (fstat(from.descriptor, &source) != 0) return FilesFail(error, errno);
    const std::string toNative = FilesResolvePath(toLogical);
    const bool replacing = stat(toNative.c_str(), &target) == 0;
    // Device and inode together identify a file, so a copy onto itself is refused even through a
    // link or another spelling of the path.
    if (replacing && target.st_dev == source.st_dev && target.st_ino == source.st_ino)
        return FilesFail(error, EINVAL);
    AtomicWriteStream stream;
    if (FilesAtomicBegin(toLogical, stream, error) != 0) return -1;
    // A new file takes the source's permissions less the umask, applied by hand because fchmod
    // ignores it: 0777 under 022 becomes 0755. When replacing, FilesAtomicBegin has already set
    // the target's own bits.
    if (!replacing && fchmod(stream.descriptor, (source.st_mode & 07777) & ~mode_t(FilesCurrentUmask())) != 0) {
        const int e = errno;
        FilesAtomicAbort(stream);
        return FilesFail(error, e);
    }
    std::vector<uint8_t> chunk(COPY_CHUNK_BYTES);
    for (;;) {
        size_t got = 0;
        if (FilesRead(from, chunk.data(), chunk.size(), &got) != 0) {
            // The target is replaced only by the commit, so a read that fails halfway leaves it as
            // it was.
            FilesAtomicAbort(stream);
            return FilesFail(error, EIO);
        }
        if (got == 0) break;
        // No abort is needed here, as a failing FilesAtomicWrite has already ended the stream.
        if (FilesAtomicWrite(stream, chunk.data(), got, error) != 0) return -1;
    }
    return FilesAtomicCommit(stream, error);
}
