#include "shell/window_mode.h"

// The main window never enters full screen, so window mode is where the window already is.
int EnterWindowMode(WindowRecord* /*record*/) { return 0; }
