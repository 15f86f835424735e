// A small world for script-machine tests: the headless platform, error texts that name their own code,
// the engine's operator and evaluator tables, a variable table, command definitions, and one current
// instruction whose argument records and expression bytecode the test gives.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "script/types.h"
#include "tests/support/expr_builder.h"
#include "tests/support/headless.h"

struct ParamDef {
    std::string name;
    uint8_t type = PARAM_INT;  // PARAM_INT, PARAM_STRING or PARAM_RAW
    uint8_t check = 0;
};

struct ArgDef {
    uint8_t param = 0;
    uint8_t kind = 1;  // evaluator kind
    uint8_t op = 0;    // assignment operator
    ExprCode code;
};

struct ScriptWorld {
    HeadlessPlatform platform;
    std::unique_ptr<ScriptThread> thread;
    std::vector<ScriptArgument> records;
    std::vector<ScriptArgument*> recordStarts;
    std::vector<uint8_t> argCounts;
    std::vector<uint8_t> argData;
    std::deque<std::string> names;

    // A table of `variables` undeclared records (ids 0..variables-1).
    explicit ScriptWorld(int32_t variables = 1100);
    ~ScriptWorld();
    ScriptWorld(const ScriptWorld&) = delete;
    ScriptWorld& operator=(const ScriptWorld&) = delete;

    // Declared variables, every element the value; dims empty for a single value.
    void DeclareInt(int32_t id, std::vector<int32_t> dims = {}, int64_t value = 0);
    void DeclareFloat(int32_t id, std::vector<int32_t> dims = {}, double value = 0.0);
    void DeclareText(int32_t id, std::vector<int32_t> dims = {}, const std::string& value = "");

    // The definition of a command slot, parameters by index.
    void DefineCommand(uint8_t slot, const std::string& name, const std::vector<ParamDef>& params);
    // Makes the instruction current with these argument records, in order.
    void SetInstruction(const std::vector<ArgDef>& args);
    // Fetches for `slot`, with parameter `param` declared raw for this one fetch, an instruction whose one
    // record gives the parameter at position 1 with its bytes at the very end of the argument data: what
    // an instruction before the one under test leaves behind.
    void LeaveRawArgument(uint8_t slot, uint8_t param);
    // The code of the last error report since ClearErrors, 0 when there was none.
    static int32_t LastError();
    // Forgets reports (the text cut already reported among them) and the quit request.
    static void ClearErrors();
};
