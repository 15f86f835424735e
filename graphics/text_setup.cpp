// The message text record, the font list and the message-end command: nothing to make, nothing to free,
// nothing to end.
#include "graphics/text_setup.h"

int CreateMessageText() { return 0; }
int BuildFontList() { return 0; }
void DeleteFontSlotObjects() {}
int CmdMessageEnd() { return 0; }
