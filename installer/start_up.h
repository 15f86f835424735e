// The program's start: the operating-system check, the relaunch from a private temporary folder and the
// handover of the source folder, the main window with its events and the message loop.
#pragma once
#include <string>

#include "installer/setup_controller.h"

// The private temporary folder of this start (native, ending in '/'): the copy of the program and the
// handover file live in it. Empty while there is none.
extern std::string g_privateFolder;
constexpr char RELAUNCH_COPY_NAME[] = "~tallowfen.tmp";
constexpr char HANDOVER_NAME[] = "current.tmp";

// The Windows 6.x answer: `isNt6` 1, `osIndex` 0; 1.
int DetectWindowsVersion(SetupController& s);
// The current folder as `sourceDir` (and as `startDir` when that is empty), and the handover file in the
// private folder: read and compared, or written. 1 when the file holds `sourceDir`, else 0.
int ResolveSourceDirectory(SetupController& s);
// Reads the handover file into `sourceDir` (only when its 260 bytes hold a terminator) and deletes it; 1
// when it was taken.
int RestoreSourceDirectory(SetupController& s);

// The private folder of a start: the relaunched copy takes its own program's folder when that is a
// private folder of this user holding the copy; every other start makes a new one. 0, or -1 without one.
int TakePrivateFolder(bool relaunched);
// The first start: the copy of the program in the private folder is started from the program's folder
// with [copy, descriptor, self], and waits on the descriptor until this process has ended. 1 when it was
// started, 0 when it could not be.
int RelaunchFromPrivateFolder();
// The relaunched copy: waits until the first start has ended (its descriptor's pipe is closed everywhere);
// the text "0", or a descriptor that is no pipe, returns at once.
void WaitForFirstStart(const char* descriptorText);
// Ends what the start made in its private folder: the copy (when this process is it), the handover file and
// the folder. The first start that handed over leaves them to its copy.
void EndPrivateFolder();

// The main window: its class, its making (which sets up the window's resources and the message boxes'
// owner), its placement, its events and the loop.
extern const char g_installerClassName[];
extern const char g_installerWindowTitle[];
extern int g_installerActive;     // the last focus state of the application
extern int g_pageRedrawPending;   // redraw the page in the next pass of a run
int RegisterMainWindowClass();
int CreateMainWindow(SetupController& s);
// Sizes the window so that its client area is width x height within the frame the window manager reports,
// and centres it on the screen.
void CenterWindowForClient(int window, int width, int height, int hasCaption, int hasMenu);
// Runs the loop until g_installerQuit; the last event's value (0).
int RunMessageLoop(SetupController& s);
