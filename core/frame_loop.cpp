#include "core/frame.h"

// The frame loop is not built yet: a frame does nothing.
int RunFrame() { return 0; }
void PollInputDevices() {}
