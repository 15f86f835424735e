// Files. The engine names files by logical paths: Shift-JIS bytes with '\' (or '/') separators, relative to
// the current folder or absolute from the root. The resolver turns one into a native path: each component
// is matched exactly first, then without regard to ASCII case (the first of several in case-folded sorted
// order wins), then as raw bytes; a component that matches nothing keeps its UTF-8 form, so new files are
// created with UTF-8 names. Empty and "." components are skipped. A logical path that starts with the
// registered base folder maps onto the native base folder unchanged. Folder listings used for the matching
// are kept while a folder's modification time stays the same and dropped on every write made through this
// module; every function here may be called from several threads at once.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Registers the pair (logical base folder, native base folder); both end in their separator.
void FilesSetBaseFolder(std::string_view logical, std::string_view native);
// The native path of a logical one.
std::string FilesResolvePath(std::string_view logical);
// The native path of a logical path taken relative to a native folder: only `logicalRest` is resolved, so
// the folder keeps its own letter case.
std::string FilesResolvePathIn(const std::string& nativeFolder, std::string_view logicalRest);
// The logical form of a native path: UTF-8 to CP932, '/' to '\'. Nothing is lower-cased.
std::string FilesLogicalFromNative(std::string_view native);

// An open file, read through the functions below: a close-on-exec descriptor, or -1 when nothing is
// open. The handle owns the descriptor and closes it when it goes; it moves but is not copied.
struct FileHandle {
    int descriptor = -1;

    FileHandle() = default;
    explicit FileHandle(int fd) : descriptor(fd) {}
    FileHandle(FileHandle&& other) noexcept : descriptor(std::exchange(other.descriptor, -1)) {}
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle();
    explicit operator bool() const { return descriptor >= 0; }
};

// A failed file call: the operating system's error number, the number the Windows C runtime gives the
// same error (the numbering of the games' error texts: FilesRuntimeErrno), and the system's own text for
// it in the C locale (ASCII).
struct FileError {
    int nativeErrno = 0;
    int runtimeErrno = 0;
    bool hasRuntimeNumber = false;  // false: the error has no counterpart there; runtimeErrno is native
    std::string text;
};
// The error of a native errno value.
FileError FilesErrorOf(int nativeErrno);
// The Windows C runtime's number of a native errno value: equal from 1 to 34 but 15 and 26; EDEADLK 36,
// ENAMETOOLONG 38, ENOLCK 39, ENOSYS 40, ENOTEMPTY 41, EILSEQ 42; a file in use (ETXTBSY) is EACCES 13 and a
// full quota (EDQUOT) ENOSPC 28, as that runtime reports them. -1 for an error without counterpart.
int FilesRuntimeErrno(int nativeErrno);

// Opens a logical or a native path for reading. A folder opens too (its reads fail). Closed on failure.
FileHandle FilesOpenRead(std::string_view logical);
FileHandle FilesOpenReadNative(const std::string& native);
// Opens a native path for reading when it names a regular file (not a folder or a device). Closed otherwise.
FileHandle FilesOpenRegularNative(const std::string& native);
// Opens a logical path for reading when it names a regular file; closed otherwise, with the reason in
// *error when one is given (ENOENT for a missing file, EISDIR for a folder or a device).
FileHandle FilesOpenRegular(std::string_view logical, FileError* error = nullptr);
void FilesClose(FileHandle& file);
// Exactly `count` bytes at `offset`, leaving the position alone. 0, or -1 on a short read (EIO in *error)
// or an error.
int FilesReadAt(FileHandle& file, uint64_t offset, void* out, size_t count, FileError* error = nullptr);
// Reads up to `count` bytes at the current position; `*got` is how many came. 0 when the read stopped at
// `count` or at the end of the file, -1 on a read error (`*got` still counts the bytes before it).
int FilesRead(FileHandle& file, void* out, size_t count, size_t* got);
// Exactly `count` bytes. 0, or -1 on a short read or an error.
int FilesReadExact(FileHandle& file, void* out, size_t count);
// One byte, or -1 at the end or on an error.
int FilesReadByte(FileHandle& file);
// Moves to a position from the start (it may lie past the end). 0 or -1.
int FilesSeek(FileHandle& file, uint64_t position);
// The position from the start, or -1.
int64_t FilesTell(const FileHandle& file);
// The size of the open file, or -1.
int64_t FilesSize(const FileHandle& file);

