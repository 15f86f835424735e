// Shared between the files module's own files.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "files.h"

// The failure hook's answer for an operation on a native path: 0 go on, else EACCES; then the fault
// hook's (`count` as FileFaultHook takes it).
int FilesAskHooks(FileOperation op, const std::string& native, uint64_t position = 0, size_t* count = nullptr);
// Drops the cached folder listings: every write through this module calls it.
void FilesForgetListings();
// The folder part of a native path ("." for a bare name, "/" for the root).
std::string FilesFolderOf(const std::string& native);
// Writes all bytes, retrying after interruptions: 0, or the errno value of the failure (EIO for a write
// that wrote nothing).
int FilesWriteAll(int fd, const uint8_t* data, size_t size);
// Flushes the folder's entries to the disk, as after a rename in it.
void FilesSyncFolder(const std::string& folder);
// Stores the error of errno value `e` into *error when one is given, and answers -1.
int FilesFail(FileError* error, int e);
// The process's umask as /proc reports it; 022 when it cannot be read.
unsigned FilesCurrentUmask();
