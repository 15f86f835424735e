#include "script/pause_gate.h"

// Nothing pauses yet.
int UpdatePauseState() { return 0; }