// Reads a whole file. 0, or -1 when it cannot be opened or read.
int FilesReadWhole(std::string_view logical, std::vector<uint8_t>& out);
int FilesReadWholeNative(const std::string& native, std::vector<uint8_t>& out);
// Writes a whole file so that a crash or a full disk never loses what was there: a temporary file in the
// same folder, flushed, renamed over the target, then the folder flushed. 0 or -1.
int FilesWriteAtomic(std::string_view logical, const void* data, size_t size);
// The same write as a stream, for a file too large to build in memory first: FilesAtomicBegin creates
// an exclusive temporary beside the target, named "<target's name>.tmp" and six letters or digits (so never
// ending in the target's extension), and first removes every such temporary a killed run left beside it;
// FilesAtomicWrite appends to it; FilesAtomicCommit flushes it, renames it over the target and flushes the
// folder; FilesAtomicAbort (and the stream's end, when it was not committed) removes it. The target is the
// file the resolver finds, under its name on disk; a new file takes the name as given. An existing target
// that cannot be opened for writing is refused (EACCES or the system's reason) before anything is made.
// The replacement keeps the old file's permission bits; a new file gets 0666 less the umask. Each call
// answers 0 or -1 with the reason in *error; after a failure the stream is aborted and the target, the
// folder and every other file are as they were.
struct AtomicWriteStream {
    int descriptor = -1;
    std::string target;     // native path of the file replaced
    std::string temporary;  // native path of the temporary, empty when none exists
    uint64_t written = 0;   // bytes in the temporary

    AtomicWriteStream() = default;
    AtomicWriteStream(const AtomicWriteStream&) = delete;
    AtomicWriteStream& operator=(const AtomicWriteStream&) = delete;
    ~AtomicWriteStream();
};
int FilesAtomicBegin(std::string_view logical, AtomicWriteStream& stream, FileError* error = nullptr);
int FilesAtomicWrite(AtomicWriteStream& stream, const void* data, size_t size, FileError* error = nullptr);
int FilesAtomicCommit(AtomicWriteStream& stream, FileError* error = nullptr);
void FilesAtomicAbort(AtomicWriteStream& stream);
// Writes a whole file at a native path so that whoever finds the file finds it whole: a temporary in the
// same folder, renamed over the target. Nothing is flushed to the disk; for the files a run hands to
// another program (captures, reports, logs). 0 or -1.
int FilesWriteWholeNative(const std::string& native, const void* data, size_t size);

// Makes a folder (0777 less the umask); its parent must exist. 0 made, 1 a folder of that name exists
// already, -1 any other failure with the reason in *error.
int FilesMakeFolder(std::string_view logical, FileError* error = nullptr);

// Creates a new empty file; it must not exist. 0 created, 1 it exists already, -1 any other failure.
int FilesCreateExclusive(std::string_view logical);
// Deletes a file. 0 or -1.
int FilesDelete(std::string_view logical);
bool FilesExists(std::string_view logical);

// Removes a folder when it is empty (asks FILE_OP_DELETE). 0, or -1 with the reason in *error.
int FilesRemoveFolder(std::string_view logical, FileError* error = nullptr);
// What a path names: FILE_KIND_NONE nothing, FILE_KIND_FOLDER a folder, FILE_KIND_FILE anything else (a
// symbolic link counts as what it points to); *size the file's size in bytes, 0 for the other kinds.
enum FileKind { FILE_KIND_NONE = 0, FILE_KIND_FILE = 1, FILE_KIND_FOLDER = 2 };
FileKind FilesKindOf(std::string_view logical, uint64_t* size = nullptr);
// Copies a regular file over the atomic write stream: the destination is replaced whole or left as it
// was. A new copy takes the source's permission bits less the umask; a replaced file keeps its own. A copy
// onto the source itself (the same file reached under another name or letter case) is refused with
// EINVAL and changes nothing. 0, or -1 with the reason in *error.
int FilesCopy(std::string_view fromLogical, std::string_view toLogical, FileError* error = nullptr);

