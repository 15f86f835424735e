#include "script/scheduler.h"

// No script threads run yet: a pass has nothing to do.
uint8_t RunScriptThreads(ObjectNode* /*root*/) { return 0; }
