// Private temporary folders: a folder of this user alone (mode 0700, a random name) for files that another
// user must neither plant nor read, and the files in it, each created new (never opened through a link or
// over a file that is there already). Paths here are native.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Makes a new private folder under the first candidate that allows it: $XDG_RUNTIME_DIR, else $TMPDIR,
// else the system's temporary folder. A candidate that is unset, not absolute, not a folder, or on a file
// system that does not run programs (mounted noexec) gives way to the next. 0 with the folder (ending in
// '/'), or -1 when no candidate allows one.
int PrivateFolderMake(const std::string& prefix, std::string* folder);
// True when the path names a real folder (not a link) that this user owns, with mode 0700.
bool PrivateFolderIsOwn(const std::string& folder);
// Removes an empty folder. 0 or -1.
int PrivateFolderRemove(const std::string& folder);

// Creates a new file with `mode` and writes the bytes: it must not exist, and a link at the path is not
// followed. A failed write removes what it made. 0, or -1.
int PrivateFileCreate(const std::string& path, const void* data, size_t size, unsigned mode);
// Copies a whole regular file into a new file made as PrivateFileCreate makes it. 0, or -1.
int PrivateFileCopy(const std::string& from, const std::string& to, unsigned mode);
// Reads at most `limit` bytes of a regular file, not following a link at the path. 0, or -1.
int PrivateFileRead(const std::string& path, size_t limit, std::vector<uint8_t>& out);
// Deletes a file (a link itself, never what it names). 0, or -1.
int PrivateFileDelete(const std::string& path);

// Test seam: replaces the test of a candidate folder's file system for running programs.
using RunsProgramsQuery = bool (*)(const std::string& folder);
void PrivateFolderSetRunsProgramsQuery(RunsProgramsQuery query);
