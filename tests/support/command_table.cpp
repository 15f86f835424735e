/*
 * Copies the engine's command rows into a table indexed by slot, built on the first call and
 * shared by reference afterwards.
 */
#include "tests/support/command_table.h"

#include "script/command_table.h"
#include "shell/command_table.h"

namespace {

std::vector<CommandDef> Build()
{
    std::vector<CommandDef> table(COMMAND_SLOTS);
    RegisterCommandTable();
    size_t count = 0;
    const CommandRow* rows = CommandTableRows(&count);
    for (size_t n = 0; n < count; n++) {
        const CommandRow& row = rows[n];
        // A null name becomes an empty string, because a std::string must not be built from a null
        // pointer.
        CommandDef def{row.name ? row.name : "", {}};
        for (size_t p = 0; p < row.paramCount; p++)
            def.params.push_back({row.params[p].name, row.params[p].type, row.params[p].check});
        table[row.slot] = std::move(def);
    }
    return table;
}

}  // namespace

const std::vector<CommandDef>& CanonicalCommandTable()
{
    static const std::vector<CommandDef> table = Build();
    return table;
}
