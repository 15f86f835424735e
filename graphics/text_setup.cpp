// The message text record and the font list until fonts and the message text are built: nothing to make,
// nothing to free.
#include "core/startup_steps.h"

int CreateMessageText() { return 0; }
int BuildFontList() { return 0; }
void DeleteFontSlotObjects() {}
