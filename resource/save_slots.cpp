// Shutdown's save-slot step until save data exists: no pending slots to free.
#include "resource/save_slots.h"

void FreeSaveSlotBuffers(int32_t) {}
