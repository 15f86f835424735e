// The message text record, the font list and the message-end command. There are no fonts and no message
// text to make: the set-up makes nothing and frees nothing, and the message-end command has nothing to
// end.
#pragma once

int CreateMessageText();
int BuildFontList();
void DeleteFontSlotObjects();
// Reads its records itself, so it reads nothing here; answers 0.
int CmdMessageEnd();
