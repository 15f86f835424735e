// Registers the process shell's and the script machine's functions with the layers below that call them.
#include "shell/subsystem_calls.h"

#include "core/errors.h"
#include "graphics/layer.h"
#include "graphics/message_text.h"
#include "script/pause_gate.h"
#include "script/scheduler.h"
#include "script/types.h"
#include "shell/command_table.h"
#include "shell/cursor.h"
#include "shell/editor_launch.h"
#include "shell/frame.h"
#include "shell/process_shell.h"
#include "shell/system_value_sources.h"

void RegisterSubsystemCalls()
{
    RegisterCommandTable();
    SetReportLocationSource(CurrentScriptLocation);
    ErrorDialogShellCalls dialog;
    dialog.showCursor = RequestCursorShow;
    dialog.openInEditor = OpenErrorFileInEditor;
    SetErrorDialogShellCalls(dialog);
    SetMainLoopPump(PumpMainLoop);
    SetFrameClockReset(RestartFrameClock);
    SetMessageTextContinuation(ContinueMessageText);
    RegisterSystemValueSources();
}
