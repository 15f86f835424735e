// The canonical command table of the test projects: names, parameter value types and check kinds of the
// commands, by slot, as the engine's command table gives them. Slots whose row has no name stay nameless
// (no parameters).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/script_world.h"

struct CommandDef {
    std::string name;  // empty: the slot has no command
    std::vector<ParamDef> params;
};

// COMMAND_SLOTS definitions, by slot.
const std::vector<CommandDef>& CanonicalCommandTable();
