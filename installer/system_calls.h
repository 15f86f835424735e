// The installer's small system functions: the message boxes' owner and caption, the folder chooser, the
// free space and the kind of a folder's file system, the input flush and the end of the window, the
// DirectX check and the last error's box.
#pragma once
#include <cstdint>
#include <string>

#include "installer/setup_records.h"

class SetupController;

extern int g_installerQuit;  // the main loop ends when it is 1
extern int g_messageOwner;   // the window that owns ShowMessage boxes, 0 none
extern char g_messageCaption[TEXT_SIZE];

// Stores the owner and caption of ShowMessage boxes and seeds the standard pseudo-random generator.
void SetMessageOwner(int window, const char* caption);
// A box with OK and no icon; without an owner a note that the boxes were not set up is appended.
void ShowMessage(const char* text);
// The folder chooser owned by g_messageOwner, opened at `startFolder` (the model's form) as this machine's
// path, or at its nearest existing folder; at the current folder without one. 1 with the choice in the
// model's form (CP932, '\' separators), 0 when cancelled, when there is no owner, or when the choice has
// no CP932 form.
int BrowseForFolder(std::string& chosen, const char* title, const char* startFolder = nullptr);
// The free space in KB of the file system holding the nearest existing folder of a logical path; 0 when it
// cannot be asked.
int GetDiskFreeKb(const char* path, uint64_t* kb);
constexpr int DRIVE_FIXED = 3;
// DRIVE_FIXED: the path is absolute and its nearest existing folder lies on a file system that is not
// mounted read-only. Other types are never matched.
int IsDriveOfType(const char* path, int type);
// Drops the window's waiting key and mouse events.
void FlushInputMessages(int window);
// Ends the installer's window: destroys the platform window and sets g_installerQuit.
void DestroyInstallerWindow(SetupController& s);

// The DirectX check for a required version ((major << 8) | minor): Linux has none of the probe's
// libraries and the game needs none, so the installed version counts as sufficient: 0.
int GetDirectXVersion(int required);
// 2 when nothing was detected (0), 1 when the detected version is below the required one, else 0.
int CompareDirectXVersion(int required, int detected);
// Test seam: GetDirectXVersion answers `result` (-1: its own answer again).
void SetDirectXVersionResult(int result);
// The system's text of the last failed call's error, in a box captioned "エラー" with the error icon.
void ShowLastError();

// Test seams: replace the free-space and writable-file-system queries (native paths).
using FreeSpaceQuery = uint64_t (*)(const std::string& native);
using WritableQuery = bool (*)(const std::string& native);
void SetDiskQueries(FreeSpaceQuery freeSpace, WritableQuery writable);
