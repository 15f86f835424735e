// The atomic write as a stream (temporary beside the target, flush, rename, flush of the folder) and
// making folders.
#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "files.h"
#include "files_internal.h"

namespace {

constexpr char TEMP_MARK[] = ".tmp";
constexpr size_t TEMP_SUFFIX_LETTERS = 6;
constexpr char TEMP_LETTERS[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr int TEMP_NAME_TRIES = 64;

std::string BaseNameOf(const std::string& native)
{
    const size_t slash = native.rfind('/');
    return slash == std::string::npos ? native : native.substr(slash + 1);
}

bool IsTempLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// True when `entry` is "<base>.tmp" and six letters or digits: a temporary of a write of that target.
bool IsTemporaryOf(const std::string& entry, const std::string& base)
{
    // sizeof counts the closing null, hence the -1. For the base "a.dat" the stem is 5 + 4 = 9, so
    // a matching entry has exactly 15 characters.
    const size_t stem = base.size() + sizeof TEMP_MARK - 1;
    if (entry.size() != stem + TEMP_SUFFIX_LETTERS || entry.compare(0, base.size(), base) != 0 ||
        entry.compare(base.size(), sizeof TEMP_MARK - 1, TEMP_MARK) != 0)
        return false;
    for (size_t i = stem; i < entry.size(); i++)
        if (!IsTempLetter(entry[i])) return false;
    return true;
}

// Removes the temporaries that writes of the target left when their run was killed.
void RemoveStaleTemporaries(const std::string& folder, const std::string& base)
{
    DIR* d = opendir(folder.c_str());
    if (!d) return;
    // Names are collected first and unlinked after closedir, so the folder does not change while
    // it is being read.
    std::vector<std::string> stale;
    while (dirent* e = readdir(d))
        if (IsTemporaryOf(e->d_name, base)) stale.emplace_back(e->d_name);
    closedir(d);
    for (const std::string& name : stale) unlink((folder + "/" + name).c_str());
}

std::string TemporaryName(const std::string& target)
{
    static std::atomic<uint64_t> counter{0};
    uint8_t random[TEMP_SUFFIX_LETTERS] = {};
    // GRND_NONBLOCK returns at once when the system's random pool is not ready. The process id and
    // a counter then supply the letters; they need not be unpredictable, as O_EXCL in
    // CreateTemporary catches a name already in use.
    if (getrandom(random, sizeof random, GRND_NONBLOCK) != ssize_t(sizeof random)) {
        uint64_t mix = uint64_t(getpid()) * 0x9E3779B97F4A7C15ull + counter.fetch_add(1) * 0xBF58476D1CE4E5B9ull;
        // Each letter moves the mix seven bits further down and takes its low eight bits.
        for (uint8_t& r : random) r = uint8_t(mix >>= 7);
    }
    std::string name = target + TEMP_MARK;
    // There are 62 letters, the closing null left out: a random byte of 200 gives 200 % 62 = 14,
    // the letter 'o'.
    for (uint8_t r : random) name += TEMP_LETTERS[r % (sizeof TEMP_LETTERS - 1)];
    return name;
}

// The exclusive temporary: its descriptor, or -1 with errno set.
int CreateTemporary(AtomicWriteStream& stream)
{
    for (int attempt = 0; attempt < TEMP_NAME_TRIES; attempt++) {
        std::string name = TemporaryName(stream.target);
        // O_EXCL fails on an existing name instead of opening that file. The mode 0666 is cut by
        // the umask, which gives a new target ordinary permissions.
        int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            // The name is stored only once the file has been created, so FilesAtomicAbort cannot
            // unlink a file this stream did not make.
            stream.temporary = std::move(name);
            return fd;
        }
        // Only a name clash is worth another try; other errors, such as a missing folder, would
        // come back with each name.
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

// Whether the target exists and may be written, with its permission bits: 0 it may (or does not
// exist: *exists false), else the errno value.
int CheckTarget(const std::string& target, bool* exists, mode_t* mode)
{
    *exists = false;
    struct stat st;
    if (stat(target.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
    // A trial open that changes nothing. The rename needs write permission on the folder alone, so
    // without this a read-only target would be replaced. O_NONBLOCK keeps a pipe with no reader
    // from blocking the call.
    int fd = open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    close(fd);
    if (!S_ISREG(st.st_mode)) return EISDIR;
    *exists = true;
    *mode = st.st_mode & 07777;
    return 0;
}

// Takes the error as a value, because closing and unlinking in the abort may overwrite errno.
int FailStream(AtomicWriteStream& stream, FileError* error, int e)
{
    FilesAtomicAbort(stream);
    return FilesFail(error, e);
}

}  // namespace

// A stream dropped without a commit removes its temporary and leaves the target untouched; after a
// commit there is nothing left to undo.
AtomicWriteStream::~AtomicWriteStream() { FilesAtomicAbort(*this); }

int FilesAtomicBegin(std::string_view logical, AtomicWriteStream& stream, FileError* error)
{
    // Lets a stream be used again: an unfinished earlier write is discarded first.
    FilesAtomicAbort(stream);
    stream.target = FilesResolvePath(logical);
    stream.written = 0;
    if (int e = FilesAskHooks(FILE_OP_WRITE, stream.target)) return FailStream(stream, error, e);
    bool exists = false;
    mode_t mode = 0;
    if (int e = CheckTarget(stream.target, &exists, &mode)) return FailStream(stream, error, e);
    FilesForgetListings();
    RemoveStaleTemporaries(FilesFolderOf(stream.target), BaseNameOf(stream.target));
    if (int e = FilesAskHooks(FILE_OP_CREATE, stream.target + TEMP_MARK)) return FailStream(stream, error, e);
    stream.descriptor = CreateTemporary(stream);
    if (stream.descriptor < 0) return FailStream(stream, error, errno);
    // The rename puts the temporary's permissions in place of the target's, so an existing
    // target's bits are copied over beforehand.
    if (exists && fchmod(stream.descriptor, mode) != 0) return FailStream(stream, error, errno);
    return 0;
}

int FilesAtomicWrite(AtomicWriteStream& stream, const void* data, size_t size, FileError* error)
{
    if (stream.descriptor < 0) return FilesFail(error, EBADF);
    size_t count = size;
    // A refusing hook may still let part of the data through: with 100 bytes, a count set to 40
    // and an error returned, 40 bytes are written and the stream then fails with that error.
    // Without a refusal the full size is written, whatever the hook left in count.
    const int refused = FilesAskHooks(FILE_OP_WRITE_BYTES, stream.target, stream.written, &count);
    if (count > size) count = size;
    if (!refused) count = size;
    if (int e = FilesWriteAll(stream.descriptor, static_cast<const uint8_t*>(data), count))
        return FailStream(stream, error, e);
    stream.written += count;
    return refused ? FailStream(stream, error, refused) : 0;
}

int FilesAtomicCommit(AtomicWriteStream& stream, FileError* error)
{
    if (stream.descriptor < 0) return FilesFail(error, EBADF);
    if (int e = FilesAskHooks(FILE_OP_SYNC, stream.target)) return FailStream(stream, error, e);
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // an incomplete file.
    if (fsync(stream.descriptor) != 0) return FailStream(stream, error, errno);
    const int closed = close(stream.descriptor);
    // Cleared even if close failed, since Linux has released the number by then and a second close
    // could hit a descriptor opened elsewhere.
    stream.descriptor = -1;
    if (closed != 0) return FailStream(stream, error, errno);
    if (int e = FilesAskHooks(FILE_OP_RENAME, stream.target)) return FailStream(stream, error, e);
    if (rename(stream.temporary.c_str(), stream.target.c_str()) != 0) return FailStream(stream, error, errno);
    // The temporary's name no longer exists after the rename; clearing it leaves the destructor
    // nothing to unlink.
    stream.temporary.clear();
    FilesForgetListings();
    FilesSyncFolder(FilesFolderOf(stream.target));
    return 0;
}

// Can be called repeatedly: the descriptor and the name are reset as they are dealt with, so a
// second call does nothing.
void FilesAtomicAbort(AtomicWriteStream& stream)
{
    if (stream.descriptor >= 0) close(stream.descriptor);
    stream.descriptor = -1;
    if (!stream.temporary.empty()) {
        unlink(stream.temporary.c_str());
        stream.temporary.clear();
        FilesForgetListings();
    }
}

int FilesMakeFolder(std::string_view logical, FileError* error)
{
    const std::string native = FilesResolvePath(logical);
    if (int e = FilesAskHooks(FILE_OP_CREATE, native)) return FilesFail(error, e);
    FilesForgetListings();
    if (mkdir(native.c_str(), 0777) == 0) return 0;
    // Kept because the stat below may overwrite errno.
    const int e = errno;
    struct stat st;
    // A folder that already exists gives 1, a new one 0. Another kind of file under that name
    // stays an EEXIST failure.
    if (e == EEXIST && stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return 1;
    return FilesFail(error, e);
}
