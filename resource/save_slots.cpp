// Shutdown's save-slot step: the engine keeps no save data, so there are no pending slots to free.
#include "resource/save_slots.h"

void FreeSaveSlotBuffers(int32_t) {}
