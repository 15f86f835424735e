// One frame: input, the scheduler passes, composition, pacing, the menu strip, presentation, the popup.
#include "shell/frame.h"

#include "core/config.h"
#include "shell/project_config.h"
#include "graphics/display_state.h"
#include "shell/engine_window.h"
#include "shell/frame_steps.h"
#include "core/object_tree.h"
#include "shell/popup_menu.h"
#include "core/startup.h"
#include "shell/process_shell.h"
#include "core/window_record.h"
#include "graphics/compositor.h"
#include "graphics/presentation.h"
#include "platform/window.h"
#include "script/scheduler.h"
#include "core/movie_state.h"

uint8_t g_firstFrameDone = 0;
std::atomic<int32_t> g_frameStyleCountdown{0};
std::atomic<uint8_t> g_framesSuspended{0};

uint8_t g_menuStripShown = 1;
std::atomic<uint8_t> g_pendingPopupMenu{0};
std::atomic<int32_t> g_pendingPopupPos[2] = {0, 0};

// RunFrame reaches these steps only through this table, so an entry replaced here changes every
// later frame.
FrameSteps g_frameSteps = {
    .updateInputState = UpdateInputState,
    .runScriptThreads = RunScriptThreads,
    .composeWindowLayers = ComposeWindowLayers,
    .paceFrame = PaceFrame,
    .updateMenuBarAutoShow = UpdateMenuBarAutoShow,
    .presentWindow = PresentWindow,
    .resetLayerDirtyRects = ResetLayerDirtyRects,
    .trackPopupMenuSet = TrackPopupMenuSet,
};

namespace {

// This frame neither composes nor presents (the frame before it was late).
uint8_t g_skipDrawing = 0;
// The pacer's verdict on this frame.
uint8_t g_lateFrame = 0;

int MainWindow() { return g_windowRecords[0] ? g_windowRecords[0]->hwnd.load() : 0; }

// After full screen was left the main window keeps a sizing border for a few frames.
void CountDownFrameStyle()
{
    // With a countdown of 2, this frame stores 1 and the next stores 0 and removes the border,
    // unless the project's window is resizable anyway. At 0 nothing more happens.
    int32_t countdown = g_frameStyleCountdown;
    if (countdown == 0) return;
    g_frameStyleCountdown = --countdown;
    if (countdown == 0 && !g_resizableMainWindow && MainWindow()) WindowSetResizable(MainWindow(), false);
}

// Asked twice per frame, before composing and before presenting. The skip flag cannot differ
// between the two, but the movie state is read afresh each time.
bool DrawingThisFrame() { return !g_skipDrawing && !MovieCoversScreen(); }

int ComposeAllWindows()
{
    for (WindowRecord* record : g_windowRecords)
        if (record && g_frameSteps.composeWindowLayers(record)) return 1;
    return 0;
}

int PresentAllWindows()
{
    for (WindowRecord* record : g_windowRecords)
        if (record && g_frameSteps.presentWindow(record)) return 1;
    // Reached only once every window has been presented; a failed or skipped presentation leaves
    // the rectangles as they are for a later frame.
    ObjectNode* layers = g_treeRoots[TREE_LAYERS];
    g_frameSteps.resetLayerDirtyRects(layers ? layers->firstChild : nullptr);
    return 0;
}

// The chosen item (0 when the menu was dismissed) goes to window 0 as a menu command.
void ShowPendingPopup()
{
    int set = g_pendingPopupMenu;
    if (!set) return;
    int32_t chosen = g_frameSteps.trackPopupMenuSet(set, g_pendingPopupPos[0], g_pendingPopupPos[1]);
    // Cleared only after the menu has closed, so a request stored while it was open is dropped
    // with this one.
    g_pendingPopupMenu = 0;
    PlatformEvent command;
    command.type = EVENT_POSTED;
    command.window = MainWindow();
    command.key = ENGINE_MSG_COMMAND;
    command.x = chosen;
    EventsPost(command);
}

}  // namespace

uint8_t RunFrame()
{
    // Tested before the quit request, so a suspended frame answers 0 even when a quit is waiting.
    if (g_framesSuspended) return 0;
    if (g_quitRequested) return 1;
    CountDownFrameStyle();
    g_frameSteps.updateInputState();
    do {
        // Cleared before the pass so that the pass itself can ask for another. The frame counter
        // therefore counts scheduler passes, not frames.
        g_rerunScheduler = 0;
        g_frameCounter += 1;
        if (g_frameSteps.runScriptThreads(g_treeRoots[TREE_THREADS])) g_quitRequested = 1;
        if (g_quitRequested) return 1;
    } while (g_rerunScheduler);
    RefreshDragMapCopy();
    // Must precede composition, which is to see the marks.
    TakeMainRecompose();
    if (DrawingThisFrame() && ComposeAllWindows()) return 1;
    if (!g_firstFrameDone) {
        g_firstFrameDone = 1;
        if (g_windowRecords[0] && g_windowRecords[0]->visible == 1 && MainWindow())
            WindowShow(MainWindow(), true);
    }
    g_lateFrame = g_frameSteps.paceFrame();
    g_frameSteps.updateMenuBarAutoShow();
    if (DrawingThisFrame()) {
        // Taken only when presenting, so a skipped frame leaves the redraw bits pending.
        TakeMainRedraw();
        if (PresentAllWindows()) return 1;
    }
    ShowPendingPopup();
    // Stored last so that composing and presenting obey the same verdict: if frame 5 is late,
    // frame 6 runs its scripts without drawing, and frame 6's own pacing decides for frame 7.
    g_skipDrawing = g_lateFrame;
    return g_quitRequested;
}
