// The command table as rows: per command slot the command's name, its handler and the kinds of its
// parameters. The process shell holds the one table and registers it at start-up; the dispatch table is
// made from it, and the test writers make the command file of their projects from it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "script/types.h"

// A declared parameter: its name, value type (PARAM_INT, PARAM_STRING or PARAM_RAW) and check kind.
struct CommandParam {
    const char* name;
    uint8_t type;
    uint8_t check;
};

struct CommandRow {
    uint8_t slot;
    const char* name;
    // nullptr: the command reads and checks its arguments and does nothing else.
    CommandHandler handler;
    const CommandParam* params;
    size_t paramCount;
};

// Registers the table; FillCommandHandlers makes the dispatch table from it. The rows stay owned by the
// caller for the whole run.
void SetCommandTable(const CommandRow* rows, size_t count);
// The registered rows (nullptr and 0 before a table is registered).
const CommandRow* CommandTableRows(size_t* count);
