#include "tests/support/command_table.h"

#include "script/command_slots.h"
#include "script/variables.h"

namespace {

std::vector<ParamDef> Numbered(const std::string& prefix, int count, uint8_t type)
{
    std::vector<ParamDef> params;
    for (int i = 0; i < count; i++) params.push_back({prefix + std::to_string(i), type, 0});
    return params;
}

// Gosub: 0 the label, 1..10 integers, 11..20 raw, 21..30 texts. Return: 0..9, 10..19, 20..29.
std::vector<ParamDef> CallParams(bool gosub)
{
    std::vector<ParamDef> params;
    if (gosub) params.push_back({"label", PARAM_STRING, 0});
    for (int i = 1; i <= 10; i++) params.push_back({"i" + std::to_string(i), PARAM_INT, 0});
    for (int i = 1; i <= 10; i++) params.push_back({"f" + std::to_string(i), PARAM_RAW, 0});
    for (int i = 1; i <= 10; i++) params.push_back({"s" + std::to_string(i), PARAM_STRING, 0});
    return params;
}

// The layer commands: set (slot 1), delete (slot 3) and query (slot 4), parameters by argument id.
std::vector<ParamDef> LayerSetParams()
{
    const char* names[] = {"path", "visible", "opacity", "x", "y", "width", "height", "priority", "p8", "p9",
                           "p10", "p11", "p12", "capture", "draw0", "draw1", "draw2", "draw3", "float0",
                           "float1", "float2", "spritex", "spritey", "level", "colour", "flag", "attr",
                           "gpulevel", "keep", "file", "share", "alphafrom", "p32", "maskprogress", "mask",
                           "vague", "blend"};
    std::vector<ParamDef> params;
    for (const char* name : names) params.push_back({name, PARAM_INT, 0});
    for (int id : {0, 26, 29, 30, 31, 34}) params[size_t(id)].type = PARAM_STRING;
    params[1].check = 3;    // 0..1
    params[2].check = 11;   // 0..256
    params[36].check = 10;  // 0..18
    return params;
}

std::vector<ParamDef> LayerQueryParams()
{
    const char* names[] = {"path", "exists", "visible", "opacity", "x", "y", "priority", "p7",
                           "maskprogress", "mask", "vague", "blend", "width", "height", "wincolour",
                           "winalpha", "winpixel", "pixel", "alphabox", "out", "px", "py"};
    std::vector<ParamDef> params;
    for (const char* name : names) params.push_back({name, PARAM_INT, 0});
    params[0].type = PARAM_STRING;
    return params;
}

std::vector<CommandDef> Build()
{
    std::vector<CommandDef> table(COMMAND_SLOTS);
    auto def = [&](uint8_t slot, const char* name, std::vector<ParamDef> params) {
        table[slot] = CommandDef{name, std::move(params)};
    };
    def(SLOT_ARGS_ONLY_0, "reserve0", Numbered("p", 4, PARAM_INT));
    def(1, "layer", LayerSetParams());
    def(3, "layerdelete", {{"path", PARAM_STRING, 0}});
    def(4, "layerquery", LayerQueryParams());
    def(9, "nop9", {});
    def(SLOT_ELSE, "else", {{"cond", PARAM_INT, 0}, {"next", PARAM_RAW, 0}});
    def(SLOT_EXIT, "end", {{"restart", PARAM_INT, 0}});
    def(SLOT_MISSING_OBJECT_REPORT, "errmode", Numbered("p", 100, PARAM_INT));
    def(SLOT_ARGS_ONLY_14, "reserve14", Numbered("p", 4, PARAM_INT));
    def(SLOT_DECLARE_FLOAT, "real", {{"name", PARAM_RAW, 0}, {"value", PARAM_RAW, 0}});
    def(SLOT_GOTO, "goto", {{"label", PARAM_STRING, 0}});
    def(SLOT_GOSUB, "gosub", CallParams(true));
    def(SLOT_IF, "if", {{"cond", PARAM_INT, 0}, {"next", PARAM_RAW, 0}, {"end", PARAM_RAW, 0}});
    def(SLOT_IF_JUMP_END, "ifjump", {});
    def(SLOT_IF_BREAK, "ifbreak", {{"n", PARAM_INT, 0}});
    def(SLOT_IF_REPEAT, "ifrepeat", {{"n", PARAM_INT, 0}});
    def(SLOT_IF_END, "endif", {});
    def(SLOT_DECLARE_INT, "int", {{"name", PARAM_RAW, 0}, {"value", PARAM_RAW, 0}});
    def(37, "nop37", {});
    def(SLOT_LABEL_EXISTS, "labelexist", {{"label", PARAM_STRING, 0}, {"out", PARAM_INT, 0}, {"test", PARAM_INT, 0}});
    def(SLOT_ASSIGN, "let", {{"var", PARAM_RAW, 0}, {"value", PARAM_RAW, 0}});
    // The loop fetches all its records: the jump record is declared raw, without a check.
    def(SLOT_LOOP, "loop", {{"count", PARAM_INT, 0}, {"end", PARAM_RAW, 0}});
    def(SLOT_LOOP_BREAK, "loopbreak", {{"n", PARAM_INT, 0}});
    def(SLOT_LOOP_CONTINUE, "loopcontinue", {{"n", PARAM_INT, 0}});
    def(SLOT_LOOP_END, "loopend", {});
    for (uint8_t slot : {60, 63, 65, 66, 67}) def(slot, ("nop" + std::to_string(slot)).c_str(), {});
    def(SLOT_RETURN, "return", CallParams(false));
    def(SLOT_DECLARE_STRING, "str", {{"name", PARAM_RAW, 0}, {"value", PARAM_RAW, 0}});
    def(SLOT_ARGS_ONLY_83, "reserve83", Numbered("p", 4, PARAM_INT));
    def(SLOT_WAIT, "wait", {{"frames", PARAM_INT, 0}, {"ms", PARAM_INT, 0}});
    return table;
}

}  // namespace

const std::vector<CommandDef>& CanonicalCommandTable()
{
    static const std::vector<CommandDef> table = Build();
    return table;
}
