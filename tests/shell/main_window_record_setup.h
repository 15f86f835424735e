// The main window's record of an 800 x 600 game as start-up leaves it before the window is made: the
// layer and menu trees' roots, a framed window of fixed size in aspect mode 1 on a 1920 x 1080 monitor
// at 32 bits, the screen buffer and the first window slot in use. Call it inside
// ASSERT_NO_FATAL_FAILURE.
#pragma once
#include <gtest/gtest.h>

#include "core/config.h"
#include "core/startup.h"
#include "core/window_record.h"
#include "graphics/display_state.h"
#include "shell/process_shell.h"
#include "shell/project_config.h"
#include "shell/root_objects.h"

inline void SetUpMainWindowRecord(WindowRecord** main)
{
    ASSERT_EQ(AllocWindowRecords(), 0);
    *main = g_windowRecords[0];
    (*main)->width = 800;
    (*main)->height = 600;
    SetupWindowRecord(*main, "game");
    ASSERT_EQ(CreateRootObjects(), 0);
    g_framedMainWindow = 1;
    g_resizableMainWindow = 0;
    g_aspectMode = 1;
    g_changeDisplayResolution = 0;
    g_displayBpp = 32;
    g_monitorSize[0] = 1920;
    g_monitorSize[1] = 1080;
    g_displaySize[0] = g_scaledSize[0] = 800;
    g_displaySize[1] = g_scaledSize[1] = 600;
    ReallocScreenBuffer(800, 600);
    g_windowSlotState[0] = 1;
}
