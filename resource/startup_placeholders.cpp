// Shutdown's save-slot step until save data exists: no pending slots to free.
#include "core/startup_steps.h"

void FreeSaveSlotBuffers(int32_t) {}
