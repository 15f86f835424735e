// Registers the process shell's and the script machine's functions with the layers below that call them.
#include "shell/subsystem_calls.h"

#include "core/config.h"
#include "core/errors.h"
#include "graphics/display_state.h"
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
#include "sound/media_placement.h"

namespace {

// What the movie and Flash placements read of the presentation.
void ReadMediaDisplay(MediaDisplay* out)
{
    out->letterboxX = g_letterboxOffset[0], out->letterboxY = g_letterboxOffset[1];
    out->scaledWidth = g_scaledSize[0], out->scaledHeight = g_scaledSize[1];
    out->displayWidth = g_displaySize[0], out->displayHeight = g_displaySize[1];
    out->aspectMode = g_aspectMode;
}

}  // namespace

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
    SetMediaDisplaySource(ReadMediaDisplay);
    RegisterSystemValueSources();
}
