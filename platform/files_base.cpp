// Files below a base folder reached with openat and O_NOFOLLOW, and the transfers of a copy.
#include "files_base.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "files_internal.h"

namespace {

// Unlike SplitLogical this keeps empty parts: "a//b" gives "a", "", "b", and "a/" gives "a", "".
// FilesIsPlainRelative depends on seeing them to refuse such paths.
std::vector<std::string> Components(const std::string& rel)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= rel.size()) {
        size_t slash = rel.find('/', start);
        if (slash == std::string::npos) slash = rel.size();
        parts.push_back(rel.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

// The folder holding rel's last component, opened from the base without following links, and that name.
FileHandle OpenParent(const FileHandle& base, const std::string& rel, std::string& name)
{
    // errno is set by hand because callers report a closed handle through errno, as they do for a
    // failed openat.
    if (!base || !FilesIsPlainRelative(rel)) {
        errno = EINVAL;
        return FileHandle();
    }
    std::vector<std::string> parts = Components(rel);
    name = parts.back();
    // A duplicate, because the handle closes its descriptor when it is replaced or goes out of
    // scope, and the caller's base must stay open.
    FileHandle folder(dup(base.descriptor));
    // One component per openat, as O_NOFOLLOW checks only the last name of the path it is given.
    // For "a/b/c" this opens "a", then "b" inside it, and returns "b" with the name "c". The first
    // failure ends the loop with a closed handle.
    for (size_t i = 0; i + 1 < parts.size() && folder; i++)
        folder = FileHandle(openat(folder.descriptor, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    return folder;
}

// The path the hooks are told: the base's folder and the relative path.
std::string HookPath(const FileHandle& base, const std::string& rel)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", base.descriptor);
    char target[4096];
    ssize_t n = readlink(link, target, sizeof target - 1);
    // readlink adds no terminator, so the string is built from the returned length.
    std::string folder = n > 0 ? std::string(target, size_t(n)) : std::string();
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder + rel;
}

}  // namespace

// The precondition for walking by descriptor: relative, with no empty, "." or ".." part, so the
// walk can only go downwards.
bool FilesIsPlainRelative(const std::string& rel)
{
    if (rel.empty() || rel[0] == '/') return false;
    for (const std::string& part : Components(rel))
        if (part.empty() || part == "." || part == "..") return false;
    // A NUL byte would cut the name short at c_str(), and the file opened would not be the one
    // checked.
    return rel.find('\0') == std::string::npos;
}

// `nativeBase` must end in '/'. With "/g" the remainder would begin with '/' and be refused. On -1
// `rel` may hold the refused text.
int FilesRelativeBelow(const std::string& nativeBase, std::string_view logicalRest, std::string& rel)
{
    rel.clear();
    std::string full = FilesResolvePathIn(nativeBase, logicalRest);
    // An empty remainder names the base itself and is refused. The prefix test alone does not stop
    // "..": "/g/../x" does begin with "/g/", and it is the check of "../x" at the end that turns
    // it away.
    if (full.size() <= nativeBase.size() || full.compare(0, nativeBase.size(), nativeBase) != 0) return -1;
    rel = full.substr(nativeBase.size());
    while (!rel.empty() && rel.back() == '/') rel.pop_back();
    return FilesIsPlainRelative(rel) ? 0 : -1;
}

FileHandle FilesOpenBase(const std::string& nativeFolder)
{
    // Without O_NOFOLLOW, so the base itself may be reached through a link; only what lies below
    // it may not.
    return FileHandle(open(nativeFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

int FilesBaseMakeFolder(const FileHandle& base, const std::string& rel, FileError* error)
{
    std::string name;
    FileHandle parent = OpenParent(base, rel, name);
    if (!parent) return FilesFail(error, errno);
    if (int e = FilesAskHooks(FILE_OP_CREATE, HookPath(base, rel))) return FilesFail(error, e);
    FilesForgetListings();
    if (mkdirat(parent.descriptor, name.c_str(), 0777) == 0) return 0;
    // Saved at once, because the fstatat below may overwrite errno.
    const int e = errno;
    struct stat st;
    // 1 is returned only for a real folder. A file or a link of that name, even a link to a
    // folder, is reported as EEXIST.
    if (e == EEXIST && fstatat(parent.descriptor, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
        return 1;
    return FilesFail(error, e);
}

FileHandle FilesBaseOpenWrite(const FileHandle& base, const std::string& rel, unsigned mode, bool replace,
                              const FileHandle* notSame, FileError* error)
{
    std::string name;
    FileHandle parent = OpenParent(base, rel, name);
    if (!parent) {
        FilesFail(error, errno);
        return FileHandle();
    }
    if (int e = FilesAskHooks(FILE_OP_WRITE, HookPath(base, rel))) {
        FilesFail(error, e);
        return FileHandle();
    }
    FilesForgetListings();
    // O_TRUNC is left out on purpose: the file must keep its content until the checks below have
    // passed. With `replace` false, an existing name fails through O_EXCL.
    const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (replace ? 0 : O_EXCL);
    // `mode` takes effect, less the umask, only when the file is created; a replaced file keeps
    // its own bits.
    FileHandle file(openat(parent.descriptor, name.c_str(), flags, mode & 07777));
    struct stat st;
    if (!file || fstat(file.descriptor, &st) != 0) {
        FilesFail(error, errno);
        return FileHandle();
    }
    // Must come before the truncation. When the destination is the source under another name,
    // emptying it would destroy the data about to be copied.
    if (!S_ISREG(st.st_mode) || (notSame && FilesSameFile(*notSame, file))) {
        // A regular file gets here only by being the same file, hence EINVAL; other types are
        // reported as EISDIR.
        FilesFail(error, S_ISREG(st.st_mode) ? EINVAL : EISDIR);
        return FileHandle();
    }
    if (ftruncate(file.descriptor, 0) != 0) {
        FilesFail(error, errno);
        return FileHandle();
    }
    return file;
}

int FilesBaseDeleteFile(const FileHandle& base, const std::string& rel)
{
    std::string name;
    FileHandle parent = OpenParent(base, rel, name);
    struct stat st;
    // The type is read without following a link, so a link is deleted as a link. Folders are
    // turned away before the hook is asked.
    if (!parent || fstatat(parent.descriptor, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(st.st_mode))
        return -1;
    if (FilesAskHooks(FILE_OP_DELETE, HookPath(base, rel))) return -1;
    FilesForgetListings();
    return unlinkat(parent.descriptor, name.c_str(), 0) == 0 ? 0 : -1;
}

int FilesBaseRemoveFolder(const FileHandle& base, const std::string& rel)
{
    std::string name;
    FileHandle parent = OpenParent(base, rel, name);
    struct stat st;
    if (!parent || fstatat(parent.descriptor, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode))
        return -1;
    if (FilesAskHooks(FILE_OP_DELETE, HookPath(base, rel))) return -1;
    FilesForgetListings();
    // AT_REMOVEDIR makes unlinkat act as rmdir, which fails when the folder is not empty.
    return unlinkat(parent.descriptor, name.c_str(), AT_REMOVEDIR) == 0 ? 0 : -1;
}

// Returns a FolderEntryKind value, or -1 when the name is missing or a folder on the way is a
// link. The last component is not followed, so a link there gives ENTRY_LINK.
int FilesBaseKindOf(const FileHandle& base, const std::string& rel)
{
    std::string name;
    FileHandle parent = OpenParent(base, rel, name);
    struct stat st;
    if (!parent || fstatat(parent.descriptor, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return -1;
    if (S_ISLNK(st.st_mode)) return ENTRY_LINK;
    if (S_ISDIR(st.st_mode)) return ENTRY_FOLDER;
    return S_ISREG(st.st_mode) ? ENTRY_FILE : ENTRY_OTHER;
}

// All or nothing in its result, though not in `out`: bytes may have arrived before a -1. pread
// takes its own offset, so the file position is neither used nor moved.
int FilesReadChunk(const FileHandle& file, uint64_t position, void* out, size_t count, const std::string& hookPath)
{
    size_t allowed = count;
    const int refused = FilesAskHooks(FILE_OP_READ_BYTES, hookPath, position, &allowed);
    // A hook may lower the count but not raise it, which would run past the buffer.
    if (allowed > count) allowed = count;
    uint8_t* bytes = static_cast<uint8_t*>(out);
    size_t done = 0;
    while (done < allowed) {
        ssize_t n = pread(file.descriptor, bytes + done, allowed - done, off_t(position + done));
        if (n < 0 && errno == EINTR) continue;
        // 0 is the end of the file, which counts as a failure since exactly `count` bytes were
        // asked for.
        if (n <= 0) return -1;
        done += size_t(n);
    }
    // With `count` 100, a hook that lowers it to 40 lets 40 bytes through, and the call then fails
    // even if the hook answered 0.
    return refused || done < count ? -1 : 0;
}

int FilesWriteChunk(const FileHandle& file, uint64_t position, const void* data, size_t count,
                    const std::string& hookPath)
{
    size_t allowed = count;
    // The answer is kept and not acted on until the allowed bytes are written, so a test can leave
    // a partly written file behind, as a full disk would.
    const int refused = FilesAskHooks(FILE_OP_WRITE_BYTES, hookPath, position, &allowed);
    if (allowed > count) allowed = count;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    size_t done = 0;
    while (done < allowed) {
        // After a short write the offset moves along with the buffer: at position 4096 with 10
        // bytes done, the next write goes to 4106.
        ssize_t n = pwrite(file.descriptor, bytes + done, allowed - done, off_t(position + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return -1;
        done += size_t(n);
    }
    return refused || done < count ? -1 : 0;
}

int FilesGetStamp(const FileHandle& file, FileStamp* stamp)
{
    struct stat st;
    if (fstat(file.descriptor, &st) != 0) return -1;
    *stamp = {int64_t(st.st_atim.tv_sec), int64_t(st.st_atim.tv_nsec), int64_t(st.st_mtim.tv_sec),
              int64_t(st.st_mtim.tv_nsec), unsigned(st.st_mode & 07777)};
    return 0;
}

// Call it after the last write, since writing sets the modification time anew. If the times cannot
// be set, the mode is left alone.
int FilesApplyStamp(const FileHandle& file, const FileStamp& stamp)
{
    struct timespec times[2];
    times[0].tv_sec = time_t(stamp.accessSec);
    times[0].tv_nsec = long(stamp.accessNsec);
    times[1].tv_sec = time_t(stamp.modifySec);
    times[1].tv_nsec = long(stamp.modifyNsec);
    if (futimens(file.descriptor, times) != 0) return -1;
    // fchmod ignores the umask, so it is taken off by hand. Mode 04555 loses the set-user-ID bit
    // to give 0555, gains owner write to give 0755, and stays 0755 under a umask of 022.
    const mode_t mode = mode_t((stamp.mode & 0777) | S_IWUSR) & ~mode_t(FilesCurrentUmask());
    return fchmod(file.descriptor, mode) == 0 ? 0 : -1;
}

int FilesSetMode(const FileHandle& file, unsigned mode)
{
    // Keeps the set-ID and sticky bits and adds no owner write, unlike FilesApplyStamp: 02775
    // under a umask of 022 becomes 02755.
    return fchmod(file.descriptor, mode_t(mode & 07777) & ~mode_t(FilesCurrentUmask())) == 0 ? 0 : -1;
}

// Device and inode together identify a file whatever name it was opened by, so hard links and
// other spellings compare equal. False also when either descriptor cannot be queried.
bool FilesSameFile(const FileHandle& a, const FileHandle& b)
{
    struct stat sa, sb;
    if (fstat(a.descriptor, &sa) != 0 || fstat(b.descriptor, &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}
