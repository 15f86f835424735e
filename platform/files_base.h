// Files below a base folder, never outside it: a relative native path ('/' separators, no empty, "." or
// ".." component, not absolute) is reached from the base one component at a time with openat and
// O_NOFOLLOW, so a symbolic link on the way or at the end refuses the operation. The base folder itself is
// opened as its path names it. Also the transfers of a copy (exact reads and writes that the fault hook can
// shorten), the copy of times and permission bits, and the same-file test.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "files.h"

// True for a relative path as this module takes it.
bool FilesIsPlainRelative(const std::string& rel);
// The relative native path of a logical path below a native base folder (ending in '/'): the rest is
// resolved as FilesResolvePathIn does. 0, or -1 when the rest is not a plain relative path.
int FilesRelativeBelow(const std::string& nativeBase, std::string_view logicalRest, std::string& rel);
// Opens a native folder as a base. Closed on failure.
FileHandle FilesOpenBase(const std::string& nativeFolder);
// Makes the folder rel below the base (0777 less the umask; its parent must exist). 0 made, 1 a real
// folder is there already, -1 any other failure (a link in its place included). Asks FILE_OP_CREATE.
int FilesBaseMakeFolder(const FileHandle& base, const std::string& rel, FileError* error = nullptr);
// Opens rel below the base for writing: a missing file is created with `mode` less the umask. Anything
// already there (a file, a folder, a link) fails with EEXIST and is left as it is, unless `replace` is set:
// then an existing regular file is truncated, unless it is the file `notSame` has open (the same device and
// inode), which fails with EINVAL and changes nothing. Asks FILE_OP_WRITE. Closed on failure.
FileHandle FilesBaseOpenWrite(const FileHandle& base, const std::string& rel, unsigned mode, bool replace,
                              const FileHandle* notSame, FileError* error = nullptr);
// Deletes the file (not a folder) rel below the base. Asks FILE_OP_DELETE. 0 or -1.
int FilesBaseDeleteFile(const FileHandle& base, const std::string& rel);
// Removes the folder rel below the base when it is empty. Asks FILE_OP_DELETE. 0 or -1.
int FilesBaseRemoveFolder(const FileHandle& base, const std::string& rel);
// What lstat finds at rel below the base: ENTRY_FILE, ENTRY_FOLDER, ENTRY_LINK or ENTRY_OTHER; -1 nothing
// (or a link on the way).
int FilesBaseKindOf(const FileHandle& base, const std::string& rel);

// Exactly `count` bytes at the position; `hookPath` names the file to the fault hook, which may lower the
// count (FILE_OP_READ_BYTES, FILE_OP_WRITE_BYTES): those bytes move, then the call fails. 0, or -1 on a short
// transfer (the end of the file, a full disk) or an error.
int FilesReadChunk(const FileHandle& file, uint64_t position, void* out, size_t count, const std::string& hookPath);
int FilesWriteChunk(const FileHandle& file, uint64_t position, const void* data, size_t count,
                    const std::string& hookPath);
// The access and modification times and the permission bits of an open file, taken before it is read (a
// read moves the access time).
struct FileStamp {
    int64_t accessSec = 0, accessNsec = 0, modifySec = 0, modifyNsec = 0;
    unsigned mode = 0;
};
int FilesGetStamp(const FileHandle& file, FileStamp* stamp);
// Gives a file the stamp's times and its permission bits with the owner's write bit, less the umask. 0 or -1.
int FilesApplyStamp(const FileHandle& file, const FileStamp& stamp);
// Sets the open file's permission bits (less the umask). 0 or -1.
int FilesSetMode(const FileHandle& file, unsigned mode);
// True when both handles have the same file open.
bool FilesSameFile(const FileHandle& a, const FileHandle& b);
