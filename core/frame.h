// The frame: input state, scripts, composition, pacing and presentation, once per call.
#pragma once
#include <cstdint>

// Runs one frame. 0 to go on; nonzero when the run is to end.
int RunFrame();
// Samples the keyboard and mouse into the input state.
void PollInputDevices();
