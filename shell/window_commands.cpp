// System commands of the engine windows: the close modes with their confirmation, minimise, maximise and
// restore of window 0 between the normal and the scaled state, the screen saver and the system-menu item.
#include "core/config.h"
#include "shell/project_config.h"
#include "shell/cursor.h"
#include "graphics/display_state.h"
#include "shell/engine_window.h"
#include "shell/frame.h"
#include "core/startup.h"
#include "shell/process_shell.h"
#include "shell/system_commands.h"
#include "core/window_record.h"
#include "graphics/presentation.h"
#include "platform/dialogs.h"
#include "platform/window.h"

namespace {

// Close mode 1: the frames stop while the box is open. Yes quits.
int ConfirmClose()
{
    g_framesSuspended = 1;
    RequestCursorShow();
    ApplyCursorVisibility();
    int answer = DialogMessageBox(g_windowTitle, "終了します。よろしいですか？", DIALOG_YES_NO, DIALOG_ICON_INFORMATION);
    // Cleared before the answer is tested, so frames resume after a No as well.
    g_framesSuspended = 0;
    if (answer != DIALOG_ANSWER_YES) return 0;
    g_quitRequested = 1;
    return 1;
}

int HandleClose(WindowRecord* record)
{
    // A non-zero result makes the window procedure destroy the window. Mode 0 only records the
    // request and keeps it open; modes outside 0 to 2 let it go without setting g_quitRequested.
    switch (record->closeMode) {
    case 0:
        g_windowRequests[WINDOW_REQUEST_CLOSE] = 1;
        return 0;
    case 1:
        return ConfirmClose();
    case 2:
        g_quitRequested = 1;
        return 1;
    default:
        return 1;
    }
}

int HandleMaximize(WindowRecord* record)
{
    // Recorded even when refused below; the + 1 keeps window 0 apart from zero.
    g_windowRequests[WINDOW_REQUEST_MAXIMIZE] = uint8_t(record->number + 1);
    if (!record->maximizeAllowed) return 0;
    // Sub-windows and full screen accept the maximise without touching the scaled state.
    if (record->number != 0 || g_fullScreen) return 1;
    g_mainMaximized = 1;
    WindowSetResizable(record->hwnd, true);
    g_scaledWindow = 1;
    for (int i = 0; i < 2; i++) {
        // Copied before the reset is requested, so the sizes in force at the maximise are kept.
        g_savedDisplaySize[i] = g_displaySize[i];
        g_savedScaledSize[i] = g_scaledSize[i];
    }
    RequestDeviceReset();
    return 1;
}

// `wasMinimized`: the window was minimised when the restore began.
int HandleRestore(WindowRecord* record, bool wasMinimized)
{
    if (record->number != 0 || g_fullScreen) return 1;
    if (g_mainMaximized) {
        g_mainMaximized = 0;
        // Takes back the resizing granted by HandleMaximize, unless the main window is resizable
        // anyway.
        if (!g_resizableMainWindow) WindowSetResizable(record->hwnd, false);
    }
    if (!wasMinimized) g_restorePending = 1;
    return 1;
}

}  // namespace

// Non-zero lets the command stand; on 0 OnShowState restores the window.
int HandleSystemCommandFrom(WindowRecord* record, int command, bool wasMinimized)
{
    // Compared whole, before the mask below clears the low four bits.
    if (command == SYSTEM_MENU_RESET_SIZE) {
        RequestDeviceReset();
        g_lastMenuCommand = SYSTEM_MENU_RESET_SIZE;
        return 0;
    }
    // Windows uses the low four bits of a system command internally: 0xF032, a maximise from the
    // caption, becomes 0xF030, SC_MAXIMIZE.
    switch (command & 0xFFF0) {
    case SC_MINIMIZE:
        g_windowRequests[WINDOW_REQUEST_MINIMIZE] = uint8_t(record->number + 1);
        return record->minimizeAllowed;
    case SC_SCREENSAVE:
        if (g_screenSaverMode) return 1;
        return g_blockScreenSaver ? 0 : 1;
    case SC_CLOSE:
        return HandleClose(record);
    case SC_MAXIMIZE:
        return HandleMaximize(record);
    case SC_RESTORE:
        return HandleRestore(record, wasMinimized);
    default:
        return 1;
    }
}

int HandleSystemCommand(WindowRecord* record, int command)
{
    // Reads the state at the time of the call; OnShowState passes its remembered one instead,
    // because there the window has already changed.
    bool minimized = record->hwnd && WindowGetShowState(record->hwnd) == WINDOW_STATE_MINIMIZED;
    return HandleSystemCommandFrom(record, command, minimized);
}
