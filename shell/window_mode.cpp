#include "shell/window_mode.h"

// Full screen is never entered yet, so window mode is where the window already is.
int EnterWindowMode(WindowRecord* /*record*/) { return 0; }
