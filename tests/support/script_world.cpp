/*
 * Sets up the global tables the script machine reads and points it at one hand-made instruction.
 * The constructor fills the tables and ends with an instruction without arguments; a test then
 * declares variables, defines a command slot and calls SetInstruction before it fetches. The
 * thread holds raw pointers into the world's own vectors, and the tables are globals, so one world
 * is live at a time. Errors come back as text, from which LastError reads the code.
 */
#include "tests/support/script_world.h"

#include <cstdlib>
#include <cstring>

#include "core/errors.h"
#include "core/startup.h"
#include "shell/process_shell.h"
#include "script/args.h"
#include "script/expr.h"
#include "script/variables.h"

namespace {

// Every code a script-machine test may meet; its text is "#" and the code.
const int32_t CODES[] = {101000, 101010, 101020, 101030, 101100, 101110, 101140, 101150, 101210, 101220,
                         107010, 108010, 108210, 160010, 900030, 900310, 900320, 900330, 900340,
                         900090};
// g_errorTexts keeps c_str pointers into these strings, so they have static storage and outlive
// each world.
std::string g_codeTexts[sizeof CODES / sizeof CODES[0]];

void InstallCodeTexts()
{
    int n = 0;
    for (int32_t code : CODES) {
        g_codeTexts[n] = "#" + std::to_string(code);
        g_errorCodes[n] = code;
        g_errorTexts[n] = g_codeTexts[n].c_str();
        n++;
    }
    g_errorTextCount = n;
}

VarShape ShapeOf(const std::vector<int32_t>& dims)
{
    // Empty dims leave dimCount at 0, the shape of a single value; {3, 4} gives dimCount 2 with
    // dims 3 and 4.
    VarShape shape;
    shape.dimCount = uint8_t(dims.size());
    for (size_t k = 0; k < dims.size() && k < MAX_VAR_DIMS; k++) shape.dims[k] = dims[k];
    return shape;
}

}  // namespace

ScriptWorld::ScriptWorld(int32_t variables) : thread(std::make_unique<ScriptThread>())
{
    InstallCodeTexts();
    ClearErrors();
    AllocVariableTable(variables);
    RegisterAssignOps();
    RegisterExprOpcodes(1);
    FillExprEvalTables();
    // assign also drops what an earlier world left here, whose name pointers led into that world's
    // own `names`.
    g_commandNames.assign(COMMAND_SLOTS, nullptr);
    g_commandParamCounts.assign(COMMAND_SLOTS, 0);
    g_commandParamNames.assign(COMMAND_SLOTS, {});
    g_commandParamTypes.assign(COMMAND_SLOTS, {});
    g_commandParamChecks.assign(COMMAND_SLOTS, {});
    SetInstruction({});
}

ScriptWorld::~ScriptWorld()
{
    // The thread is freed with the members, after this body, so the global pointer to it has to go
    // first.
    g_currentThread = nullptr;
    g_currentInstruction = 0;
}

void ScriptWorld::DeclareInt(int32_t id, std::vector<int32_t> dims, int64_t value)
{
    AllocIntArrayVar(id, ShapeOf(dims), value);
}

void ScriptWorld::DeclareFloat(int32_t id, std::vector<int32_t> dims, double value)
{
    AllocFloatArrayVar(id, ShapeOf(dims), value);
}

void ScriptWorld::DeclareText(int32_t id, std::vector<int32_t> dims, const std::string& value)
{
    AllocStringArrayVar(id, ShapeOf(dims), value.data(), value.size());
}

void ScriptWorld::DefineCommand(uint8_t slot, const std::string& name, const std::vector<ParamDef>& params)
{
    // `names` is a deque because emplace_back leaves its existing elements in place; in a growing
    // vector, short strings would move and the stored c_str pointers would dangle.
    g_commandNames[slot] = names.emplace_back(name).c_str();
    g_commandParamCounts[slot] = uint8_t(params.size());
    g_commandParamNames[slot].clear();
    g_commandParamTypes[slot].clear();
    g_commandParamChecks[slot].clear();
    for (const ParamDef& p : params) {
        g_commandParamNames[slot].push_back(names.emplace_back(p.name).c_str());
        g_commandParamTypes[slot].push_back(p.type);
        g_commandParamChecks[slot].push_back(p.check);
    }
}

void ScriptWorld::SetInstruction(const std::vector<ArgDef>& args)
{
    records.clear();
    argData.clear();
    for (const ArgDef& a : args) {
        ScriptArgument r;
        r.paramIndex = a.param;
        r.exprKind = a.kind;
        r.assignOp = a.op;
        // Each bytecode starts where the previous one ended: codes of 5 and 3 bytes get offsets 0
        // and 5.
        r.exprOffset = uint32_t(argData.size());
        r.exprLength = a.code.size();
        argData.insert(argData.end(), a.code.bytes.begin(), a.code.bytes.end());
        records.push_back(r);
    }
    // One spare record, so that the start pointer stays valid with no arguments.
    records.push_back(ScriptArgument{});
    // The pointers are taken only now, since appending could have reallocated the vectors. The
    // count leaves out the spare record.
    recordStarts.assign(1, records.data());
    argCounts.assign(1, uint8_t(args.size()));
    thread->argCounts = argCounts.data();
    thread->argRecords = recordStarts.data();
    thread->argData = argData.data();
    thread->argDataSize = argData.size();
    g_currentThread = thread.get();
    g_currentInstruction = 0;
}

void ScriptWorld::LeaveRawArgument(uint8_t slot, uint8_t param)
{
    // The slot must already be defined with this parameter, as the index is not checked. The
    // declared type is put back after the fetch.
    const uint8_t declared = g_commandParamTypes[slot][param];
    g_commandParamTypes[slot][param] = PARAM_RAW;
    SetInstruction({{param, 1, 0, ExprCode().Raw(std::vector<uint8_t>(64, 'z'))}});
    // Narrows the record to the last two bytes: with 70 bytes of data it would start at 68.
    records[0].exprOffset = uint32_t(argData.size()) - 2;
    records[0].exprLength = 2;
    FetchCommandArgs(slot);
    g_commandParamTypes[slot][param] = declared;
    ClearErrors();
}

int32_t ScriptWorld::LastError()
{
    // The last '#' counts, and atoi stops at the first non-digit, so text around the code does no
    // harm.
    const char* mark = std::strrchr(g_errorMessageText, '#');
    return mark ? int32_t(std::atoi(mark + 1)) : 0;
}

void ScriptWorld::ClearErrors()
{
    g_errorMessageText[0] = '\0';
    g_quitRequested = 0;
    g_exprTextCutReported = 0;
}