// What lstat finds at a name of a listing.
enum FolderEntryKind { ENTRY_FILE = 0, ENTRY_FOLDER = 1, ENTRY_LINK = 2, ENTRY_OTHER = 3 };
// One name in a folder listing: the logical (CP932) form of the name (characters CP932 lacks replaced),
// whether stat finds a folder or a regular file (a link is followed), what lstat finds, the size stat
// gives, and whether the CP932 form leads back to the same native name.
struct FolderEntry {
    std::string name;
    bool isFolder = false;
    bool isRegular = false;
    FolderEntryKind kind = ENTRY_OTHER;
    uint64_t size = 0;
    bool exactName = true;
};
// The names in a logical folder, "." and ".." left out, sorted with ASCII letters folded (equal folded
// names in byte order), so every run sees the same order. 0, or -1 when the folder cannot be read.
int FilesListFolder(std::string_view logical, std::vector<FolderEntry>& out);
// Changes the current folder to a native path. 0 or -1.
int FilesSetCurrentFolder(const std::string& native);
// True when a native path names a regular file the user may execute.
bool FilesIsExecutable(const std::string& native);
// The current folder as a native path, ending in '/'; empty when it cannot be read.
std::string FilesCurrentFolder();
// The nearest existing folder at or above a native path ("/" at worst); empty for a relative path.
std::string FilesNearestFolder(const std::string& native);
// The free space of the file system that holds the nearest existing folder of a native path, in KB (bytes
// available to the user / 1024); 0 when it cannot be asked.
uint64_t FilesFreeSpaceKb(const std::string& native);
// True when the nearest existing folder of a native path lies on a file system not mounted read-only.
bool FilesOnWritableFileSystem(const std::string& native);

// Test seam: a hook asked before every operation that creates, writes or deletes a file. It answers 0 to
// let the operation run, or nonzero to make it fail as a refused permission would.
// FilesMakeFolder and the write stream's temporary ask FILE_OP_CREATE, FilesAtomicBegin FILE_OP_WRITE for
// the target; a refusal fails with EACCES.
enum FileOperation {
    FILE_OP_CREATE = 1,
    FILE_OP_WRITE = 2,
    FILE_OP_DELETE = 3,
    FILE_OP_WRITE_BYTES = 4,  // one FilesAtomicWrite (fault hook only)
    FILE_OP_SYNC = 5,         // FilesAtomicCommit's flush of the temporary (fault hook only)
    FILE_OP_RENAME = 6,       // FilesAtomicCommit's rename over the target (fault hook only)
    FILE_OP_READ_BYTES = 7,   // one FilesReadChunk (fault hook only, files_base.h)
};
using FileFailureHook = int (*)(FileOperation op, const std::string& nativePath);
void FilesSetFailureHook(FileFailureHook hook);
// The fault hook, asked after the failure hook by the calls that ask it and by every step of the write
// stream: before each FilesAtomicWrite (FILE_OP_WRITE_BYTES, `position` the bytes the temporary holds, and
// *count the bytes about to be written, which the hook may lower: those are written, then the call fails),
// before the flush (FILE_OP_SYNC) and before the rename (FILE_OP_RENAME); `count` is NULL but for writes.
// It answers 0 to let the step run, or the errno value to fail it with.
using FileFaultHook = int (*)(FileOperation op, const std::string& nativePath, uint64_t position, size_t* count);
void FilesSetFaultHook(FileFaultHook hook);
