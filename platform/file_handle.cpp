// Files opened for reading: a descriptor read at its own position, with no buffer of its own.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files.h"
#include "files_internal.h"

namespace {

// O_CLOEXEC keeps the descriptor from being inherited by programs this process starts.
int OpenForReading(const std::string& native) { return open(native.c_str(), O_RDONLY | O_CLOEXEC); }

}  // namespace

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept
{
    if (this != &other) {
        FilesClose(*this);
        // The source is left with -1, so its destructor closes nothing and the descriptor keeps a
        // single owner.
        descriptor = std::exchange(other.descriptor, -1);
    }
    return *this;
}

FileHandle::~FileHandle() { FilesClose(*this); }

FileHandle FilesOpenReadNative(const std::string& native) { return FileHandle(OpenForReading(native)); }

FileHandle FilesOpenRead(std::string_view logical) { return FilesOpenReadNative(FilesResolvePath(logical)); }

FileHandle FilesOpenRegularNative(const std::string& native)
{
    FileHandle file(OpenForReading(native));
    struct stat st;
    // Opening a folder for reading succeeds, so the type must be checked. Asking the open
    // descriptor, not the path, ensures that the file checked is the file read.
    if (file && (fstat(file.descriptor, &st) != 0 || !S_ISREG(st.st_mode))) FilesClose(file);
    return file;
}

FileHandle FilesOpenRegular(std::string_view logical, FileError* error)
{
    FileHandle file(OpenForReading(FilesResolvePath(logical)));
    if (!file) {
        FilesFail(error, errno);
        return file;
    }
    struct stat st;
    if (fstat(file.descriptor, &st) != 0) {
        // The error is recorded before the close, which could change errno.
        FilesFail(error, errno);
        FilesClose(file);
    } else if (!S_ISREG(st.st_mode)) {
        // Anything that is not a regular file is reported as EISDIR, a device as well as a folder.
        FilesFail(error, EISDIR);
        FilesClose(file);
    }
    return file;
}

int FilesReadAt(FileHandle& file, uint64_t offset, void* out, size_t count, FileError* error)
{
    // File offsets are signed. The second test subtracts instead of adding, so the check itself
    // cannot overflow.
    if (offset > uint64_t(INT64_MAX) || count > uint64_t(INT64_MAX) - offset) return FilesFail(error, EINVAL);
    uint8_t* at = static_cast<uint8_t*>(out);
    size_t got = 0;
    while (got < count) {
        ssize_t n = pread(file.descriptor, at + got, count - got, off_t(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return FilesFail(error, errno);
        // The end of the file before `count` bytes is an error: 100 bytes asked at offset 50 of a
        // 120-byte file yield 70, then 0, then EIO. The buffer may be partly filled by then.
        if (n == 0) return FilesFail(error, EIO);
        got += size_t(n);
    }
    return 0;
}

void FilesClose(FileHandle& file)
{
    if (file.descriptor >= 0) close(file.descriptor);
    file.descriptor = -1;
}

// Loops over short reads until `count` bytes or the end of the file. Reaching the end is a success
// with a smaller *got; after a failure *got still tells how many bytes arrived.
int FilesRead(FileHandle& file, void* out, size_t count, size_t* got)
{
    *got = 0;
    uint8_t* at = static_cast<uint8_t*>(out);
    while (*got < count) {
        ssize_t n = read(file.descriptor, at + *got, count - *got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        *got += size_t(n);
    }
    return 0;
}

int FilesReadExact(FileHandle& file, void* out, size_t count)
{
    size_t got = 0;
    return FilesRead(file, out, count, &got) == 0 && got == count ? 0 : -1;
}

int FilesReadByte(FileHandle& file)
{
    uint8_t byte = 0;
    // Bytes come back as 0 to 255, so -1 stays distinct; it stands for both the end of the file
    // and a read error.
    return FilesReadExact(file, &byte, 1) == 0 ? byte : -1;
}

int FilesSeek(FileHandle& file, uint64_t position)
{
    // A larger position would turn negative in the cast to off_t.
    if (position > uint64_t(INT64_MAX)) return -1;
    return lseek(file.descriptor, off_t(position), SEEK_SET) < 0 ? -1 : 0;
}

int64_t FilesTell(const FileHandle& file)
{
    off_t at = lseek(file.descriptor, 0, SEEK_CUR);
    return at < 0 ? -1 : int64_t(at);
}

int64_t FilesSize(const FileHandle& file)
{
    struct stat st;
    return fstat(file.descriptor, &st) != 0 ? -1 : int64_t(st.st_size);
}
