// Save data: the memory slots that hold saves not yet written.
#pragma once
#include <cstdint>

// Frees pending memory slot n + 1, or all of them for -1.
void FreeSaveSlotBuffers(int32_t slot);
