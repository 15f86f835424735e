// The project configuration ovbin\ovcfg.obn.
#pragma once
#include <cstdint>

// The project's switches that only the shell uses: frames on the engine thread, the main window
// resizable and framed, and the window title.
extern uint8_t g_useEngineThread;
extern uint8_t g_resizableMainWindow;
extern uint8_t g_framedMainWindow;
extern char g_windowTitle[129];

// Reads ovbin\ovcfg.obn into the project settings of core/config.h: 0, or -1 when it cannot be used.
int LoadProjectConfig();
