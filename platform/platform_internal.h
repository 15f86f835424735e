// Shared between the platform's own files.
#pragma once

// Sets the clock up for the chosen backend (the headless clock starts at 0, driven by the main thread).
void ClockResetForBackend();
