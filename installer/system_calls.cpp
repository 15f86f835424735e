/*
 * Hands the installer's dialogs, disk questions and window shutdown to the platform layer, turning
 * the model's paths into native ones and the chosen folder back. SetMessageOwner has to come
 * first: while the stored owner is 0, BrowseForFolder returns 0 at once and ShowMessage adds a
 * notice. The disk questions go through function pointers that can be replaced.
 */
#include "installer/system_calls.h"

#include <cstdlib>
#include <string>

#include "installer/setup_controller.h"
#include "installer/sjis_text.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/system.h"
#include "platform/text.h"
#include "platform/window.h"

int g_installerQuit = 0;
int g_messageOwner = 0;
char g_messageCaption[TEXT_SIZE] = {};

namespace {

FreeSpaceQuery g_freeSpaceQuery = FilesFreeSpaceKb;
int g_directXResult = -1;
WritableQuery g_writableQuery = FilesOnWritableFileSystem;

// A logical path that names a folder from the root, as a native path.
bool NativeAbsolute(const char* path, std::string& native)
{
    // Relative paths and drive-letter paths such as "C:\GAME" are refused before they are
    // resolved.
    if (!path || (path[0] != '\\' && path[0] != '/')) return false;
    native = FilesResolvePath(path);
    return !native.empty() && native[0] == '/';
}

}  // namespace

void SetDiskQueries(FreeSpaceQuery freeSpace, WritableQuery writable)
{
    // A null pointer puts the platform's own query back, so the callers need no null check.
    g_freeSpaceQuery = freeSpace ? freeSpace : FilesFreeSpaceKb;
    g_writableQuery = writable ? writable : FilesOnWritableFileSystem;
}

void SetMessageOwner(int window, const char* caption)
{
    g_messageOwner = window;
    CopyText(g_messageCaption, caption);
    std::srand(ClockNowMs());
}

void ShowMessage(const char* text)
{
    std::string body = text ? text : "";
    if (g_messageOwner == 0) body += "\n\nSubProg が初期化されていません";
    DialogMessageBox(g_messageCaption, body.c_str(), DIALOG_OK, DIALOG_ICON_NONE);
}

int BrowseForFolder(std::string& chosen, const char* title, const char* startFolder)
{
    chosen.clear();
    if (g_messageOwner == 0) return 0;
    std::string start;
    if (startFolder && startFolder[0]) start = FilesNearestFolder(FilesResolvePath(startFolder));
    if (start.empty()) start = FilesCurrentFolder();
    std::string native;
    if (!DialogChooseFolder(title, start, native) || native.empty()) return 0;
    // A name that CP932 cannot hold would come back as another folder's name.
    if (TextCp932ToUtf8(TextUtf8ToCp932(native)) != native) return 0;
    chosen = FilesLogicalFromNative(native);
    return 1;
}

int GetDiskFreeKb(const char* path, uint64_t* kb)
{
    *kb = 0;
    std::string native;
    // A refused path leaves 0 in kb; the return value tells this from a disk with 0 KB free.
    if (!NativeAbsolute(path, native)) return 0;
    *kb = g_freeSpaceQuery(native);
    return 1;
}

int IsDriveOfType(const char* path, int type)
{
    std::string native;
    if (type != DRIVE_FIXED || !NativeAbsolute(path, native)) return 0;
    return g_writableQuery(native) ? 1 : 0;
}

void FlushInputMessages(int window) { EventsDropInput(window); }

void DestroyInstallerWindow(SetupController& s)
{
    if (s.window != 0) WindowDestroy(s.window);
    // With the handle cleared, a second call does not destroy the window again.
    s.window = 0;
    g_installerQuit = 1;
}

int CompareDirectXVersion(int required, int detected)
{
    // Tested first, because 0 is below any positive requirement and would give 1. With 0x0801
    // required, 0x0800 gives 1 and 0x0900 gives 0.
    if (detected == 0) return 2;
    return detected < required ? 1 : 0;
}

int GetDirectXVersion(int)
{
    return g_directXResult >= 0 ? g_directXResult : 0;
}

void SetDirectXVersionResult(int result) { g_directXResult = result; }

void ShowLastError()
{
    // The error text is fetched before the box opens, so that the dialog's own calls cannot
    // replace it.
    const std::string text = TextUtf8ToCp932(SystemLastErrorText());
    DialogMessageBox("エラー", text.c_str(), DIALOG_OK, DIALOG_ICON_ERROR);
}
