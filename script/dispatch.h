// The dispatch table: one handler per command slot, filled once when the command file is loaded from the
// registered command table, and the small commands of the script machine itself.
#pragma once
#include <cstdint>

#include "script/types.h"

extern CommandHandler g_commandHandlers[COMMAND_SLOTS];

// Every slot CmdUnknown, then each row of the registered command table: its handler, or for a row
// without one a handler that reads and checks the slot's arguments only.
void FillCommandHandlers();

int CmdWait();
int CmdNoOp();
int CmdUnknown();
int CmdMissingObjectReport();

// Evaluates and checks the current instruction's arguments for the slot: 0, or -1 when that failed.
int ReadCommandArgsOnly(uint8_t slot);
