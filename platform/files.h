// Files. The engine names files by logical paths: Shift-JIS bytes with '\' (or '/') separators, relative to
// the current folder or absolute from the root. The resolver turns one into a native path: each component
// is matched exactly first, then without regard to ASCII case (the first of several in case-folded sorted
// order wins), then as raw bytes; a component that matches nothing keeps its UTF-8 form, so new files are
// created with UTF-8 names. Empty and "." components are skipped. A logical path that starts with the
// registered base folder maps onto the native base folder unchanged. Folder listings used for the matching
// are kept while a folder's modification time stays the same and dropped on every write made through this
// module; every function here may be called from several threads at once.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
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

// Opens a logical path with an fopen mode; the descriptor is close-on-exec. NULL on failure.
std::FILE* FilesOpen(std::string_view logical, const char* mode);
std::FILE* FilesOpenNative(const std::string& native, const char* mode);
// Opens a native path for reading when it names a regular file (not a folder or a device). NULL otherwise.
std::FILE* FilesOpenRegularNative(const std::string& native);
// Reads a whole file. 0, or -1 when it cannot be opened or read.
int FilesReadWhole(std::string_view logical, std::vector<uint8_t>& out);
int FilesReadWholeNative(const std::string& native, std::vector<uint8_t>& out);
// Writes a whole file so that a crash or a full disk never loses what was there: a temporary file in the
// same folder, flushed, renamed over the target, then the folder flushed. 0 or -1.
int FilesWriteAtomic(std::string_view logical, const void* data, size_t size);
// Creates a new empty file; it must not exist. 0 created, 1 it exists already, -1 any other failure.
int FilesCreateExclusive(std::string_view logical);
// Deletes a file. 0 or -1.
int FilesDelete(std::string_view logical);
bool FilesExists(std::string_view logical);

// One name in a folder listing: the logical (CP932) form of the name and whether it is a folder.
struct FolderEntry {
    std::string name;
    bool isFolder = false;
};
// The names in a logical folder, "." and ".." left out, sorted with ASCII letters folded (equal folded
// names in byte order), so every run sees the same order. 0, or -1 when the folder cannot be read.
int FilesListFolder(std::string_view logical, std::vector<FolderEntry>& out);
// Changes the current folder to a native path. 0 or -1.
int FilesSetCurrentFolder(const std::string& native);

// Test seam: a hook asked before every operation that creates, writes or deletes a file. It answers 0 to
// let the operation run, or nonzero to make it fail as a refused permission would.
enum FileOperation { FILE_OP_CREATE = 1, FILE_OP_WRITE = 2, FILE_OP_DELETE = 3 };
using FileFailureHook = int (*)(FileOperation op, const std::string& nativePath);
void FilesSetFailureHook(FileFailureHook hook);
